/*
 * Builds a menu window of buttons with pictures drawn in code, and opens the window behind each
 * choice. The six numbered buttons and their pictures lead to command(), while the two additional
 * rows call enterPaperAnswers() and giveToBrowsers() directly. The student, statistics, paper and
 * browser windows become children of the widget host() picks and are searched for there first, so
 * a repeated click brings the open one forward. They delete themselves on closing, after which the
 * next click creates a new one.
 */
#include "results/FrmUtil.h"

#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "common/WindowOpeners.h"
#include "results/FrmPaper.h"
#include "results/FrmStudinfo.h"
#include "results/FrmTestStats.h"
#include "testing/FrmBrowsers.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <tuple>
#include <utility>

namespace tobrin {

namespace {

// Values 0 to 5 index captions, cmdUtil and Image1 and are what command() accepts, so they must
// stay in step with those arrays of six. 6 and 7 only select a picture.
enum Command {
    StudentInfo = 0,
    SetOptions = 1,
    TestReports = 2,
    ManageFiles = 3,
    Quit = 4,
    DatabaseUtils = 5,
    // Not among the numbered buttons:
    PaperAnswers = 6,
    Browsers = 7
};

// Side of the pixmap and of the icons, in pixels. The coordinates in picture() are written for 40
// and do not scale with it.
constexpr int kPicture = 40;

// A small picture for each command, drawn at run time.
QPixmap picture(int command) {
    QPixmap pix(kPicture, kPicture);
    // A new QPixmap has undefined content, so it is cleared before drawing.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    switch (command) {
    case StudentInfo: // a person and a card
        p.setBrush(QColor(250, 240, 200));
        p.drawRoundedRect(QRectF(4, 8, 32, 26), 3, 3);
        p.setBrush(QColor(70, 110, 180));
        p.drawEllipse(QRectF(9, 12, 9, 9));
        // Qt counts angles in sixteenths of a degree, from three o'clock counterclockwise, so 180
        // * 16 draws the upper half: shoulders from y 22 to 30, under the head.
        p.drawPie(QRectF(6, 22, 15, 16), 0, 180 * 16);
        p.drawLine(QPointF(23, 16), QPointF(32, 16));
        p.drawLine(QPointF(23, 22), QPointF(32, 22));
        break;
    case SetOptions: // check boxes, one ticked
        for (int row = 0; row < 3; ++row) {
            p.setBrush(Qt::white);
            // Boxes start at y 5, 16 and 27; each line runs 4 below its box's top, at the middle
            // of the 8 high box.
            p.drawRect(QRectF(6, 5 + row * 11, 8, 8));
            p.drawLine(QPointF(18, 9 + row * 11), QPointF(35, 9 + row * 11));
        }
        // The thick green pen is set after the loop so that the boxes and lines keep the thin one.
        p.setPen(QPen(QColor(0, 140, 0), 2.5));
        p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(10, 12), QPointF(15, 4)}));
        break;
    case TestReports: // a bar chart
        p.drawLine(QPointF(5, 35), QPointF(36, 35));
        p.drawLine(QPointF(5, 35), QPointF(5, 4));
        p.setBrush(QColor(200, 60, 60));
        // Each bar's top and height add up to 35, the y of the axis: 20 + 15, 10 + 25 and 15 + 20.
        p.drawRect(QRectF(9, 20, 6, 15));
        p.setBrush(QColor(60, 150, 60));
        p.drawRect(QRectF(18, 10, 6, 25));
        p.setBrush(QColor(60, 90, 200));
        p.drawRect(QRectF(27, 15, 6, 20));
        break;
    // The braces give the path its own scope; without them the later case labels would jump past
    // its initialisation, which does not compile.
    case ManageFiles: { // a folder with a page
        p.setBrush(QColor(230, 190, 80));
        QPainterPath folder;
        folder.moveTo(4, 10);
        folder.lineTo(15, 10);
        folder.lineTo(18, 14);
        folder.lineTo(36, 14);
        folder.lineTo(36, 34);
        folder.lineTo(4, 34);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(12, 6, 16, 16));
        break;
    }
    case PaperAnswers: // a sheet with answer marks
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 22, 32));
        for (int row = 0; row < 4; ++row) {
            p.drawEllipse(QRectF(12, 8 + row * 7, 4, 4));
            p.drawLine(QPointF(19, 10 + row * 7), QPointF(28, 10 + row * 7));
        }
        p.setBrush(QColor(40, 40, 40));
        // Repaints the circle of the second row, at y 8 + 1 * 7 = 15, as the filled-in answer.
        p.drawEllipse(QRectF(12, 15, 4, 4));
        break;
    case Browsers: // a laptop and a phone
        p.setBrush(QColor(60, 90, 160));
        p.drawRoundedRect(QRectF(5, 8, 22, 15), 2, 2);
        p.drawRect(QRectF(2, 24, 28, 3));
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(QRectF(28, 14, 9, 17), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 10, 18, 11));
        p.drawRect(QRectF(29.5, 16, 6, 12));
        break;
    case DatabaseUtils: // a stack of disks
        p.setBrush(QColor(150, 170, 200));
        // Drawn from the bottom up (tops at 24, 15 and 6) so that each disk overlaps the one below
        // it. Within a disk the upper ellipse comes last and covers the edge of the body.
        for (int level = 2; level >= 0; --level) {
            const double top = 6 + level * 9;
            p.drawRect(QRectF(8, top + 4, 24, 8));
            p.drawEllipse(QRectF(8, top + 8, 24, 8));
            p.drawEllipse(QRectF(8, top, 24, 8));
        }
        break;
    default:
        break;
    }
    return pix;
}

} // namespace

// Qt::Window makes this a window of its own even with a parent; the parent still matters, as
// host() hands it on as owner of the windows opened from here.
FrmUtil::FrmUtil(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmUtil"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    // Captions are looked up by command number, the order below by position on screen. Quit is
    // number 4 but comes last, after Database Utils, number 5.
    const std::array<QString, 6> captions{tr("&Student Info"), tr("Set &Options"),
                                          tr("&Test Reports"), tr("Manage &Files"),
                                          tr("&Quit"),         tr("&Database Utils")};
    // Top to bottom: the Quit button comes last.
    const std::array<int, 6> order{StudentInfo, SetOptions,    TestReports,
                                   ManageFiles, DatabaseUtils, Quit};

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setHorizontalSpacing(16);
    for (int row = 0; row < 6; ++row) {
        const int i = order[row];
        // Quit is at position 5 and lands in grid row 7, which leaves rows 5 and 6 free for the
        // rows added after the loop.
        const int gridRow = i == Quit ? row + 2 : row; // below the two that follow
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("cmdUtil(%1)").arg(i));
        b->setMinimumWidth(170);
        cmdUtil[i] = b;
        // The number is captured by value, because i is gone by the time the button is clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { command(i); });
        if (i != Quit) {
            auto* pic = new QToolButton(this);
            pic->setObjectName(QStringLiteral("Image1(%1)").arg(i));
            pic->setAutoRaise(true);
            pic->setIconSize({kPicture, kPicture});
            pic->setIcon(QIcon(picture(i)));
            QString name = captions[i];
            // The ampersand marks the shortcut letter on a button but would be read or shown
            // literally here: "Set &Options" becomes "Set Options".
            name.remove(QLatin1Char('&'));
            pic->setAccessibleName(name);
            pic->setToolTip(name);
            Image1[i] = pic;
            connect(pic, &QToolButton::clicked, this, [this, i] { command(i); });
            grid->addWidget(pic, gridRow, 0);
        }
        grid->addWidget(b, gridRow, 1);
    }
    // Two more, just above Quit, which stays last; row by row, picture first.
    QWidget* before = cmdUtil[DatabaseUtils];
    // Adds one picture and button that both run the same action, and links them into the tab
    // order. By creation order they would come after Quit, so each call continues from the last
    // button, kept in the captured variable before.
    const auto addRow = [&](int gridRow, int command, const QString& caption, const char* button,
                            const char* image, auto run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(button));
        b->setMinimumWidth(170);
        connect(b, &QPushButton::clicked, this, run);
        auto* pic = new QToolButton(this);
        pic->setObjectName(QLatin1String(image));
        pic->setAutoRaise(true);
        pic->setIconSize({kPicture, kPicture});
        pic->setIcon(QIcon(picture(command)));
        QString name = caption;
        name.remove(QLatin1Char('&'));
        pic->setAccessibleName(name);
        pic->setToolTip(name);
        connect(pic, &QToolButton::clicked, this, run);
        grid->addWidget(pic, gridRow, 0);
        grid->addWidget(b, gridRow, 1);
        setTabOrder(before, pic);
        setTabOrder(pic, b);
        before = b;
        return std::pair{b, pic};
    };
    // The pair holds the button first and the picture second, so the members in std::tie must
    // follow that order.
    std::tie(cmdPaper, imgPaper) = addRow(5, PaperAnswers, tr("Enter &Paper Answers..."),
                                          "cmdPaper", "imgPaper", [this] { enterPaperAnswers(); });
    std::tie(cmdBrowsers, imgBrowsers) =
        addRow(6, Browsers, tr("Give a Test to &Browsers..."), "cmdBrowsers", "imgBrowsers",
               [this] { giveToBrowsers(); });
    // Closes the chain: before is now the Browsers button, so Quit comes last by keyboard as it
    // does on screen.
    setTabOrder(before, cmdUtil[Quit]);
    closeOnEscape(this, cmdUtil[Quit]);
}

// Without a parent this window is the owner itself, and the windows opened from it are then
// destroyed with it.
QWidget* FrmUtil::host() {
    return parentWidget() ? parentWidget() : this;
}

namespace {

// The visible window of type W among the direct children of `host`: one that
// was closed may still wait for its deletion.
template <typename W> W* openWindow(const QWidget* host) {
    // Qt counts minimised and covered windows as visible, so those are found too and not opened a
    // second time.
    for (W* w : host->findChildren<W*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// Repeats the choice of host(), which is not const. The search here and in the three similar
// methods must look under the same widget that new windows are given as parent, or an open one
// would be missed and opened twice.
FrmStudinfo* FrmUtil::studentWindow() const {
    return openWindow<FrmStudinfo>(parentWidget() ? parentWidget() : this);
}

FrmTestStats* FrmUtil::statisticsWindow() const {
    return openWindow<FrmTestStats>(parentWidget() ? parentWidget() : this);
}

FrmPaper* FrmUtil::paperWindow() const {
    return openWindow<FrmPaper>(parentWidget() ? parentWidget() : this);
}

FrmPaper* FrmUtil::enterPaperAnswers() {
    if (FrmPaper* open = paperWindow()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* w = new FrmPaper(m_state, m_ui, host());
    // Closing destroys the window, so a caller must not keep the returned pointer beyond that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

FrmBrowsers* FrmUtil::browsersWindow() const {
    return openWindow<FrmBrowsers>(parentWidget() ? parentWidget() : this);
}

FrmBrowsers* FrmUtil::giveToBrowsers() {
    // One session at a time from here: a second one would serve the room twice.
    if (FrmBrowsers* open = browsersWindow()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* w = new FrmBrowsers(m_state, m_ui, host());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

// Numbers outside 0 to 5 do nothing, which includes PaperAnswers and Browsers, as those rows call
// their own methods.
void FrmUtil::command(int index) {
    auto bringUp = [](QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
    };
    switch (index) {
    case StudentInfo:
        if (FrmStudinfo* open = studentWindow()) {
            bringUp(open);
        } else {
            // Lives to the end of the block, so it spans both the construction and the first show.
            BusyCursor busy;
            auto* w = new FrmStudinfo(m_state, m_ui, host());
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        break;
    case SetOptions:
        // Gets this window itself rather than host(), unlike the student and statistics windows;
        // the file and backup windows below do the same.
        openOptionsWindow(m_state, m_ui, this);
        break;
    case TestReports:
        if (FrmTestStats* open = statisticsWindow()) {
            bringUp(open);
        } else {
            BusyCursor busy;
            auto* w = new FrmTestStats(m_state, m_ui, host());
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        break;
    case ManageFiles:
        openFileManagementWindow(m_state, m_ui, this);
        break;
    case DatabaseUtils:
        openBackupWindow(m_state, m_ui, this, true);
        break;
    case Quit:
        // Closes only this window; those opened under a parent widget stay open.
        close();
        break;
    default:
        break;
    }
}

} // namespace tobrin
