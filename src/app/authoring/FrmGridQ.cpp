/*
 * Shows the editor's questions as a read-only grid with a record bar, and sends the editor to the
 * row chosen there. The grid reads through its own QuestionTable, so browsing moves only the
 * grid's current row; the shared QuestionSet is first moved in moveToSelected(). Bar buttons and
 * clicks in the grid both end in the selection model's currentRowChanged, which renews the
 * caption. The grid, bar and buttons sit in no layout: resizeEvent() places them, and paintEvent()
 * draws the heading lines in the space that headingHeight() keeps free above the grid.
 */
#include "authoring/FrmGridQ.h"

#include "common/Centring.h"
#include "common/GridColumns.h"

#include "data/DbError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace tobrin {

namespace {
// Both headingHeight() and paintEvent() start from this margin; a change in only one of them would
// let the heading lines and the grid drift apart.
constexpr int kMargin = 6;
constexpr int kGap = 8;
} // namespace

GridDataBar::GridDataBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Data1"));
    setFrameShape(QFrame::StyledPanel);
    // The buttons show only an icon, so the tip also serves as the accessible name.
    const auto button = [this](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        return b;
    };
    cmdFirst = button("cmdFirst", QStyle::SP_MediaSkipBackward, tr("First record"));
    cmdPrevious = button("cmdPrevious", QStyle::SP_MediaSeekBackward, tr("Previous record"));
    cmdNext = button("cmdNext", QStyle::SP_MediaSeekForward, tr("Next record"));
    cmdLast = button("cmdLast", QStyle::SP_MediaSkipForward, tr("Last record"));
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setMinimumWidth(150);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(cmdFirst);
    layout->addWidget(cmdPrevious);
    layout->addWidget(m_caption, 1);
    layout->addWidget(cmdNext);
    layout->addWidget(cmdLast);
}

QString GridDataBar::caption() const {
    return m_caption->text();
}

void GridDataBar::setCaption(const QString& caption) {
    m_caption->setText(caption);
}

FrmGridQ::FrmGridQ(QuestionSet& editorSet, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_set(editorSet), m_ui(ui) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmGridQ"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    // The window's own font (the painted lines) is bold; the controls keep the normal one.
    QFont normal = font();
    normal.setBold(false); // explicit, so that the controls do not inherit the bold weight
    QFont bold = normal;
    bold.setBold(true);
    setFont(bold);

    // The same questions as the editor, in the same order.
    m_table = new QuestionTable(editorSet.database(), editorSet.identifiers(), this);
    // Queued, so the message opens from the event loop and not in the middle of the model's own
    // read, which may be running inside a paint or a scroll.
    connect(
        m_table, &QuestionTable::readFailed, this, [this](const QString& m) { m_ui.error(m); },
        Qt::QueuedConnection);

    GridQ = new QTableView(this);
    GridQ->setObjectName(QStringLiteral("GridQ"));
    GridQ->setAccessibleName(QStringLiteral("Questions"));
    GridQ->setFont(normal);
    GridQ->setModel(m_table);
    GridQ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridQ->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridQ->setSelectionMode(QAbstractItemView::SingleSelection);
    GridQ->setWordWrap(false);
    GridQ->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridQ->horizontalHeader()->setHighlightSections(false);
    GridQ->horizontalHeader()->setMinimumSectionSize(8); // narrow columns such as Correct
    QHeaderView* rows = GridQ->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows, taken from the grid's normal font and not from the dialog's
    // bold one.
    rows->setDefaultSectionSize(GridQ->fontMetrics().height() + 6);
    setColumnWidthsInTwips(GridQ, &QuestionTable::columnWidthTwips);

    Data1 = new GridDataBar(this);
    Data1->setFont(normal);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setFont(normal);
    cmdMove = new QPushButton(QStringLiteral("&Move to Selected Rec"), this);
    cmdMove->setObjectName(QStringLiteral("cmdMove"));
    cmdMove->setFont(normal);
    // In a dialog, push buttons are auto-default; without this, Enter pressed in the grid could
    // trigger one of them.
    cmdClose->setAutoDefault(false);
    cmdMove->setAutoDefault(false);

    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdMove, &QPushButton::clicked, this, &FrmGridQ::moveToSelected);
    // setModel() gives the view a new selection model, so this connection has to follow it.
    // Setting another model later would need the connection made again.
    connect(GridQ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FrmGridQ::updateCaption);
    connect(Data1->cmdFirst, &QToolButton::clicked, this, [this] { moveRow(0); });
    // Neither neighbour button checks the ends, because moveRow() clamps: on row 0 this asks for
    // -1 and stays on 0. With no current row, row() is -1, so Next asks for 0.
    connect(Data1->cmdPrevious, &QToolButton::clicked, this,
            [this] { moveRow(GridQ->currentIndex().row() - 1); });
    connect(Data1->cmdNext, &QToolButton::clicked, this,
            [this] { moveRow(GridQ->currentIndex().row() + 1); });
    connect(Data1->cmdLast, &QToolButton::clicked, this,
            [this] { moveRow(m_table->rowCount() - 1); });

    moveRow(0);
    // On an empty table moveRow() returns without a signal, so the caption is set here too and
    // reads "Rec# 0 of 0".
    updateCaption();
    setMinimumSize(560, 400);
    resize(960, 640);
}

int FrmGridQ::headingHeight() const {
    return kMargin + static_cast<int>(kHeadingLines.size()) * fontMetrics().lineSpacing() + kGap;
}

// Works from the window's current size. At 960 by 640 the grid is 912 by 448 and starts at x = 24,
// which leaves equal strips left and right.
void FrmGridQ::placeControls() {
    const int gw = qRound(width() * kGridWidthShare);
    const int gh = qRound(height() * kGridHeightShare);
    const int gx = (width() - gw) / 2;
    const int gy = headingHeight();
    GridQ->setGeometry(gx, gy, gw, gh);

    const int by = gy + gh + kGap;
    const QSize bar = Data1->sizeHint();
    // The bar is at least 260 wide unless half the grid is less. At the minimum window width of
    // 560 the grid is 532 wide, so the limit is 266 and 260 still fits.
    Data1->setGeometry(gx, by, std::min(std::max(bar.width(), 260), gw / 2), bar.height());
    const QSize close = cmdClose->sizeHint();
    const QSize move = cmdMove->sizeHint();
    const int right = gx + gw;
    cmdClose->setGeometry(right - close.width(), by, close.width(), close.height());
    cmdMove->setGeometry(right - close.width() - kGap - move.width(), by, move.width(),
                         move.height());
}

void FrmGridQ::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    // drawText() with a point takes the baseline, hence the ascent on top of the margin for the
    // first line.
    int y = kMargin + fm.ascent();
    for (const char* line : kHeadingLines) {
        p.drawText(QPoint(GridQ->x(), y), QString::fromLatin1(line));
        y += fm.lineSpacing();
    }
}

void FrmGridQ::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void FrmGridQ::updateCaption() {
    const QModelIndex current = GridQ->currentIndex();
    // Rows count from 0 and records from 1; 0 means that no row is current.
    const int position = current.isValid() ? current.row() + 1 : 0;
    Data1->setCaption(QStringLiteral("Rec# %1 of %2").arg(position).arg(m_table->rowCount()));
}

void FrmGridQ::moveRow(int row) {
    // Must come before the clamp, whose upper bound would be -1 on an empty table, below its lower
    // bound.
    if (m_table->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m_table->rowCount() - 1);
    // Keeps the current column, so that stepping through records does not scroll the grid
    // sideways. Without a current cell the column is -1 and becomes 0.
    const int column = std::max(GridQ->currentIndex().column(), 0);
    GridQ->setCurrentIndex(m_table->index(row, column));
    GridQ->scrollTo(GridQ->currentIndex());
}

void FrmGridQ::moveToSelected() {
    bool refreshed = false;
    try {
        const QModelIndex current = GridQ->currentIndex();
        // Read before the refresh and kept as an identifier: the set is read anew below, so a row
        // number of the grid need not fit it any more.
        const qint64 dbq = current.isValid() ? m_table->dbq(current.row()) : 0;
        m_set.refresh();
        refreshed = true;
        // The return skips close(): the editor is told to show the empty set and this window stays
        // open.
        if (m_set.isEmpty()) {
            emit editorMoved();
            return;
        }
        // "No Match ", the editor's current identifier, a blank and that
        // identifier again.
        if (!m_set.moveToDbq(dbq)) {
            const QString current = QString::number(m_set.currentDbq());
            m_ui.inform(QString::fromLatin1(kNoMatch) + current + QLatin1Char(' ') + current);
        }
        emit editorMoved();
    } catch (const DbError& e) {
        // A failure after the refresh leaves the editor showing a record from before it, so it is
        // told to show its question again before the error appears. If refresh() itself failed, no
        // signal is sent.
        if (refreshed)
            emit editorMoved();
        m_ui.error(e.message());
        return;
    }
    // Reached after a match and after "No Match" alike; only an empty set or a DbError keeps the
    // window open.
    close();
}

} // namespace tobrin
