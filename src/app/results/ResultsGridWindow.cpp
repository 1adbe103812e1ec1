/*
 * Loads one view of the results database into a grid, then sorts, re-reads and prints it for the
 * windows derived from this class. openView must open the database before any row can be read.
 * Each load asks m_source for the selection and keeps it, with its statement, only once the rows
 * are in, so requery and viewRows repeat the last statement that worked. A model reset loses the
 * column widths, so loadModel notes them before and restores them after. The controls have no
 * layout: placeControls computes their places on each resize.
 */
#include "results/ResultsGridWindow.h"

#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "data/ProgramState.h"
#include "data/ResultsDatabase.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtMath>

namespace tobrin {

namespace {
constexpr int kMargin = 8;
constexpr int kGap = 6;
} // namespace

ResultsGridWindow::ResultsGridWindow(results::ViewKind kind, ProgramState& state,
                                     UserInteraction& ui, SelectionSource selection,
                                     QWidget* parent)
    : QWidget(parent), m_state(state), m_ui(ui), m_source(std::move(selection)), m_kind(kind) {
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    lblIns = new QLabel(this);
    lblIns->setObjectName(QStringLiteral("lblIns"));
    lblIns->setTextFormat(Qt::PlainText);
    lblIns->setWordWrap(true);
    lblIns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblIns->setText(QString::fromLatin1(kResizeText));

    m_model = new results::ResultsGridModel(kind, this);
    GridQ = new QTableView(this);
    GridQ->setObjectName(QStringLiteral("GridQ"));
    GridQ->setAccessibleName(kind == results::ViewKind::History ? tr("Test history")
                                                                : tr("Responses"));
    GridQ->setModel(m_model);
    GridQ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridQ->setSelectionMode(QAbstractItemView::SingleSelection);
    GridQ->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridQ->setWordWrap(false);
    GridQ->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GridQ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GridQ->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridQ->horizontalHeader()->setMinimumSectionSize(8);
    // The row headers are the gray record selector: a narrow border that
    // selects the row, its height changeable by dragging.
    QHeaderView* rows = GridQ->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setDefaultSectionSize(GridQ->fontMetrics().height() + 6);
    rows->setMinimumWidth(16);
    rows->setHighlightSections(true);

    cmdResize = button("cmdResize", "Res&ize");
    cmdSort = button("cmdSort", "&Sort");
    cmdPrint = button("cmdPrint", "&Print");
    cmdPreview = button("cmdPreview", "Pre&view");
    // "&Delete" takes the D of the history window.
    cmdPdf = button("cmdPdf", "Save as PD&F...");
    cmdQuit = button("cmdQuit", "&Quit");
    setHoverText(cmdResize, kResizeText);
    setHoverText(cmdSort, kSortText);

    connect(cmdResize, &QPushButton::clicked, this, &ResultsGridWindow::toggleSize);
    connect(cmdSort, &QPushButton::clicked, this, &ResultsGridWindow::sortByCurrentColumn);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print(ReportDestination::Printer); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { print(ReportDestination::Preview); });
    connect(cmdPdf, &QPushButton::clicked, this, [this] { print(ReportDestination::Pdf); });
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdQuit);
    resize(900, 560);
}

QPushButton* ResultsGridWindow::button(const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

void ResultsGridWindow::setButtonRow(const QList<QPushButton*>& buttons) {
    m_buttons = buttons;
    // The row stands under the grid and is never cut off at its right: the
    // window is at least as wide as the row needs.
    int row = 0;
    for (QPushButton* b : m_buttons)
        row += b->sizeHint().width() + kGap;
    // The row may use only kGridWidthShare of the window's width. Three buttons 80 wide give 3 *
    // 86 - 6 = 252; 252 / 0.95 is 265.3, rounded up to 266, and one pixel to spare makes 267.
    const int needed = qCeil((row - kGap) / kGridWidthShare) + 1;
    setMinimumWidth(needed);
    if (width() < needed)
        resize(needed, height());
    // Called directly because resize is skipped when the window is wide enough, and a hidden
    // window gets its resize event only when shown.
    placeControls();
}

void ResultsGridWindow::setHoverText(QPushButton* b, const char* text) {
    m_hoverTexts.insert(b, QString::fromLatin1(text));
    b->installEventFilter(this);
}

bool ResultsGridWindow::eventFilter(QObject* watched, QEvent* event) {
    // A text stays until the pointer passes over another of these buttons.
    if (event->type() == QEvent::Enter) {
        const auto it = m_hoverTexts.constFind(watched);
        if (it != m_hoverTexts.constEnd())
            lblIns->setText(*it);
    }
    return QWidget::eventFilter(watched, event);
}

bool ResultsGridWindow::openView() {
    try {
        m_db.emplace(openResults(m_state.paths));
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return false;
    }
    // The result is not used: when this first load fails, its message has been shown and the
    // window still opens. Only a failed opening of the database returns false.
    load(std::nullopt);
    return true;
}

bool ResultsGridWindow::load(std::optional<int> sortColumn) {
    if (!m_db)
        return false;
    BusyCursor busy;
    const results::ViewSelection selection = m_source ? m_source() : results::ViewSelection{};
    results::ViewQuery query;
    try {
        query = results::viewQuery(m_kind, selection, sortColumn, results::keepsTimeUsed(*m_db));
        loadModel(query);
    } catch (const DbError& e) {
        // busy outlives the try block, so the normal pointer has to be put back by hand before the
        // message appears.
        busy.restore();
        m_ui.error(e.message());
        // The grid keeps its rows.
        try {
            // m_query is still the last statement that worked, as it is replaced only after a
            // successful load. A second failure stays silent because the first has been shown.
            loadModel(m_query);
        } catch (const DbError&) {
        }
        return false;
    }
    m_selection = selection;
    m_query = query;
    if (m_model->rowCount() > 0)
        GridQ->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void ResultsGridWindow::requery() {
    if (!m_db)
        return;
    // The row and column of this index can still be read after the reset, though it no longer
    // belongs to the model's rows. Without a current cell both are -1, which the max calls turn
    // into 0.
    const QModelIndex current = GridQ->currentIndex();
    try {
        loadModel(m_query);
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    if (m_model->rowCount() == 0)
        return;
    int row = std::max(current.row(), 0);
    // The old row may exist without having been fetched yet, so fetching goes on until it is there
    // or nothing is left. With the cell in row 12 and 10 rows left after a delete, the loop ends
    // at 10 rows and the min below picks row 9.
    while (row >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    row = std::min(row, m_model->rowCount() - 1);
    GridQ->setCurrentIndex(m_model->index(row, std::max(current.column(), 0)));
}

void ResultsGridWindow::loadModel(const results::ViewQuery& query) {
    keepColumnWidths();
    // A reset of the model gives every column the header's default width;
    // the widths go back whether the statement ran or not.
    try {
        m_model->load(*m_db, query);
    } catch (const DbError&) {
        setColumnWidths();
        throw;
    }
    setColumnWidths();
}

void ResultsGridWindow::releaseRows() {
    // This must come before the clear, which may take the columns away.
    keepColumnWidths();
    m_model->clear();
}

void ResultsGridWindow::keepColumnWidths() {
    const QHeaderView* header = GridQ->horizontalHeader();
    const int columns = static_cast<int>(results::gridColumns(m_kind).size());
    // A header without the view's columns, as before the first load, has no widths to note.
    // Returning here keeps the widths noted earlier.
    if (header->count() != columns)
        return;
    m_columnWidths.clear();
    for (int c = 0; c < columns; ++c)
        m_columnWidths << header->sectionSize(c);
}

void ResultsGridWindow::setColumnWidths() {
    QHeaderView* header = GridQ->horizontalHeader();
    const auto columns = results::gridColumns(m_kind);
    if (header->count() != static_cast<int>(columns.size()))
        return;
    if (m_columnWidths.isEmpty()) {
        // Widths are given in 1/1440 inch.
        const double dpi = logicalDpiX();
        // At 96 dpi a width of 1440 becomes 96 pixels and one of 720 becomes 48.
        for (const results::GridColumn& c : columns)
            m_columnWidths << qRound(c.widthTwips * dpi / 1440.0);
    }
    for (int c = 0; c < m_columnWidths.size(); ++c)
        header->resizeSection(c, m_columnWidths.at(c));
}

QList<QVariantList> ResultsGridWindow::viewRows() const {
    // Reads from the database rather than the model, which may hold only the rows fetched so far.
    // m_db must be open.
    return results::allRows(*m_db, m_kind, m_query);
}

void ResultsGridWindow::toggleSize() {
    // A maximized window counts as large too: the first press brings it to normal size, the next
    // to full screen.
    if (isFullScreen() || isMaximized())
        showNormal();
    else
        showFullScreen();
}

void ResultsGridWindow::sortByCurrentColumn() {
    const QModelIndex current = GridQ->currentIndex();
    // Without a current cell the selection's own order applies. load asks m_source again, so
    // sorting also takes in a selection changed since the last load.
    load(current.isValid() ? std::optional<int>(current.column()) : std::nullopt);
}

void ResultsGridWindow::print(ReportDestination destination) {
    if (m_model->rowCount() == 0) {
        m_ui.inform(QString::fromLatin1(kNothingToPrint));
        return;
    }
    std::optional<results::ReportDocument> report;
    try {
        // Ends with the try block, so the pointer is normal again before a message or the report
        // output appears.
        BusyCursor busy;
        report = buildReport();
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    } catch (const std::invalid_argument& e) {
        m_ui.error(QString::fromUtf8(e.what()));
        return;
    }
    if (report)
        outputReport(*report, destination, m_ui, this, reportTitle());
}

void ResultsGridWindow::placeControls() {
    // At 900 by 560 the grid is 855 by 392 and starts at x = 22.
    const int gw = qRound(width() * kGridWidthShare);
    const int gh = qRound(height() * kGridHeightShare);
    const int gx = (width() - gw) / 2;
    // The wrapped text grows taller as the window narrows, which pushes the grid and the buttons
    // down; one text line is the least height.
    const int labelHeight = std::max(lblIns->heightForWidth(gw), fontMetrics().lineSpacing());
    lblIns->setGeometry(gx, kMargin, gw, labelHeight);
    const int gy = kMargin + labelHeight + kGap;
    GridQ->setGeometry(gx, gy, gw, gh);
    int x = gx;
    const int by = gy + gh + kGap;
    for (QPushButton* b : m_buttons) {
        const QSize s = b->sizeHint();
        b->setGeometry(x, by, s.width(), s.height());
        x += s.width() + kGap;
    }
}

void ResultsGridWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

} // namespace tobrin
