/*
 * Tests the window that prints a test, mostly by opening it from the main window and clicking its
 * controls. The fixture writes preferences and a small question bank to disk, then opens the bank
 * in the editor. Dialogs are scripted: a test queues the answers in f.ui before the click that
 * asks for them, then checks the messages shown and that no answer is left over. Paper output goes
 * to fake page surfaces, while text and PDF output is read back from real files. Several tests
 * also check that the sort order, the record position and the program's own files are as they
 * were.
 */
#include "authoring/FrmEdit.h"
#include "authoring/Frmopts.h"
#include "authoring/Mditb.h"
#include "authoring/SortOrders.h"
#include "data/PrefsRecord.h"
#include "exams/FrmTestMgt.h"
#include "exams/Prtform.h"
#include "exams/TestTextFile.h"
#include "support/AppFixture.h"
#include "support/PageSurfaceFake.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::text;

namespace {

// The message shown for a cancelled run is two constants joined; both cancelled-dialog rows expect
// this same text.
QString cancelledText() {
    return text(printrun::kCancelled) + text(printrun::kRunSuffix);
}

// The main window with a question bank open in the editor: three questions
// (multiple choice, true/false, short answer) whose scramble keys give the
// orders 3 1 2 (R1) and 2 3 1 (R2).
struct Fixture : test::AppFixture {
    // As a member of the derived struct it is destroyed before the base's state and ui, which the
    // window is built with.
    std::unique_ptr<Mditb> w;
    // Path of the bank file; some tests also open it directly, beside the editor.
    QString bank;

    // The order matters: the preferences and the bank must be on disk before the window opens the
    // bank and a test opens the print window.
    Fixture() {
        // No true/false instructions are set, so the print window is expected to show an empty
        // field for them.
        PrefsRecord prefs;
        prefs.instructorName = QStringLiteral("Dr. Lee");
        prefs.mcInstructions = QStringLiteral("Circle one");
        prefs.saInstructions = QStringLiteral("Write clearly");
        prefs.save(dirs.paths.prefsRecord());

        bank = newBank();
        Database db = questionbank::open(bank);
        db.write([&] {
            // The values go in the order of the column list: DBQ, Question, A, B, Correct,
            // RefCode, SpaceAns, ReqComp, R1, R2. A default QVariant stores NULL.
            const auto add = [&](const QVariantList& values) {
                db.exec(
                    QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, RefCode, "
                                   "SpaceAns, ReqComp, R1, R2) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                    values);
            };
            // R1 is 20, 30, 10 for questions 1, 2, 3, so ascending R1 gives 3 1 2. R2 is 30, 10,
            // 20, which gives 2 3 1.
            add({1, "Capital of France?", "Rome", "Paris", "B", "Geo 1", QVariant(), QVariant(), 20,
                 30});
            add({2, "The sun is a star.", "True", "False", "A", QVariant(), QVariant(), QVariant(),
                 30, 10});
            // The only row without choices. Its text has a line break, and its "[light]" is what
            // the answer key test looks for.
            add({3, "Explain\r\nphotosynthesis.", QVariant(), QVariant(), "s", "Ch 4", 1.5,
                 "[light]", 10, 20});
            // The rows are inserted with their DBQ given, so the bank's last number is set by hand
            // to the highest one used.
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 3"));
        });

        w = std::make_unique<Mditb>(state, ui);
        w->show();
        QApplication::setActiveWindow(w.get());
        // A window that doesn't become active is only logged, and the test goes on.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active");
        // The file choice must be queued first, since openCommand() asks for it.
        ui.chooseOpen(bank);
        w->openCommand();
    }

    FrmEdit* ed() const { return w->editor(); }

    // Gives null when the window could not open, which the failing preferences test relies on.
    Prtform* openPrintTest() {
        w->printEntry();
        return w->printTest();
    }

    // The option is an index into kSortOptions and must lie within it.
    void sortBy(int option) {
        // applyOrder() takes no argument, so the clause and its description have to be in the
        // state before the call.
        state.sortClause = QLatin1String(kSortOptions[static_cast<size_t>(option)].clause);
        state.sortDescription =
            QLatin1String(kSortOptions[static_cast<size_t>(option)].description);
        w->applyOrder();
    }
};

// The letter Alt takes to each control of the print window, and to the
// titles of the menus it shows in the main window's menu bar.
QMultiMap<QChar, QString> mnemonics(Prtform* p) {
    // A multimap keeps every owner of a letter, so a letter used twice shows up as two entries
    // instead of one replacing the other.
    QMultiMap<QChar, QString> out;
    const auto add = [&](const QString& caption, const QString& owner) {
        // Finds the first "&" followed by another character: "Print  &Test" gives T. A caption
        // with no match gives -1 and adds nothing.
        const auto at = caption.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        if (at >= 0)
            out.insert(caption.at(at + 1).toUpper(), owner);
    };
    for (QWidget* w : p->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show when the window does, so the result
        // doesn't depend on the window being on screen.
        if (!w->isVisibleTo(p))
            continue;
        // A label's letter is filed under its buddy, because that is the control Alt moves to.
        // Labels without a buddy are left out.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b->text(), w->objectName());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            add(l->text(), l->buddy()->objectName());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g->title(), w->objectName());
    }
    // Menu titles go into the same map as the controls, so a clash between a menu and a button is
    // found too.
    for (QMenu* m : p->menus())
        add(m->title(), m->objectName());
    return out;
}

} // namespace

// Each test body makes its own fixture, so nothing carries over and the tests may run in any
// order. A slot ending in _data supplies the rows for the slot of the same name, which runs once
// for each row.
class TestPrtform : public QObject {
    Q_OBJECT
private slots:
    void withoutFileNoWindowStays();
    void openingFillsTheWindow();
    void failingPreferencesCloseTheWindow();
    void preferencesAreReadAgain();
    void interlocks_data();
    void interlocks();
    void threeSetsThenOrderAsBefore();
    void answerKeyAfterEachSet();
    void cancelledDialogsPrintNothing_data();
    void cancelledDialogsPrintNothing();
    void textFileAsTheCommandLineWritesIt();
    void textFileNameIsChecked_data();
    void textFileNameIsChecked();
    void pdfPrinterGetsThePdf();
    void testManagementOpensBesideIt();
    void mnemonicsAreTheirOwn_data();
    void mnemonicsAreTheirOwn();
    void pdfAndPreviewPerSet();
};

void TestPrtform::withoutFileNoWindowStays() {
    // The plain AppFixture is used because the other fixture would open a bank.
    test::AppFixture f;
    Mditb w(f.state, f.ui);
    w.printEntry();
    QCOMPARE(f.ui.messages(), QStringList{text(printrun::kPleaseOpenFile)});
    QVERIFY(!w.printTest());
    QVERIFY(w.findChildren<Prtform*>().isEmpty());

    // The same refusal without the main window's print entry: openWindow() itself reports false,
    // shows the message and leaves the window mode untouched.
    Prtform form(f.state, f.ui, w);
    QVERIFY(!form.openWindow());
    QCOMPARE(f.ui.lastMessage(), text(printrun::kPleaseOpenFile));
    QVERIFY(f.state.windowMode.isEmpty());
}

void TestPrtform::openingFillsTheWindow() {
    Fixture f;
    // Sorting comes before opening, so the sort label has a description to show when the window
    // fills.
    f.sortBy(0);
    Prtform* p = f.openPrintTest();
    QVERIFY(p);
    QVERIFY(f.ui.messages().isEmpty());
    QCOMPARE(p->windowTitle(), QStringLiteral("Print ") + f.bank);
    QCOMPARE(f.state.windowMode, QStringLiteral("print"));
    QCOMPARE(p->txtTestTitle->text(), QStringLiteral("All Questions"));
    QCOMPARE(p->txtTestDate->text(), printrun::printedDate(QDate::currentDate()));
    QCOMPARE(p->txtInstructor->text(), QStringLiteral("Dr. Lee"));
    QCOMPARE(p->txtmcsi->text(), QStringLiteral("Circle one"));
    // Empty because the fixture saved no true/false instructions.
    QCOMPARE(p->txttfsi->text(), QString());
    QCOMPARE(p->txtsesi->text(), QStringLiteral("Write clearly"));
    // Of the seven options only Pictures starts checked.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(p->chkPrintOpt[i]->isChecked(), i == Prtform::Pictures);
    QVERIFY(p->optNbrQ[0]->isChecked());
    QVERIFY(p->optSets[0]->isChecked());
    QCOMPARE(p->lblsort->text(), QStringLiteral("Sorted by Date Added "));
    QCOMPARE(p->optSets[0]->text(), QStringLiteral("&1:  (Current sort order)"));
    QCOMPARE(p->cmdPrint->text(), QStringLiteral("Print  &Test"));

    // Its menus stand in the main window's menu bar; no close box of its own.
    QList<QAction*> menus;
    // The whole list of menu bar actions is compared, so a leftover menu of the main window or a
    // different order would fail.
    for (QMenu* m : p->menus())
        menus << m->menuAction();
    QCOMPARE(f.w->menuBar()->actions(), menus);
    // The cast gives null if the print window is not inside an MDI subwindow, and the check then
    // fails before the flags are read.
    auto* sub = qobject_cast<QMdiSubWindow*>(p->parentWidget());
    QVERIFY(sub && !(sub->windowFlags() & Qt::WindowCloseButtonHint));

    // Every control has an accessible name.
    for (QWidget* c : p->findChildren<QWidget*>()) {
        // Only line edits and buttons are looked at; labels and frames need no name here.
        if (qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractButton*>(c))
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
    }

    // The print entry again brings the same window forward.
    f.w->printEntry();
    // The second call must not have made another window.
    QCOMPARE(f.w->findChildren<Prtform*>().size(), 1);

    // Escape closes it; the window mode goes back to "edit".
    QTest::keyClick(p->txtTestTitle, Qt::Key_Escape);
    // Closing may finish only when events are processed, so the check is repeated until it holds
    // or times out.
    QTRY_VERIFY(!f.w->printTest());
    QCOMPARE(f.state.windowMode, QStringLiteral("edit"));
}

void TestPrtform::failingPreferencesCloseTheWindow() {
    Fixture f;
    // The file has to go first, as a folder can't be made under a name already in use.
    QFile::remove(f.dirs.paths.prefsRecord());
    QVERIFY(QDir().mkdir(f.dirs.paths.prefsRecord())); // a folder cannot be read as a record
    QVERIFY(!f.openPrintTest());
    QCOMPARE(f.ui.messages().size(), 1);
    // The message ends in "loadprt", which is 7 characters, so the size check below makes sure an
    // error text stands before it.
    QVERIFY(f.ui.lastMessage().endsWith(QStringLiteral("loadprt")));
    QVERIFY(f.ui.lastMessage().size() > 7);
    // The mode is back at "edit", not left at "print" by the failed opening.
    QCOMPARE(f.state.windowMode, QStringLiteral("edit"));
}

void TestPrtform::preferencesAreReadAgain() {
    Fixture f;
    Prtform* p = f.openPrintTest();
    // Two typed values with different fates: the title is no preference and must survive, while
    // the instructor is replaced by the saved one.
    p->txtTestTitle->setText(QStringLiteral("Unit 1"));
    p->txtInstructor->setText(QStringLiteral("typed"));
    p->mnuPreferences->trigger();
    auto* prefs = p->findChild<Frmopts*>();
    // The trigger returns while the preferences are still open, so the test can fill them in
    // although the window is modal.
    QVERIFY(prefs && prefs->isModal());
    prefs->txtInst->setText(QStringLiteral("Dr. Moss"));
    prefs->txttfsi->setText(QStringLiteral("T or F"));
    // Update has to reach both the saved record and the open print window, whose fields are
    // compared right after the click.
    prefs->cmdUpdate->click();
    QCOMPARE(p->txtInstructor->text(), QStringLiteral("Dr. Moss"));
    QCOMPARE(p->txttfsi->text(), QStringLiteral("T or F"));
    QCOMPARE(p->txtTestTitle->text(), QStringLiteral("Unit 1"));
}

void TestPrtform::interlocks_data() {
    // Buttons are given by object name and clicked in the order listed; the last two columns hold
    // the state after the final click.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("unchecked");
    const QString sets = text(printrun::kSetsNeedFullTest);
    const QString space = text(printrun::kOmitSpaceNeedsNoAnswers);
    // Choosing a number and then set 2 shows the message, keeps set 2 and puts the choice back to
    // the full test.
    QTest::newRow("set 2 after a number")
        << QStringList{"optNbrQ(1)", "optSets(1)"} << sets
        << QStringList{"optNbrQ(0)", "optSets(1)"} << QStringList{"optNbrQ(1)"};
    QTest::newRow("set 3 after a number")
        << QStringList{"optNbrQ(1)", "optSets(2)"} << sets
        << QStringList{"optNbrQ(0)", "optSets(2)"} << QStringList{"optNbrQ(1)"};
    // The other way round the set still wins: the number is refused and set 3 stays chosen. The
    // order of the clicks doesn't change the outcome.
    QTest::newRow("a number after set 3")
        << QStringList{"optSets(2)", "optNbrQ(1)"} << sets
        << QStringList{"optNbrQ(0)", "optSets(2)"} << QStringList{"optNbrQ(1)"};
    // With set 1 a number of questions is allowed, so no message is expected.
    QTest::newRow("a number with set 1")
        << QStringList{"optNbrQ(1)"} << QString() << QStringList{"optNbrQ(1)", "optSets(0)"}
        << QStringList{"optNbrQ(0)"};
    QTest::newRow("omit space after answers")
        << QStringList{"chkPrintOpt(0)", "chkPrintOpt(5)"} << space << QStringList{"chkPrintOpt(0)"}
        << QStringList{"chkPrintOpt(5)"};
    // Together with the row before it, this shows that printed answers win over omitted space
    // whichever is clicked first.
    QTest::newRow("answers after omit space")
        << QStringList{"chkPrintOpt(5)", "chkPrintOpt(0)"} << space << QStringList{"chkPrintOpt(0)"}
        << QStringList{"chkPrintOpt(5)"};
    QTest::newRow("omit space alone")
        << QStringList{"chkPrintOpt(5)"} << QString() << QStringList{"chkPrintOpt(5)"}
        << QStringList{"chkPrintOpt(0)"};
}

void TestPrtform::interlocks() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, message);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, unchecked);
    Fixture f;
    Prtform* p = f.openPrintTest();
    // The names must be object names of buttons in the window, since the result of findChild is
    // used at once.
    for (const QString& name : clicks)
        p->findChild<QAbstractButton*>(name)->click();
    // Comparing the whole list also catches a message shown twice, which could happen if putting
    // one button back set off the check again.
    QCOMPARE(f.ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    for (const QString& name : checked)
        QVERIFY2(p->findChild<QAbstractButton*>(name)->isChecked(), qPrintable(name));
    for (const QString& name : unchecked)
        QVERIFY2(!p->findChild<QAbstractButton*>(name)->isChecked(), qPrintable(name));
}

// Three sets: three documents, each from page 1 and question 1, the second in
// the order of R1 and the third of R2; afterwards the editor's order and the
// sort labels are as before.
void TestPrtform::threeSetsThenOrderAsBefore() {
    Fixture f;
    f.sortBy(0); // by correct answer: 2 (A), 1 (B), 3 (s)
    const QList<qint64> before = f.ed()->questionSet().identifiers();
    QCOMPARE(before, (QList<qint64>{2, 1, 3}));
    // The editor is moved off the first question so that the position check at the end can tell
    // that the run went back to it.
    f.ed()->questionSet().moveLast();
    Prtform* p = f.openPrintTest();
    FakePrintDocuments docs;
    // The fake must be in place before Print is clicked, so the pages are recorded instead of
    // going to a printer.
    p->setPaperDocuments(&docs);
    // The third button means three sets, not set 3 alone; the documents expected below are 1, 2
    // and 3.
    p->optSets[2]->click();
    // The answers are queued in the order the run asks for them: print dialog first, then font.
    f.ui.choosePrint({});
    f.ui.chooseFont({QStringLiteral("Arial"), 11});
    p->cmdPrint->click();

    // Nothing pending means both dialogs were really asked.
    QCOMPARE(f.ui.pending(), 0);
    QCOMPARE(f.ui.messages(), QStringList());
    QCOMPARE(docs.sets, (QList<int>{1, 2, 3}));
    const QList<QStringList> orders = {{"The", "Capital", "Explain"},  // 2 1 3
                                       {"Explain", "Capital", "The"},  // R1: 3 1 2
                                       {"The", "Explain", "Capital"}}; // R2: 2 3 1
    for (int s = 0; s < 3; ++s) {
        const FakePageSurface& page = *docs.surfaces[static_cast<size_t>(s)];
        QCOMPARE(page.pagesPerDocument, QList<int>{1});
        QVERIFY(page.texts().contains(QStringLiteral("Page 1")));
        QStringList firstWords;
        // Each question's number is found in the page's texts and the first word of its text read
        // a fixed distance after it, which gives the printed order.
        const QStringList texts = page.texts();
        for (const QString& n : {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.")})
            firstWords << texts.at(texts.indexOf(n) + 3); // after the two blanks
        QCOMPARE(firstWords, orders[s]);
        QCOMPARE(page.items.first().font.name, QStringLiteral("Arial"));
        QCOMPARE(page.items.first().font.size, 11.0);
    }
    // The sets were printed in scrambled orders, so the editor must be back on the sort order it
    // had before.
    QCOMPARE(f.ed()->questionSet().identifiers(), before);
    QCOMPARE(f.ed()->questionSet().position(), 0);
    QCOMPARE(f.state.sortClause, QLatin1String(kSortOptions[0].clause));
    QCOMPARE(f.w->lblsort->text(), QLatin1String(kSortOptions[0].description));
    // Both sort labels, the main window's and the print window's, must show the description again.
    QCOMPARE(p->lblsort->text(), QLatin1String(kSortOptions[0].description));
}

// "Print Answer &Key": each set ends with a page of its own numbers and
// letters, in the set's order.
void TestPrtform::answerKeyAfterEachSet() {
    Fixture f;
    // The fixture's rows have no QType, so the types are set here before the window opens. The key
    // is expected to show the true/false answer stored as "A" as "T", and the short answer as "-"
    // with its "[light]".
    questionbank::open(f.bank).exec(
        "UPDATE Question SET QType = CASE DBQ WHEN 1 THEN 'mc' WHEN 2 THEN 'tf' ELSE 'sa' END");
    Prtform* p = f.openPrintTest();
    QCOMPARE(p->chkAnswerKey->text(), QStringLiteral("Print Answer &Key"));
    FakePrintDocuments docs;
    p->setPaperDocuments(&docs);
    p->chkAnswerKey->click();
    // The second button asks for two sets, so two documents are looked at below.
    p->optSets[1]->click();
    f.ui.choosePrint({});
    f.ui.chooseFont({QStringLiteral("Arial"), 11});
    p->cmdPrint->click();
    QCOMPARE(f.ui.messages(), QStringList());
    // Set 1 in the editor's order (1, 2, 3), set 2 by R1 (3, 1, 2).
    const QStringList keys[] = {{"1.", "B", "2.", "T", "3.", "-", "[light]"},
                                {"1.", "-", "[light]", "2.", "B", "3.", "T"}};
    for (int s = 0; s < 2; ++s) {
        const FakePageSurface& page = *docs.surfaces[static_cast<size_t>(s)];
        // One page of questions and one page of key for each set.
        QCOMPARE(page.pagesPerDocument, QList<int>{2});
        QStringList key = page.texts(1, 2);
        // Each set's key carries its own set number, and its page number runs on from the
        // questions.
        QCOMPARE(key.mid(0, 3), (QStringList{QStringLiteral("All Questions - Set %1").arg(s + 1),
                                             "Page 2", "Answer Key"}));
        // Blanks used as spacing are dropped, so only the numbers and answers are compared.
        key.removeAll(QStringLiteral(" "));
        QCOMPARE(key.mid(3), keys[s]);
    }
}

void TestPrtform::cancelledDialogsPrintNothing_data() {
    // False cancels at the print dialog; true accepts that one and cancels at the font dialog
    // after it.
    QTest::addColumn<bool>("printChosen");
    QTest::newRow("print dialog") << false;
    QTest::newRow("font dialog") << true;
}

void TestPrtform::cancelledDialogsPrintNothing() {
    QFETCH(bool, printChosen);
    Fixture f;
    Prtform* p = f.openPrintTest();
    FakePrintDocuments docs;
    p->setPaperDocuments(&docs);
    if (printChosen)
        f.ui.choosePrint({}).cancelFont();
    else
        f.ui.cancelPrint();
    p->cmdPrint->click();
    // Both rows expect the same single message, whichever dialog was cancelled.
    QCOMPARE(f.ui.messages(), QStringList{cancelledText()});
    // No document may even have been started when the run is cancelled.
    QVERIFY(docs.surfaces.empty());
    QCOMPARE(f.ui.pending(), 0);
}

// Printing to a file writes the test text file in the application directory;
// tobrin-cli print writes the same bytes for the same options.
void TestPrtform::textFileAsTheCommandLineWritesIt() {
    Fixture f;
    Prtform* p = f.openPrintTest();
    // These settings have to match the options given to the command line below: answers,
    // reference, instructions and a count of 2.
    p->chkPrintOpt[Prtform::Answers]->click();
    p->chkPrintOpt[Prtform::Reference]->click();
    p->chkPrintOpt[Prtform::Instructions]->click();
    p->optNbrQ[1]->click();
    p->txtNbrQ->setText(QStringLiteral("2"));
    // Printing to a file with the pdf flag left alone is the case where the window asks for a name
    // and writes text.
    UserInteraction::PrintChoice toFile;
    toFile.printToFile = true;

    // A name that leaves the application directory is refused.
    f.ui.choosePrint(toFile).type(QStringLiteral("../unit1.txt"));
    p->cmdPrint->click();
    QCOMPARE(f.ui.messages(), QStringList{text(testtext::kNotPlainName).arg("../unit1.txt")});
    QVERIFY(!QFile::exists(f.dirs.file(QStringLiteral("unit1.txt"))));

    // The first run's calls are cleared so that the messages and the call positions below belong
    // to the second run alone.
    f.ui.calls.clear();
    f.ed()->questionSet().moveLast();
    f.ui.choosePrint(toFile).type(QStringLiteral("unit1.txt"));
    p->cmdPrint->click();
    const QString path = f.dirs.paths.dataDir + QStringLiteral("/unit1.txt");
    QCOMPARE(f.ui.messages(), QStringList{text(testtext::kFileCreated) + path});
    // Call 0 is the print dialog, so call 1 is the question for the file name.
    QCOMPARE(f.ui.calls.at(1).text, text(testtext::kNamePrompt));
    QCOMPARE(f.ed()->questionSet().position(), 0);
    QFile window(path);
    QVERIFY(window.open(QIODevice::ReadOnly));
    const QByteArray bytes = window.readAll();
    QVERIFY(bytes.startsWith("All Questions\n\nDate: " + p->txtTestDate->text().toUtf8()));
    QVERIFY(bytes.contains("Special Instructions\n\nMultiple Choice:  Circle one\n"));
    // With a count of 2 the file ends after question 2, and question 3 is left out. Its stored
    // answer "A" is printed with the choice's text, "(A) True".
    QVERIFY(bytes.endsWith("2.  The sun is a star.\n\n     A.  True\n     B.  False\n\n"
                           "       Correct Answer:\n(A) True\n\n"));

    const QString cliOut = f.dirs.file(QStringLiteral("cli.txt"));
    QProcess cli;
    // The window's own date is passed on, so the two files can't differ just because midnight fell
    // between the runs.
    cli.start(QStringLiteral(TOBRIN_CLI),
              {QStringLiteral("print"), f.bank, QStringLiteral("--data-dir"), f.dirs.paths.dataDir,
               QStringLiteral("--answers"), QStringLiteral("--reference"),
               QStringLiteral("--instructions"), QStringLiteral("--count"), QStringLiteral("2"),
               QStringLiteral("--date"), p->txtTestDate->text(), QStringLiteral("--text"), cliOut});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QFile fromCli(cliOut);
    QVERIFY(fromCli.open(QIODevice::ReadOnly));
    // The window's file and the command line's must agree byte for byte, line ends included.
    QCOMPARE(fromCli.readAll(), bytes);

    // The command line's own errors: an unknown test, a foreign file, an unwritable path,
    // one of the program's own files as the output.
    QFile results(f.dirs.paths.resultsDb());
    // The results file is read before the failing runs because the last of them names it as the
    // output.
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QByteArray resultsBefore = results.readAll();
    results.close();
    const QList<QStringList> wrong = {
        {"print", f.bank, "--test", "No Such Test", "--text", cliOut},
        {"print", f.dirs.paths.prefsRecord(), "--text", cliOut},
        {"print", f.bank, "--pdf", "/proc/none/out.pdf"},
        {"print", f.bank, "--data-dir", f.dirs.paths.dataDir, "--text", f.dirs.paths.resultsDb()}};
    for (const QStringList& args : wrong) {
        // One process object serves all the runs, which works because each run is waited for
        // before the next start.
        cli.start(QStringLiteral(TOBRIN_CLI), args);
        QVERIFY(cli.waitForFinished(60000));
        // Each wrong call must end with exit code 1 and say something on standard error.
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(!cli.readAllStandardError().trimmed().isEmpty());
    }
    QVERIFY(results.open(QIODevice::ReadOnly));
    // The refused output must have left the results file unchanged.
    QCOMPARE(results.readAll(), resultsBefore);
}

// The name typed for the text file: the program's own files are refused, an
// existing text file is replaced only after Yes; the others stay as they were.
void TestPrtform::textFileNameIsChecked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // to the question about replacing; -1: not asked
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("written");   // notes.txt holds the test afterwards
    QTest::addColumn<bool>("byCommand"); // "Save as Text File..." instead of the print dialog
    // The answers are kept as integers so that -1 can stand for a question that must not come up.
    const int yes = static_cast<int>(UserInteraction::Answer::Yes);
    const int no = static_cast<int>(UserInteraction::Answer::No);
    const QString notText = text(testtext::kNotTextName) + text(testtext::kTypeAnother);
    const QString own = text(testtext::kOwnFile) + text(testtext::kTypeAnother);
    // This name and the next are refused for not being text file names, without a question about
    // replacing.
    QTest::newRow("results database") << "tbstudnt.sdb" << -1 << notText << false << false;
    QTest::newRow("preferences") << "tbopt.dat" << -1 << notText << false << false;
    // Typed without an ending, yet refused as the program's own file, because the name stands for
    // personal-words.txt.
    QTest::newRow("word list") << "personal-words" << -1 << own << false << false;
    QTest::newRow("word list, by command") << "personal-words.txt" << -1 << own << false << true;
    QTest::newRow("existing, No") << "notes.txt" << no << QString() << false << false;
    // "notes" likewise stands for notes.txt, which exists, so the question about replacing has to
    // come.
    QTest::newRow("existing, Yes") << "notes" << yes << QString() << true << false;
    QTest::newRow("existing, Yes, by command") << "notes" << yes << QString() << true << true;
}

void TestPrtform::textFileNameIsChecked() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(bool, written);
    QFETCH(bool, byCommand);
    Fixture f;
    const QString notes = f.dirs.paths.dataDir + QStringLiteral("/notes.txt");
    const QString words = f.dirs.paths.dataDir + QStringLiteral("/personal-words.txt");
    // Both text files are made beforehand, so each of these names meets an existing file with
    // known content.
    for (const QString& path : {notes, words}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    // Files that must come through every row unchanged. notes.txt is not among them, since its
    // content depends on the row.
    const QStringList kept = {f.dirs.paths.resultsDb(),
                              f.dirs.paths.fileOptionsDb(),
                              f.dirs.paths.templateShell(),
                              f.dirs.paths.prefsRecord(),
                              words,
                              f.bank};
    // A file that can't be opened reads as empty, so one missing both before and after counts as
    // unchanged.
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QList<QByteArray> before;
    for (const QString& path : kept)
        before << bytes(path);

    Prtform* p = f.openPrintTest();
    UserInteraction::PrintChoice toFile;
    toFile.printToFile = true;
    // The print dialog also hands over an output path. The test must go to the typed name instead,
    // so this path must not exist at the end.
    toFile.outputFile = f.dirs.file(QStringLiteral("printer-output"));
    // The text file button skips the print dialog; an answer queued for it would stay pending and
    // fail the check below.
    if (!byCommand)
        f.ui.choosePrint(toFile);
    f.ui.type(typed);
    // An answer is queued only for rows where the question is expected.
    if (answer >= 0)
        f.ui.answer(static_cast<UserInteraction::Answer>(answer));
    (byCommand ? p->cmdText : p->cmdPrint)->click();

    // The expected messages are built in the order they show: refusal, question about replacing,
    // file created. For "existing, Yes" that is the question and then the path of notes.txt.
    QStringList expected;
    if (!refusal.isEmpty())
        expected << refusal.arg(typed);
    if (answer >= 0)
        expected << text(testtext::kReplace).arg(typed);
    if (written)
        expected << text(testtext::kFileCreated) + notes;
    QCOMPARE(f.ui.messages(), expected);
    QCOMPARE(f.ui.pending(), 0);
    // The test's heading must be at the start of notes.txt exactly when the row says it was
    // written.
    QCOMPARE(bytes(notes).startsWith("All Questions\n\n"), written);
    if (!written)
        QCOMPARE(bytes(notes), QByteArray("kept\n"));
    for (qsizetype i = 0; i < kept.size(); ++i)
        QVERIFY2(bytes(kept[i]) == before[i], qPrintable(kept[i]));
    QVERIFY(!QFile::exists(toFile.outputFile));
}

// The print dialog's own PDF output gets the test as PDF, every set in the
// one file chosen there, each on pages of its own; no name is asked and no
// text file is written.
void TestPrtform::pdfPrinterGetsThePdf() {
    Fixture f;
    Prtform* p = f.openPrintTest();
    p->optSets[2]->click();
    // The names in the data directory are noted so that a stray text file would be noticed
    // afterwards.
    const QStringList filesBefore = QDir(f.dirs.paths.dataDir).entryList(QDir::Files);
    UserInteraction::PrintChoice pdf;
    pdf.printToFile = true;
    // This flag sets the run apart from the text file case: the output path from the dialog is
    // used and no name is asked.
    pdf.pdf = true;
    pdf.outputFile = f.dirs.file(QStringLiteral("chosen in dialog.pdf"));
    f.ui.choosePrint(pdf).chooseFont({QStringLiteral("Liberation Serif"), 12});
    p->cmdPrint->click();

    // An empty list means no dialog came up that the test had not prepared an answer for.
    QCOMPARE(f.ui.unscripted, QStringList());
    QCOMPARE(f.ui.messages(), QStringList());
    for (const auto& call : f.ui.calls)
        QVERIFY(call.kind != test::ScriptedInteraction::Kind::Input);
    QFile file(pdf.outputFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.contains("/Count 3")); // three sets of three short questions: a page each
    QCOMPARE(QDir(f.dirs.paths.dataDir).entryList(QDir::Files), filesBefore);
    // No sort was chosen in this test, so the clause must be empty again after the scrambled sets.
    QCOMPARE(f.state.sortClause, QString());

    // Nor does the PDF output replace one of the program's own files.
    QFile results(f.dirs.paths.resultsDb());
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QByteArray resultsBefore = results.readAll();
    results.close();
    f.ui.calls.clear();
    // The same choice again, now aimed at the results file. No font is queued, as the run is
    // expected to be refused.
    pdf.outputFile = f.dirs.paths.resultsDb();
    f.ui.choosePrint(pdf);
    p->cmdPrint->click();
    QCOMPARE(f.ui.messages(), QStringList{text(testtext::kOwnFile).arg(pdf.outputFile)});
    QVERIFY(results.open(QIODevice::ReadOnly));
    // The file is compared byte for byte, as a message alone would not prove it was left alone.
    QCOMPARE(results.readAll(), resultsBefore);
}

void TestPrtform::pdfAndPreviewPerSet() {
    Fixture f;
    Prtform* p = f.openPrintTest();
    p->optSets[1]->click();
    const QString chosen = f.dirs.file(QStringLiteral("unit.pdf"));
    // The PDF button asks for a file name and then the font; the print dialog isn't part of it.
    f.ui.chooseSave(chosen).chooseFont({QStringLiteral("Liberation Serif"), 12});
    // By the time "File Created" shows, the progress box has gone.
    QList<int> progressBoxes;
    // The callback runs as a message is shown and counts the progress boxes at that moment. The
    // expected list holds a single 0: one message, no box.
    f.ui.onMessage = [&](const test::ScriptedInteraction::Call&) {
        progressBoxes << static_cast<int>(p->findChildren<QProgressDialog*>().size());
    };
    p->cmdPdf->click();
    // Taken off again so that the messages of the preview don't add to the count.
    f.ui.onMessage = {};
    // The chosen name is only a pattern when there are several sets: unit.pdf becomes
    // unit-set1.pdf and unit-set2.pdf, and unit.pdf itself is not written.
    const QStringList files = {f.dirs.file(QStringLiteral("unit-set1.pdf")),
                               f.dirs.file(QStringLiteral("unit-set2.pdf"))};
    // One message names both files, each path on its own line.
    QCOMPARE(f.ui.messages(), QStringList{text(testtext::kFileCreated) + files.join('\n')});
    QCOMPARE(progressBoxes, QList<int>{0});
    for (const QString& file : files)
        QVERIFY(QFile::exists(file));
    QVERIFY(!QFile::exists(chosen));

    // The preview shows both sets, each on its own page.
    f.ui.calls.clear();
    f.ui.chooseFont({QStringLiteral("Liberation Serif"), 12});
    p->cmdPreview->click();
    // The click returns with the preview still open, so it can be found among the print window's
    // children.
    auto* preview = p->findChild<QPrintPreviewDialog*>();
    QVERIFY(preview);
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    // The preview may lay out its pages a little later, so the count is waited for.
    QTRY_COMPARE(pages->pageCount(), 2);
    preview->close();
    QCOMPARE(f.ui.messages(), QStringList());
    QCOMPARE(f.state.sortClause, QString());
}

// "Test Management Options" opens the test management window without
// blocking: the print-test window stays usable beside it.
void TestPrtform::testManagementOpensBesideIt() {
    Fixture f;
    Prtform* p = f.openPrintTest();
    QVERIFY(p);
    p->cmdManTest->click();
    // The window is looked up under the editor, not under the print window whose button opened it.
    auto* mgt = f.ed()->findChild<FrmTestMgt*>();
    QVERIFY(mgt);
    QTRY_VERIFY(mgt->isVisible());
    QCOMPARE(mgt->windowModality(), Qt::NonModal);
    QVERIFY(f.ui.messages().isEmpty());
    // A blocking window would keep the user from going on here, so both the print window and its
    // Print button must stay enabled.
    QVERIFY(p->isEnabled() && p->cmdPrint->isEnabled());
    mgt->close();
}

// No two controls of the print window share a letter: Alt+T prints, Alt+M
// opens test management, Alt+I chooses a number of questions.
void TestPrtform::mnemonicsAreTheirOwn_data() {
    QTest::addColumn<QChar>("key");
    // The owner is an object name; a label's letter belongs to its buddy and a menu's to the menu.
    QTest::addColumn<QString>("owner");
    QTest::newRow("Alt+T") << QChar('T') << "cmdPrint";
    QTest::newRow("Alt+M") << QChar('M') << "cmdManTest";
    QTest::newRow("Alt+I") << QChar('I') << "optNbrQ(1)";
    QTest::newRow("Alt+E") << QChar('E') << "chkPrintOpt(6)";
    QTest::newRow("Alt+U") << QChar('U') << "chkPrintOpt(4)";
    QTest::newRow("Alt+O") << QChar('O') << "mnuOptions";
    QTest::newRow("Alt+Q") << QChar('Q') << "optNbrQ(0)";
}

void TestPrtform::mnemonicsAreTheirOwn() {
    QFETCH(QChar, key);
    QFETCH(QString, owner);
    Fixture f;
    Prtform* p = f.openPrintTest();
    QVERIFY(p);
    const QMultiMap<QChar, QString> all = mnemonics(p);
    // values() returns every owner of the letter, so this fails both when the letter is missing
    // and when a second control has it.
    QCOMPARE(all.values(key), QStringList{owner});
    // Beyond the row's own letter, each letter in use is checked for a single owner. A clash is
    // reported with all its owners, in the form "Alt+T: first, second".
    for (const QChar k : all.uniqueKeys())
        QVERIFY2(
            all.count(k) == 1,
            qPrintable(
                QStringLiteral("Alt+%1: %2").arg(k).arg(all.values(k).join(QStringLiteral(", ")))));
}

// Supplies main() with the QApplication that widgets need. The class is declared in a .cpp file,
// so its moc output has to be included below it.
QTEST_MAIN(TestPrtform)
#include "tst_prtform.moc"
