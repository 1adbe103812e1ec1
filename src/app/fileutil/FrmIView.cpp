/*
 * Shows the questions of one bank file in a read-only grid. The constructor builds the widgets
 * first, then opens the connection, creates the model that reads through it and gives that model
 * to the grid; the destructor takes these apart in the opposite order. The window has no layout
 * object, so each resize places the grid and the two buttons by hand.
 */
#include "fileutil/FrmIView.h"

#include "authoring/QuestionTable.h"
#include "common/Accessibility.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/GridColumns.h"
#include "common/ProgramIcon.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace tobrin {

namespace {
constexpr int kGap = 8;
}

FrmIView::FrmIView(const QString& path, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    reportAsDialog(this);
    setObjectName(QStringLiteral("frmIView"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    GridQ = new QTableView(this);
    GridQ->setObjectName(QStringLiteral("GridQ"));
    GridQ->setAccessibleName(QStringLiteral("Imported questions"));
    GridQ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridQ->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridQ->setWordWrap(false);
    // The corner button selects the whole grid.
    if (auto* corner = GridQ->findChild<QAbstractButton*>())
        corner->setAccessibleName(QStringLiteral("Select all"));
    GridQ->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridQ->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridQ->verticalHeader()->setDefaultSectionSize(GridQ->fontMetrics().height() + 6);

    cmdSize = controls::button(QStringLiteral("cmdSize"), QStringLiteral("S&ize"), this);
    cmdQuit = controls::button(QStringLiteral("cmdQuit"), QStringLiteral("&Quit"), this);
    connect(cmdSize, &QPushButton::clicked, this, &FrmIView::sizeCommand);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdQuit);

    try {
        // The connection is stored before the model is made, because the model is built on a
        // reference to it. hasData() looks at this member alone.
        m_db.emplace(questionbank::open(path));
        m_table = new QuestionTable(*m_db, exams::fileQuestions(*m_db), this);
        GridQ->setModel(m_table);
        setColumnWidthsInTwips(GridQ, &QuestionTable::columnWidthTwips);
        // The lambda keeps a reference to `ui`, so `ui` has to outlive the window.
        connect(m_table, &QuestionTable::readFailed, this,
                [&ui](const QString& message) { ui.error(message); });
    } catch (const DbError& e) {
        // The open may have succeeded and the reading after it failed; without the reset hasData()
        // would then still be true.
        m_db.reset();
        ui.error(e.message());
    }

    setMinimumSize(400, 300);
    resize(900, 600);
}

FrmIView::~FrmIView() {
    // The grid's model reads through the connection: it goes first.
    GridQ->setModel(nullptr);
    // As a child of the window the model would otherwise be deleted by the QWidget base, after
    // m_db is gone. It is null when the file could not be read, and the delete then does nothing.
    delete m_table;
}

void FrmIView::sizeCommand() {
    if (isMaximized() || isMinimized())
        showNormal();
    else
        showMaximized();
}

void FrmIView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

// In a window of 900 x 600 with buttons 24 high, the grid is 855 wide at x = 22 and 600 - 24 - 24
// = 552 high. The buttons start at y = 568 and end at 592, which leaves one gap below them.
void FrmIView::placeControls() {
    const int gw = qRound(width() * kGridWidthShare);
    const QSize quit = cmdQuit->sizeHint();
    const QSize size = cmdSize->sizeHint();
    // The grid takes the height the buttons leave, with no empty band below.
    const int gh = std::max(height() - 3 * kGap - std::max(quit.height(), size.height()), 0);
    const int gx = (width() - gw) / 2;
    GridQ->setGeometry(gx, kGap, gw, gh);
    GridQ->viewport()->update();

    const int by = kGap + gh + kGap;
    cmdQuit->setGeometry(gx + gw - quit.width(), by, quit.width(), quit.height());
    cmdSize->setGeometry(gx + gw - quit.width() - kGap - size.width(), by, size.width(),
                         size.height());
}

} // namespace tobrin
