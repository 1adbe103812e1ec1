/*
 * Drives the test selection window through its widgets and checks what reaches the list, the state
 * and the user. Each test function builds its own Fixture, whose ui answers the file dialog from a
 * script and records the messages. A typical test first writes a bank, and where needed options or
 * a student, then opens the bank through the window and compares messages, list entries and state.
 * That order matters, because the window reads those files when Open or Begin is clicked. Where a
 * taking should start, a beginTaking callback set by the test notes the call, so the checks stop
 * at the selection window.
 */
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/BankFiles.h"
#include "support/TestingData.h"
#include "testing/FileOptions.h"
#include "testing/Seltest.h"
#include "testing/Taking.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tobrin;
using tobrin::test::TestingData;
using tobrin::test::text;

namespace {

// The constructor returns with the window shown and active, which the keyboard tests need:
// QApplication::focusWidget() is null while no window of the application is active.
struct Fixture : test::AppFixture {
    std::unique_ptr<Seltest> w;

    Fixture() {
        // Set to "e" before the window exists, so that the "p" found by opensAsPractice must come
        // from the window and not from a value left in the state.
        state.testType = QStringLiteral("e");
        w = std::make_unique<Seltest>(state, ui);
        w->show();
        // A QVERIFY here would leave just the constructor and let the test go on with an unusable
        // window, so a failure ends the whole run instead.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("selection window not shown");
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get()))
            qFatal("selection window not active");
    }

    // A bank holding the named tests (none: an empty bank).
    QString bank(const QString& name, const QStringList& tests) const {
        const QString path = newBank(name);
        // The handle is local, so it is gone by the time a caller passes the returned path to
        // open().
        Database db = questionbank::open(path);
        for (const QString& t : tests)
            TestingData::test(db, t);
        return path;
    }

    // Stores row as the options of path. The row is copied because its fName is overwritten with
    // path; callers fill in the options and leave the name alone. The entry is added first and
    // then saved with its values.
    void options(const QString& path, const testing::FileOptsRow& row) const {
        Database fopt = Database::open(dirs.paths.fileOptionsDb(), DbKind::Shared);
        testing::addFileOptions(fopt, path);
        testing::FileOptsRow r = row;
        r.fName = path;
        testing::saveFileOptions(fopt, r);
    }

    // Adds a student to the results database, where Begin looks up the typed id. The name is the
    // same for all ids because the tests tell students apart by id alone.
    void student(const QString& id) const {
        Database results = Database::open(dirs.paths.resultsDb(), DbKind::Shared);
        TestingData::student(results, id, QStringLiteral("Smith"));
    }

    // The answer of the file dialog has to be queued before the click, since the click runs the
    // whole opening before it returns. Messages, list and state can be checked straight
    // afterwards.
    void open(const QString& path) {
        ui.chooseOpen(path);
        w->cmdOpen->click();
    }

    // Texts from top to bottom, so a comparison with a QStringList checks the order as well as the
    // names.
    QStringList entries() const {
        QStringList out;
        for (int i = 0; i < w->List1->count(); ++i)
            out << w->List1->item(i)->text();
        return out;
    }

    // Clicks the entry with the mouse rather than setting the current row, so the list's own click
    // handling is part of the test. The text must match in full and in case. When the entry is
    // missing, QVERIFY leaves this helper but not the calling test, which carries on with nothing
    // selected.
    void select(const QString& entry) {
        const auto found = w->List1->findItems(entry, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // visualItemRect gives viewport coordinates, so the click must go to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {},
                          w->List1->visualItemRect(found.first()).center());
    }
};

} // namespace

class TestSeltest : public QObject {
    Q_OBJECT
private slots:
    void opensAsPractice();
    void openFileAsksForTestFiles();
    void reservedNamesRefused_data();
    void reservedNamesRefused();
    void missingFileShowsFailure();
    void fileWithoutOptionsListsTestsWithEveryOptionOff();
    void randomNameEntry_data();
    void randomNameEntry();
    void fileWithoutTests();
    void fileThatIsNotABank_data();
    void fileThatIsNotABank();
    void beginChecks_data();
    void beginChecks();
    void keepsChoicesForNextTaking();
    void tabOrderBeginsBeforeQuit();
    void keyboardAloneBeginsATaking_data();
    void keyboardAloneBeginsATaking();
    void stepsAreWholeLines();
};

void TestSeltest::opensAsPractice() {
    Fixture f;
    QCOMPARE(f.w->objectName(), QStringLiteral("seltest"));
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Tobrin:  Select Test"));
    QVERIFY(f.w->windowFlags() & Qt::Tool);
    QVERIFY(!(f.w->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(f.state.testType, QStringLiteral("p"));
    QVERIFY(f.w->optTestType[0]->isChecked());

    // The mnemonics of the window's buttons.
    QCOMPARE(f.w->cmdOpen->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
    QCOMPARE(f.w->optTestType[0]->shortcut(), QKeySequence(QStringLiteral("Alt+P")));
    QCOMPARE(f.w->optTestType[1]->shortcut(), QKeySequence(QStringLiteral("Alt+A")));
    QCOMPARE(f.w->cmdBegin->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
    QCOMPARE(f.w->cmdQuit->shortcut(), QKeySequence(QStringLiteral("Alt+Q")));

    // Index 0 stands for "p" and index 1 for "e". The state follows each click at once, without
    // waiting for Begin.
    f.w->optTestType[1]->click();
    QVERIFY(f.w->optTestType[1]->isChecked());
    QCOMPARE(f.state.testType, QStringLiteral("e"));
    f.w->optTestType[0]->click();
    QCOMPARE(f.state.testType, QStringLiteral("p"));
}

void TestSeltest::openFileAsksForTestFiles() {
    Fixture f;
    // An empty path is the scripted form of a cancelled dialog.
    f.ui.chooseOpen(QString());
    // Just a marker: no such file is opened, and any assignment made after the cancel would
    // replace it.
    f.state.currentFile = QStringLiteral("/kept.tbd");
    f.w->cmdOpen->click();
    QCOMPARE(f.ui.calls.size(), 1);
    QCOMPARE(f.ui.calls[0].kind, test::ScriptedInteraction::Kind::OpenFile);
    QCOMPARE(f.ui.calls[0].text, QStringLiteral("Open File"));
    QCOMPARE(f.ui.calls[0].dir, f.dirs.paths.dataDir);
    QCOMPARE(f.ui.calls[0].filters, QStringList{QStringLiteral("TB Test files (*.tbd)")});
    // Cancelled: nothing changes.
    QCOMPARE(f.state.currentFile, QStringLiteral("/kept.tbd"));
    QVERIFY(f.ui.messages().isEmpty());
}

void TestSeltest::reservedNamesRefused_data() {
    QTest::addColumn<QString>("name");
    // The two spellings show that the reserved name is recognised whatever its case.
    QTest::newRow("upper case") << QStringLiteral("TMSHELL.TPL");
    QTest::newRow("lower case") << QStringLiteral("tmshell.tpl");
}

// A refused name must leave the window as it was, with the earlier file still open and its tests
// still listed.
void TestSeltest::reservedNamesRefused() {
    QFETCH(QString, name);
    Fixture f;
    f.open(f.bank(QStringLiteral("one.tbd"), {QStringLiteral("Quiz")}));
    // Opening a file without stored options sets the mode to "n", so an "s" that survives shows
    // that the refusal came before the options were touched.
    f.state.randomMode = QStringLiteral("s");
    // Drops what the first opening recorded, so the messages below belong to the refused file.
    f.ui.clear();

    f.open(f.dirs.file(name));
    QCOMPARE(f.ui.messages(), QStringList{text(questionbank::kReservedNameMessage)});
    QCOMPARE(f.state.currentFile, f.dirs.file(QStringLiteral("one.tbd")));
    QCOMPARE(f.state.randomMode, QStringLiteral("s"));
    QCOMPARE(f.entries(), QStringList{QStringLiteral("Quiz")});
}

void TestSeltest::missingFileShowsFailure() {
    Fixture f;
    // A file that opens without stored options brings this back to 0, so 7 is a value that such a
    // reset would visibly destroy.
    f.state.revealSeconds = 7;
    const QString missing = f.dirs.file(QStringLiteral("gone.tbd"));
    f.open(missing);
    QCOMPARE(f.ui.messages().size(), 1);
    // The wording is left open, but the message has to name the full path. The second argument
    // prints the actual message when the check fails.
    QVERIFY2(f.ui.lastMessage().contains(missing), qPrintable(f.ui.lastMessage()));
    QCOMPARE(f.state.revealSeconds, 7); // the options read so far stay
    QVERIFY(f.entries().isEmpty());
    QVERIFY(f.w->isVisible());
}

// Opens a file with its options switched on, then one with no options stored. Without the first
// step the zeros at the end would prove nothing, as a fresh state could hold them already.
void TestSeltest::fileWithoutOptionsListsTestsWithEveryOptionOff() {
    Fixture f;
    const QString first = f.bank(QStringLiteral("first.tbd"), {QStringLiteral("Only")});
    testing::FileOptsRow row;
    row.sSeconds = true;
    row.nbrSec = 20;
    row.nAttempts = true;
    row.nbrAtt = 99;
    row.sHints = true;
    row.sScore = true;
    row.ranOpt = QStringLiteral("t");
    row.selNbr = 4;
    f.options(first, row);
    f.open(first);
    // The switch and its number end up in one state value: sSeconds with nbrSec 20 gives 20, and
    // the second file, with no options, gives 0. The attempts work the same way with 99.
    QCOMPARE(f.state.revealSeconds, 20);
    QCOMPARE(f.state.revealAttempts, 99);
    // sScore is stored as true and arrives as hideScore, so a true value here means the score is
    // hidden.
    QVERIFY(f.state.showHints && f.state.hideScore);
    QCOMPARE(f.state.randomMode, QStringLiteral("t"));
    QCOMPARE(f.state.drawCount, 4);

    const QString second =
        f.bank(QStringLiteral("second.tbd"),
               {QStringLiteral("Unit 2"), QStringLiteral("Unit 1"), QStringLiteral("Final")});
    f.open(second);
    QVERIFY(f.ui.messages().isEmpty());
    QCOMPARE(f.state.currentFile, second);
    // The names are deliberately out of alphabetical order. A sorted list would read Final, Unit
    // 1, Unit 2; the window must keep the order in which the tests were added.
    QCOMPARE(f.entries(), (QStringList{"Unit 2", "Unit 1", "Final"}));
    QCOMPARE(f.state.revealSeconds, 0);
    QCOMPARE(f.state.revealAttempts, 0);
    QVERIFY(!f.state.showHints && !f.state.hideScore);
    QCOMPARE(f.state.randomMode, QStringLiteral("n"));
    QCOMPARE(f.state.drawCount, 0);
    QCOMPARE(f.state.randomTestName, QString());
}

// The entry column is what the list shows, recorded is what state.randomTestName holds. They
// differ when no usable name is stored: the list then shows the automatic entry while the recorded
// name stays empty.
void TestSeltest::randomNameEntry_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("recorded");
    const QString autoEntry = text(testing::kAutoGeneratedEntry);
    // Trailing blanks are cut from both: "Mixed Review  " is listed and recorded as "Mixed
    // Review".
    QTest::newRow("f named") << "f" << QVariant("Mixed Review  ") << "Mixed Review"
                             << "Mixed Review";
    QTest::newRow("f no name") << "f" << QVariant() << autoEntry << QString();
    // A leading blank makes the name count as absent, so " Each" is not trimmed to "Each" but
    // gives the automatic entry.
    QTest::newRow("e blank first") << "e" << QVariant(" Each") << autoEntry << QString();
    QTest::newRow("e named") << "e" << QVariant("Each Unit") << "Each Unit"
                             << "Each Unit";
}

// With mode "f" or "e" the bank's two tests are not listed; a single entry takes their place. The
// mode also decides which column supplies its name: ranFileName for "f", ranEachName for "e".
void TestSeltest::randomNameEntry() {
    QFETCH(QString, code);
    QFETCH(QVariant, name);
    QFETCH(QString, entry);
    QFETCH(QString, recorded);
    Fixture f;
    const QString path =
        f.bank(QStringLiteral("bank.tbd"), {QStringLiteral("Unit 1"), QStringLiteral("Unit 2")});
    testing::FileOptsRow row;
    row.ranOpt = code;
    row.selNbr = 3;
    (code == QLatin1String("f") ? row.ranFileName : row.ranEachName) = name;
    f.options(path, row);
    f.student(QStringLiteral("s1"));

    QStringList begun;
    f.w->beginTaking = [&](Seltest& s) { begun << s.selectedEntry() + "|" + s.typedId(); };
    f.open(path);
    QCOMPARE(f.entries(), QStringList{entry});
    QCOMPARE(f.state.randomTestName, recorded);
    QCOMPARE(f.state.randomMode, code);

    // The single entry must be clicked before Begin.
    f.w->txtID->setText(QStringLiteral("s1"));
    f.w->cmdBegin->click();
    QCOMPARE(f.ui.messages(), QStringList{text(Seltest::kNoTestSelected)});
    f.select(entry);
    f.w->cmdBegin->click();
    // One element, although Begin was clicked twice: the first click was refused and must not have
    // reached the callback.
    QCOMPARE(begun, QStringList{entry + "|s1"});
}

void TestSeltest::fileWithoutTests() {
    Fixture f;
    // Fills the list first, so that an empty list at the end shows that the second file cleared
    // it.
    f.open(f.bank(QStringLiteral("full.tbd"), {QStringLiteral("Quiz")}));
    QCOMPARE(f.entries(), QStringList{QStringLiteral("Quiz")});
    f.open(f.bank(QStringLiteral("empty.tbd"), {}));
    QCOMPARE(f.ui.messages(), QStringList{text(Seltest::kNoTests)});
    QVERIFY(f.entries().isEmpty());
}

// The list says why it is empty in the user's words: no tests, or not a
// question bank at all. A file that is damaged keeps the engine's account.
void TestSeltest::fileThatIsNotABank_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // the whole message, or a part of it
    QTest::addColumn<bool>("whole");
    // The placeholder takes the bare file name, whereas the missing file's message carries the
    // whole path.
    const QString notABank =
        QStringLiteral("\"%1\" is not a question-bank file, so it has no tests to take.");
    QTest::newRow("a text file") << "text"
                                 << "notes.tbd" << notABank.arg("notes.tbd") << true;
    // SQLite accepts a file of zero bytes as an empty database, so this case opens without an
    // error and has to be told apart by what it lacks.
    QTest::newRow("an empty file") << "empty"
                                   << "new.tbd" << notABank.arg("new.tbd") << true;
    QTest::newRow("another program's database") << "foreign"
                                                << "shop.tbd" << notABank.arg("shop.tbd") << true;
    QTest::newRow("a bank without tests") << "bank"
                                          << "empty.tbd" << text(Seltest::kNoTests) << true;
    // Only a part is compared, since the rest of the message is the database engine's own text.
    QTest::newRow("a damaged bank") << "damaged"
                                    << "broken.tbd"
                                    << "damaged" << false;
}

// Builds the file that kind asks for, then opens it after a good bank, so the list has an entry to
// lose.
void TestSeltest::fileThatIsNotABank() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, whole);
    Fixture f;
    f.open(f.bank(QStringLiteral("full.tbd"), {QStringLiteral("Quiz")}));
    const QString path = f.dirs.file(name);
    if (kind == QLatin1String("bank")) {
        f.bank(name, {});
    } else if (kind == QLatin1String("damaged")) {
        test::bankfiles::filledBank(f.dirs, name);
        {
            // The inner scope destroys the handle before damagePage changes the file underneath
            // it.
            Database db = questionbank::open(path);
            TestingData::test(db, QStringLiteral("Quiz"));
        }
        QVERIFY(test::bankfiles::damagePage(path));
    } else if (kind == QLatin1String("foreign")) {
        {
            // The handle and the query must be gone before removeDatabase is called, or Qt warns
            // that the connection is still in use. That is why this block has a scope of its own.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "shop");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            // A QSqlQuery built with a statement runs it at once, and isActive() then tells
            // whether it succeeded.
            QVERIFY(QSqlQuery("CREATE TABLE Item (Name TEXT, Price REAL)", other).isActive());
            other.close();
        }
        QSqlDatabase::removeDatabase("shop");
    } else {
        // The "empty" kind comes here too: opening for writing creates the file, and nothing is
        // written to it. The QFile closes at the end of this branch, so the text is on disk before
        // the window reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write("Unit 1: rivers and mountains\n");
    }
    f.open(path);
    QCOMPARE(f.ui.messages().size(), 1);
    if (whole)
        QCOMPARE(f.ui.lastMessage(), message);
    else
        QVERIFY2(f.ui.lastMessage().contains(message), qPrintable(f.ui.lastMessage()));
    QVERIFY(f.entries().isEmpty());
    // Unlike a reserved name, a file that is not a bank still becomes the current file.
    QCOMPARE(f.state.currentFile, path);
}

// Begin, or Enter in the identification box, which does the same.
void TestSeltest::beginChecks_data() {
    QTest::addColumn<QString>("how"); // "Begin", or the key pressed in the I.D. box
    QTest::addColumn<bool>("selectTest");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("begins");
    QTest::newRow("no test") << "Begin" << false << "AB12"
                             << QStringList{text(Seltest::kNoTestSelected)} << false;
    // With both missing, just the test is asked for: the checks run in order and stop at the first
    // failure.
    QTest::newRow("no test nor id")
        << "Begin" << false << "" << QStringList{text(Seltest::kNoTestSelected)} << false;
    QTest::newRow("empty id") << "Begin" << true << "" << QStringList{text(Seltest::kNoStudentId)}
                              << false;
    // An id of blanks counts as no id, so the answer is the request for one and not "student not
    // found".
    QTest::newRow("blank id") << "Begin" << true << "   "
                              << QStringList{text(Seltest::kNoStudentId)} << false;
    // The message ends with the id as it was typed.
    QTest::newRow("unknown") << "Begin" << true << "zz9"
                             << QStringList{text(testing::kStudentNotFound) + "zz9"} << false;
    QTest::newRow("as stored") << "Begin" << true << "ab12" << QStringList{} << true;
    // The stored id is "ab12". The lookup ignores case, but the typed form is kept, so the
    // callback is expected to record "Exam|AB12".
    QTest::newRow("other case") << "Begin" << true << "AB12" << QStringList{} << true;
    QTest::newRow("Return in the I.D. box") << "Return" << true << "ab12" << QStringList{} << true;
    QTest::newRow("Enter of the keypad") << "Enter" << true << "ab12" << QStringList{} << true;
    QTest::newRow("Return, no test")
        << "Return" << false << "ab12" << QStringList{text(Seltest::kNoTestSelected)} << false;
    QTest::newRow("Return, unknown")
        << "Return" << true << "zz9" << QStringList{text(testing::kStudentNotFound) + "zz9"}
        << false;
}

void TestSeltest::beginChecks() {
    QFETCH(QString, how);
    QFETCH(bool, selectTest);
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    QFETCH(bool, begins);
    Fixture f;
    f.student(QStringLiteral("ab12"));
    f.open(f.bank(QStringLiteral("bank.tbd"), {QStringLiteral("Quiz"), QStringLiteral("Exam")}));
    QStringList begun;
    f.w->beginTaking = [&](Seltest& s) { begun << s.selectedEntry() + "|" + s.typedId(); };

    if (selectTest)
        f.select(QStringLiteral("Exam"));
    QTest::keyClicks(f.w->txtID, id);
    if (how == QLatin1String("Begin"))
        f.w->cmdBegin->click();
    else
        QTest::keyClick(f.w->txtID, how == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return);
    QCOMPARE(f.ui.messages(), messages);
    QCOMPARE(begun, begins ? QStringList{"Exam|" + id} : QStringList{});
    // The window stays open after a refusal and also after a successful Begin.
    QVERIFY(f.w->isVisible());
}

// Begin must not clear the entry, the id or the type. If it did, the second click would be refused
// and the count would stop at 1.
void TestSeltest::keepsChoicesForNextTaking() {
    Fixture f;
    f.student(QStringLiteral("ab12"));
    f.open(f.bank(QStringLiteral("bank.tbd"), {QStringLiteral("Quiz"), QStringLiteral("Exam")}));
    f.select(QStringLiteral("Quiz"));
    f.w->txtID->setText(QStringLiteral("ab12"));
    f.w->optTestType[1]->click();
    int begun = 0;
    f.w->beginTaking = [&](Seltest&) { ++begun; };
    f.w->cmdBegin->click();
    f.w->cmdBegin->click();
    QCOMPARE(begun, 2);
    QCOMPARE(f.w->selectedEntry(), QStringLiteral("Quiz"));
    QCOMPARE(f.w->typedId(), QStringLiteral("ab12"));
    QCOMPARE(f.state.testType, QStringLiteral("e"));

    // Escape closes the window as Quit does.
    QTest::keyClick(f.w.get(), Qt::Key_Escape);
    QVERIFY(!f.w->isVisible());
}

// Tab follows the steps: file, test, I.D., type of test, Begin, then Quit.
void TestSeltest::tabOrderBeginsBeforeQuit() {
    Fixture f;
    f.w->cmdOpen->setFocus(Qt::TabFocusReason);
    QStringList stops{f.w->cmdOpen->objectName()};
    // Ten presses are more than the stops expected, so the loop ends even if the focus never comes
    // back to cmdOpen.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == f.w->cmdOpen)
            break;
        stops << QApplication::focusWidget()->objectName();
    }
    // One radio button appears because Tab enters a group at its checked button, here the practice
    // type that the window starts with. The other is reached with the arrow keys.
    QCOMPARE(stops,
             (QStringList{"cmdOpen", "List1", "txtID", "optTestType(0)", "cmdBegin", "cmdQuit"}));
}

// A student without a mouse: Tab into the list chooses the test shown
// there, the arrows move the choice, and Enter in the I.D. box begins.
void TestSeltest::keyboardAloneBeginsATaking_data() {
    QTest::addColumn<QStringList>("tests");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("chosen"); // row of the list that is taken
    QTest::newRow("the only test") << QStringList{"Quiz"} << 0 << 0;
    // Down on the last row has nowhere to go, so the choice stays at row 0.
    QTest::newRow("the only test, arrow pressed") << QStringList{"Quiz"} << 1 << 0;
    QTest::newRow("the first of two") << QStringList{"Quiz", "Exam"} << 0 << 0;
    QTest::newRow("the second of two") << QStringList{"Quiz", "Exam"} << 1 << 1;
}

void TestSeltest::keyboardAloneBeginsATaking() {
    QFETCH(QStringList, tests);
    QFETCH(int, downs);
    QFETCH(int, chosen);
    Fixture f;
    f.student(QStringLiteral("ab12"));
    f.open(f.bank(QStringLiteral("bank.tbd"), tests));
    // Stays empty if no taking starts, so the final comparison also fails when a key went to the
    // wrong widget.
    QString begunWith;
    f.w->beginTaking = [&](Seltest& sel) { begunWith = sel.selectedEntry(); };

    f.w->cmdOpen->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.w->List1);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(f.w->List1, Qt::Key_Down);
    // Leaves the list for the I.D. box. The keys that follow go to whichever widget has the focus,
    // as they would for a user.
    QTest::keyClick(f.w->List1, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(begunWith, f.entries().at(chosen));
}

// The numbered steps are five whole lines: none is wrapped, none left alone
// at the end of another.
void TestSeltest::stepsAreWholeLines() {
    Fixture f;
    QCOMPARE(f.w->Label2->text().split(u'\n'),
             (QStringList{"1)  Open a File", "2)  Select a Test", "3)  Enter I.D.",
                          "4)  Sel Type Test", "5)  Begin"}));
    QVERIFY(!f.w->Label2->wordWrap());
    // Without word wrap the size hint is as wide as the longest line, so a label at least that
    // wide cuts none of them off.
    QVERIFY(f.w->Label2->width() >= f.w->Label2->sizeHint().width());
}

QTEST_MAIN(TestSeltest)
#include "tst_seltest.moc"
