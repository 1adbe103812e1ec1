// The instructor utilities: each button and the picture beside it open the
// same window; Quit and Escape close the utilities only.
#include "results/FrmStudinfo.h"
#include "results/FrmTestStats.h"
#include "results/FrmUtil.h"
#include "support/AppFixture.h"
#include "testing/FrmBrowsers.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tobrin;

namespace {

// The utilities window is a child of `host`, so `host` deletes it if it is still open when the
// test ends, and no destructor is needed. The base class is destroyed last, so `state` and `ui`
// outlast the windows that use them.
struct Fixture : test::AppFixture {
    QWidget host; // the welcome window in the program
    // Turns null when the window deletes itself on close, which the tests for Quit and Escape wait
    // for.
    QPointer<FrmUtil> w;

    Fixture() {
        w = new FrmUtil(state, ui, &host);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.data()))
            qFatal("utilities window not shown");
    }
};

} // namespace

class TestFrmUtil : public QObject {
    Q_OBJECT
private slots:
    // Compares the buttons in the order the user sees them, which differs from the index order:
    // button 5 stands above button 4, which is Quit.
    void buttonsTopToBottom() {
        Fixture f;
        QCOMPARE(f.w->objectName(), QStringLiteral("frmUtil"));
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Tobrin Relay: Instructor Utilities"));
        QList<QPushButton*> buttons(f.w->cmdUtil.begin(), f.w->cmdUtil.end());
        // Sorting by the vertical position makes the comparison depend on the layout and not on
        // the places in the array.
        std::sort(buttons.begin(), buttons.end(),
                  [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
        QStringList shown;
        for (QPushButton* b : buttons)
            shown << b->objectName() + '=' + b->text();
        QCOMPARE(shown, (QStringList{"cmdUtil(0)=&Student Info", "cmdUtil(1)=Set &Options",
                                     "cmdUtil(2)=&Test Reports", "cmdUtil(3)=Manage &Files",
                                     "cmdUtil(5)=&Database Utils", "cmdUtil(4)=&Quit"}));
        for (int i = 0; i < 6; ++i) {
            // Quit has no picture, so its place in the array must be null; the loop must skip it
            // before using the pointer.
            if (i == 4) {
                QVERIFY(!f.w->Image1[i]);
                continue;
            }
            QVERIFY(f.w->Image1[i]);
            QCOMPARE(f.w->Image1[i]->objectName(), QStringLiteral("Image1(%1)").arg(i));
            QVERIFY(f.w->Image1[i]->x() < f.w->cmdUtil[i]->x());
            // On the button's row.
            QVERIFY(qAbs(f.w->Image1[i]->geometry().center().y() -
                         f.w->cmdUtil[i]->geometry().center().y()) <= 2);
            QVERIFY(!f.w->Image1[i]->accessibleName().isEmpty());
        }
    }

    // Builds ten rows, five indexes with a button and a picture each. Index 4 is left out because
    // Quit opens nothing.
    void buttonAndPictureOpen_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("expected"); // a message, or the window opened
        const QList<std::pair<int, QString>> rows{{0, QStringLiteral("frmStudinfo")},
                                                  {1, QStringLiteral("frmPTOpt")},
                                                  {2, QStringLiteral("frmTestStats")},
                                                  {3, QStringLiteral("frmFileMgt")},
                                                  {5, QStringLiteral("frmBack")}};
        for (const auto& [index, expected] : rows)
            for (bool picture : {false, true})
                QTest::addRow("%d %s", index, picture ? "picture" : "button")
                    << index << picture << expected;
    }

    void buttonAndPictureOpen() {
        QFETCH(int, index);
        QFETCH(bool, picture);
        QFETCH(QString, expected);
        Fixture f;
        if (picture)
            QTest::mouseClick(f.w->Image1[index], Qt::LeftButton);
        else
            QTest::mouseClick(f.w->cmdUtil[index], Qt::LeftButton);

        QWidget* opened = nullptr;
        // Windows 0 and 2 stay open beside the utilities and have their own accessors. For 1, 3
        // and 5 the pointer stays null, which leads into the branch for modal windows.
        if (index == 0)
            opened = f.w->studentWindow();
        else if (index == 2)
            opened = f.w->statisticsWindow();
        if (!opened) {
            // The blocking windows: over the utilities, modal, one per click.
            opened = f.w->findChild<QWidget*>(expected);
            QVERIFY(opened);
            QVERIFY(opened->isVisible());
            QVERIFY(opened->isModal());
            QCOMPARE(f.ui.messages(), QStringList{});
            opened->close();
        } else {
            QCOMPARE(opened->objectName(), expected);
            QVERIFY(opened->isVisible());
            QVERIFY(!opened->isModal());
            QCOMPARE(f.ui.messages(), QStringList{});
            // A second click brings the same window forward.
            f.w->command(index);
            // The search starts at `host` because these windows belong to it and not to the
            // utilities. A count of 1 shows that the second request opened no further window.
            QCOMPARE(f.host.findChildren<QWidget*>(expected).size(), 1);
        }
        // Opening a window by either way must leave the utilities open.
        QVERIFY(f.w->isVisible());
    }

    // "Give a Test to Browsers..." sits between the paper answers and Quit;
    // its button and its picture open one window, which outlives the
    // utilities so that a session goes on after they close.
    void browsersRowOpensOneWindow_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("button") << false;
        QTest::newRow("picture") << true;
    }
    void browsersRowOpensOneWindow() {
        QFETCH(bool, picture);
        Fixture f;
        QCOMPARE(f.w->cmdBrowsers->text(), QStringLiteral("Give a Test to &Browsers..."));
        // Checks the place by position: below the paper answers and above Quit, which is index 4.
        QVERIFY(f.w->cmdBrowsers->y() > f.w->cmdPaper->y());
        QVERIFY(f.w->cmdBrowsers->y() < f.w->cmdUtil[4]->y());
        QCOMPARE(f.w->imgBrowsers->accessibleName(), QStringLiteral("Give a Test to Browsers..."));
        // The cast gives both branches of the conditional the common base type, so the rest of the
        // test is the same for button and picture.
        QAbstractButton* opener =
            picture ? static_cast<QAbstractButton*>(f.w->imgBrowsers) : f.w->cmdBrowsers;
        QTest::mouseClick(opener, Qt::LeftButton);
        QPointer<FrmBrowsers> opened = f.w->browsersWindow();
        QVERIFY(opened && opened->isVisible() && !opened->isModal());
        QTest::mouseClick(opener, Qt::LeftButton);
        // The second click must find the open window again, so `host` still has just one.
        QCOMPARE(f.host.findChildren<FrmBrowsers*>().size(), 1);
        QCOMPARE(f.ui.messages(), QStringList{});

        f.w->cmdUtil[4]->click();
        // The utilities delete themselves through the event loop, so the test waits before it
        // checks that the browsers window is still there.
        QTRY_VERIFY(!f.w);
        QVERIFY(opened && opened->isVisible());
        opened->close();
    }

    void quitAndEscapeLeaveOpenedWindows_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("quit") << false;
        QTest::newRow("escape") << true;
    }

    // Opens the two windows that are not modal, closes the utilities by Quit or Escape, and then
    // closes both windows in the same way. The QPointers tell a window that is still alive from
    // one that has been deleted.
    void quitAndEscapeLeaveOpenedWindows() {
        QFETCH(bool, escape);
        Fixture f;
        f.w->cmdUtil[0]->click();
        f.w->cmdUtil[2]->click();
        QPointer<FrmStudinfo> students = f.w->studentWindow();
        QPointer<FrmTestStats> stats = f.w->statisticsWindow();
        QVERIFY(students && stats);
        if (escape)
            QTest::keyClick(f.w.data(), Qt::Key_Escape);
        else
            f.w->cmdUtil[4]->click();
        QTRY_VERIFY(!f.w);
        QVERIFY(students && students->isVisible());
        QVERIFY(stats && stats->isVisible());

        // They close the same way, the student window in any of its states.
        students->cmdAdd->click();
        // The list holds plain pointers taken before either window is closed, so closing the first
        // does not disturb the second.
        for (QWidget* w : std::initializer_list<QWidget*>{students, stats}) {
            // The key goes to the widget that has the focus, as it would from a keyboard, so a
            // control that swallowed Escape would make the test fail. Without a focus widget, the
            // window itself gets the key.
            QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
            if (escape)
                QTest::keyClick(focus, Qt::Key_Escape);
            else
                w->findChild<QPushButton*>(QStringLiteral("cmdQuit"))->click();
        }
        QTRY_VERIFY(!students && !stats);
    }
};

QTEST_MAIN(TestFrmUtil)
#include "tst_frmutil.moc"
