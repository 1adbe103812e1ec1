/*
 * Turns column widths given in twips into pixels at the grid's own resolution, leaving a grid
 * without a model alone.
 */
#include "common/GridColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace tobrin {

void setColumnWidthsInTwips(QTableView* grid,
                            const std::function<std::optional<int>(int column)>& twips) {
    if (!grid->model())
        return;
    QHeaderView* header = grid->horizontalHeader();
    const double dpi = grid->logicalDpiX();
    // At 96 dpi, 720 twips are 48 pixels; a caption that needs 60 makes the column 60.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (const auto width = twips(c))
            grid->setColumnWidth(
                c, std::max(qRound(*width * dpi / 1440.0), header->sectionSizeHint(c)));
}

} // namespace tobrin
