#pragma once

#include <functional>
#include <optional>

class QTableView;

namespace tobrin {

// Gives each column of `grid` (whose model has its columns) the width that
// `twips` names, in 1/1440 inch, but never less than its caption needs, so a
// narrow column such as "Correct" still shows its whole caption. A column
// without a width keeps the header's own.
void setColumnWidthsInTwips(QTableView* grid,
                            const std::function<std::optional<int>(int column)>& twips);

} // namespace tobrin
