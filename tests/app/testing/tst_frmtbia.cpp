/*
 * Drives the welcome window and checks where each of its controls leads: the instructor utilities
 * behind a password, test selection and from there a running test, help, and the way out. The
 * fixture stores a password, then shows the window and waits until it is active. Tests queue their
 * replies in f.ui before a click, because prompts are answered during it, and then look for the
 * new window among the children of the one that opened it. Windows that may be deleted are held in
 * a QPointer, which turns null when that happens.
 */
#include "authoring/PasswordGate.h"
#include "common/HelpWindow.h"
#include "data/InstructorPassword.h"
#include "data/QuestionBank.h"
#include "results/FrmUtil.h"
#include "support/AppFixture.h"
#include "support/TestingData.h"
#include "testing/FrmTBIA.h"
#include "testing/Iatest.h"
#include "testing/Seltest.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;

namespace {

// The window is a member here while state and ui belong to the base, so it is destroyed before the
// objects it was built with.
struct Fixture : test::AppFixture {
    std::unique_ptr<FrmTBIA> w;

    Fixture() {
        InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
        w = std::make_unique<FrmTBIA>(state, ui);
        w->show();
        // qFatal ends the program. A failed QVERIFY would only return from the constructor, and
        // the test would go on with a window that is not ready.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("welcome window not shown");
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get()))
            qFatal("welcome window not active");
    }

    // Any word other than "button" gives the picture, so a misspelt data row would quietly test
    // the picture.
    QAbstractButton* control(const QString& which) const {
        if (which == QLatin1String("button"))
            return w->cmdInstructor;
        return w->picInstructor;
    }
};

} // namespace

class TestFrmTBIA : public QObject {
    Q_OBJECT
private slots:
    void looksAsItShould();
    void instructorUtilitiesNeedPassword_data();
    void instructorUtilitiesNeedPassword();
    void takeTestsOpensOneSelectionWindow();
    void beginOpensTheTestWindowOverTheSelection();
    void helpShowsTestingPages();
    void quitAndEscapeSayClosed_data();
    void quitAndEscapeSayClosed();
};

void TestFrmTBIA::looksAsItShould() {
    Fixture f;
    QCOMPARE(f.w->objectName(), QStringLiteral("frmTBIA"));
    // The title starts with 26 spaces and is compared exactly, spaces included.
    QCOMPARE(f.w->windowTitle(), QString(26, QLatin1Char(' ')) + "Tobrin: Test - Welcome");
    QCOMPARE(f.w->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(f.w->autoFillBackground());
    QCOMPARE(f.w->cmdTest->text(), QStringLiteral("&Take Tests"));
    QCOMPARE(f.w->cmdInstructor->text(), QStringLiteral("&Instructor Utilities"));
    QCOMPARE(f.w->cmdHelp->text(), QStringLiteral("&Help"));
    QCOMPARE(f.w->cmdQuit->text(), QStringLiteral("&Quit"));
}

void TestFrmTBIA::instructorUtilitiesNeedPassword_data() {
    QTest::addColumn<QString>("via");
    QTest::newRow("button") << QStringLiteral("button");
    QTest::newRow("picture") << QStringLiteral("picture");
}

// Three tries on one window: wrong password, cancelled prompt, right password. The record is
// cleared in between, so each list of messages belongs to one try.
void TestFrmTBIA::instructorUtilitiesNeedPassword() {
    QFETCH(QString, via);
    Fixture f;

    f.ui.type(QStringLiteral("cheese"));
    QTest::mouseClick(f.control(via), Qt::LeftButton);
    QCOMPARE(f.ui.messages(), QStringList{text(PasswordGate::kWrong)});
    // The prompt has to be marked as a password input, not as plain text.
    QVERIFY(f.ui.calls.first().password);

    f.ui.clear();
    f.ui.cancelInput();
    QTest::mouseClick(f.control(via), Qt::LeftButton);
    // Cancelling is silent; it is not treated as a wrong password.
    QCOMPARE(f.ui.messages(), QStringList{});

    f.ui.clear();
    f.ui.type(QStringLiteral("chalk"));
    QTest::mouseClick(f.control(via), Qt::LeftButton);
    QCOMPARE(f.ui.messages(), QStringList{});
    // No prompt came up without a queued reply, so the password was asked for once and nothing
    // else was.
    QVERIFY(f.ui.unscripted.isEmpty());
    auto* utilities = f.w->findChild<FrmUtil*>();
    QVERIFY(utilities);
    QVERIFY(utilities->isVisible());
    QVERIFY(!utilities->isModal());
    QVERIFY(f.w->isVisible());
}

void TestFrmTBIA::beginOpensTheTestWindowOverTheSelection() {
    Fixture f;
    const QString path = f.newBank(QStringLiteral("quiz.tbd"));
    {
        Database bank = questionbank::open(path);
        // One question in "Unit 1" gives the selection list an entry, which row 0 then picks.
        test::TestingData::question(bank, 1, QStringLiteral("mc"), QStringLiteral("A"),
                                    {QStringLiteral("Unit 1")});
        Database results = Database::open(f.dirs.paths.resultsDb(), DbKind::Shared);
        test::TestingData::student(results, QStringLiteral("s1"), QStringLiteral("Smith"));
    }
    f.w->cmdTest->click();
    Seltest* sel = f.w->selectionWindow();
    QVERIFY(sel);
    f.ui.chooseOpen(path);
    sel->cmdOpen->click();
    sel->List1->setCurrentRow(0);
    // Typed as "S1" while the student is stored as "s1": the taking has to start despite the
    // difference in case.
    sel->txtID->setText(QStringLiteral("S1"));
    sel->cmdBegin->click();

    auto* taking = sel->findChild<Iatest*>();
    QVERIFY(taking);
    QVERIFY(taking->opened());
    QTRY_VERIFY(taking->isVisible());
    QVERIFY(taking->isModal());
    // The selection window stays, with its choices, for the next taking.
    QCOMPARE(sel->txtID->text(), QStringLiteral("S1"));
    Database results = Database::open(f.dirs.paths.resultsDb(), DbKind::Shared);
    // The row for this taking is there as soon as the test begins, before any answer or Finish.
    QCOMPARE(results.scalar(QStringLiteral("SELECT count(*) FROM test")).toInt(), 1);
}

void TestFrmTBIA::takeTestsOpensOneSelectionWindow() {
    Fixture f;
    // The selection window is not made until it is first asked for.
    QVERIFY(!f.w->selectionWindow());
    QCOMPARE(f.w->cmdTest->shortcut(), QKeySequence(QStringLiteral("Alt+T")));
    f.w->cmdTest->click();
    QPointer<Seltest> sel = f.w->selectionWindow();
    QVERIFY(sel);
    QVERIFY(sel->isVisible());
    QVERIFY(!QApplication::overrideCursor()); // the normal pointer is back

    // The picture above the button leads to the same window, not a second one.
    QTest::mouseClick(f.w->picTest, Qt::LeftButton);
    QCOMPARE(f.w->selectionWindow(), sel.data());
    QCOMPARE(f.w->findChildren<Seltest*>().size(), 1);

    // Once closed, the selection window can be opened again.
    sel->close();
    // Closing deletes the window, but possibly only once events are processed, so the check
    // repeats until the pointer is null.
    QTRY_VERIFY(!sel);
    f.w->cmdTest->click();
    QVERIFY(f.w->selectionWindow());
    QVERIFY(f.ui.messages().isEmpty());
}

void TestFrmTBIA::helpShowsTestingPages() {
    Fixture f;
    f.w->cmdHelp->click();
    QPointer<HelpWindow> help = f.w->helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->half(), HelpWindow::Half::Testing);
    help->close();

    // F1 in the selection window opens the same help.
    f.w->cmdTest->click();
    Seltest* sel = f.w->selectionWindow();
    QVERIFY(sel);
    QTest::keyClick(sel, Qt::Key_F1);
    // The same help window comes back: its close above hid it without deleting it, or this pointer
    // would be null.
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(f.w->findChildren<HelpWindow*>().size(), 1);
}

void TestFrmTBIA::quitAndEscapeSayClosed_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("quit") << false;
    QTest::newRow("escape") << true;
}

void TestFrmTBIA::quitAndEscapeSayClosed() {
    QFETCH(bool, escape);
    Fixture f;
    f.w->cmdTest->click();
    QPointer<Seltest> sel = f.w->selectionWindow();
    // The spy must be connected before the window closes, or the signal would be missed.
    QSignalSpy closed(f.w.get(), &FrmTBIA::closed);
    if (escape)
        QTest::keyClick(f.w.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(f.w->cmdQuit, Qt::LeftButton);
    // Exactly once, whichever way the window was left.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.w->isVisible());
    QTRY_VERIFY(!sel); // the selection window goes with it
}

QTEST_MAIN(TestFrmTBIA)
#include "tst_frmtbia.moc"
