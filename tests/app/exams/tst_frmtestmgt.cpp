/*
 * Runs the test management window inside the real main window and editor, on a bank file written
 * afresh for each case, and checks what a click leaves in the window, the editor, the shared state
 * and the file. A case builds a Fixture, opens the window through the editor's button and chooses
 * an option, which brings up the lists it needs. Dialogs go to the scripted ui, so an answer must
 * be queued before the click that asks for it. The window is held in a QPointer because closing it
 * deletes it only later, from the event loop: its title can still be read just after, and
 * QTRY_VERIFY(!t) waits until it is gone.
 */
#include "authoring/EditorWidgets.h"
#include "authoring/FrmEdit.h"
#include "authoring/Mditb.h"
#include "authoring/SortOrders.h"
#include "data/QuestionBank.h"
#include "exams/FrmRand.h"
#include "exams/FrmTestMgt.h"
#include "exams/Prtform.h"
#include "exams/TestCatalogue.h"
#include "support/AppFixture.h"
#include "support/TestBank.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;

namespace {

// The main window with the editor open on a bank of questions 1..n, "Question i",
// and the tests given (name -> identifiers).
struct Fixture : test::AppFixture {
    // Declared here, it is destroyed before the base class part, whose state and ui were handed to
    // it.
    std::unique_ptr<Mditb> w;
    QString path;

    // The order matters: the rows must be in the file before the editor loads it, and the path
    // must be queued with chooseOpen() before openCommand() asks for one.
    Fixture(int questions, const test::BankTests& tests) {
        path = newBank();
        test::fillBank(path, questions, tests);
        w = std::make_unique<Mditb>(state, ui);
        ui.chooseOpen(path);
        w->openCommand();
    }

    FrmEdit* ed() const { return w->editor(); }

    // The editor shows the questions of one test, as if chosen here before.
    void limitEditorTo(const QString& test) {
        // The query itself names no test, as testBaseQuery() takes no argument; baseTestName says
        // which one is meant. Both therefore have to be set together, and before applyOrder()
        // makes the editor load its questions from them.
        state.currentTest = test;
        state.baseTestName = test;
        state.baseQuery = testBaseQuery();
        w->applyOrder();
    }

    // "&5 Tests" in the editor.
    QPointer<FrmTestMgt> openTests() {
        // findChild() searches at every depth, so the window is found whichever object below the
        // main window owns it. The result is null when no window was opened.
        ed()->cmdManTest->click();
        return w->findChild<FrmTestMgt*>();
    }

    // A missing name fails the test, but QVERIFY2 returns only from this helper: the caller still
    // runs on with whatever item was current before.
    static void pick(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->setCurrentItem(found.first());
    }

    // Emits the signal itself instead of sending mouse events, so the item need not be scrolled
    // into view or hit at a position.
    static void doubleClick(QListWidget* list, const QString& name) {
        pick(list, name);
        emit list->itemDoubleClicked(list->currentItem());
    }

    // Keeps the order of the list, so comparisons with it check the order of the names too.
    static QStringList entries(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Read from the file, not from the window. A question gives a row such as "Q:4", a question's
    // place in a test a row beginning "Odd:", and a test has a row of its own even when it holds
    // no questions.
    QStringList contents() const { return test::bankRows(path); }

    // Opens the bank anew on each call, so the answer is what was written to the file and not what
    // a window still remembers.
    QStringList testsOf(qint64 dbq) const {
        return exams::testsOfQuestion(questionbank::open(path), dbq);
    }
};

// "Even" stands before "Empty", which is not alphabetical, so a list that sorted its names would
// not match. No question is in two tests, and 7 and 9 are in none; a question's list therefore
// starts with one name at most.
const test::BankTests kTests = {
    {QStringLiteral("Even"), {2, 4, 6, 8, 10}},
    {QStringLiteral("Empty"), {}},
    {QStringLiteral("Odd"), {1, 3, 5}},
};

} // namespace

class TestFrmTestMgt : public QObject {
    Q_OBJECT
private slots:
    void opensModalFromTheEditor();
    void optionsShowTheirFrames_data();
    void optionsShowTheirFrames();
    void everyControlIsNamedAndEscapeCloses();

    void selectedTestGoesToTheEditor_data();
    void selectedTestGoesToTheEditor();
    void testWithoutQuestionsFallsBackToAll_data();
    void testWithoutQuestionsFallsBackToAll();
    void showAllQuestions();
    void insertPutsTheQuestionInTheSelectedTest();

    void navigatorFollowsTheEditor();
    void navigatorWithoutTheEditorsQuestionSaysNoMatch();
    void assignAndRemove();
    void doubleClickFollowsTheOption_data();
    void doubleClickFollowsTheOption();

    void addTest_data();
    void addTest();
    void deleteTestKeepsItsQuestions();
    void deletingTheShownTestShowsAllQuestions_data();
    void deletingTheShownTestShowsAllQuestions();
    void deleteCancelledOrNothingToDelete_data();
    void deleteCancelledOrNothingToDelete();

    void closeAndPrint();
};

void TestFrmTestMgt::opensModalFromTheEditor() {
    Fixture f(3, kTests);
    // Moves to question 2, so that the check after closing can tell a kept position from a jump
    // back to the first record.
    f.ed()->Data1->cmdNext->click();
    QPointer<FrmTestMgt> t = f.openTests();
    // That this line is reached while the window is open shows that the modal window does not hold
    // up the click that opened it.
    QVERIFY(t && t->isVisible() && t->isModal());
    QVERIFY(!f.ui.lastMessage().contains(QStringLiteral("not available")));
    QCOMPARE(t->windowTitle(), QStringLiteral("********* Current Test = All Questions"));
    QCOMPARE(t->lblInstruct->text(), text(FrmTestMgt::kInstructOpening));
    // No option has been chosen yet, so no frame may show. isHidden() looks at the frame's own
    // setting and not at whether its parents are on screen.
    for (QGroupBox* frame : {t->fSelect, t->fAvail, t->fQuestion, t->fAdd})
        QVERIFY(frame->isHidden());
    QCOMPARE(t->cmdOptions[1]->text(), QStringLiteral("&2:  Assign Questions to Tests     "));
    QCOMPARE(t->cmdEdit->text(), QStringLiteral("&Close"));

    // The editor's question is on screen again afterwards, with its tests.
    t->close();
    QTRY_VERIFY(!t);
    QCOMPARE(f.ed()->questionSet().currentDbq(), qint64(2));
    // Question 2 is in "Even" alone, hence one entry.
    QCOMPARE(f.ed()->lstTests->count(), 1);
}

void TestFrmTestMgt::optionsShowTheirFrames_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("instructionStart");
    // The frame names must follow the order of the loop in the test (fSelect, fAvail, fQuestion,
    // fAdd), because the two lists are compared item by item.
    QTest::newRow("select") << 0 << QStringList{"fSelect", "fAvail"}
                            << "Instructions:  To Select a Test, Click";
    QTest::newRow("assign") << 1 << QStringList{"fAvail", "fQuestion"}
                            << "Instructions:  To Add the displayed question";
    QTest::newRow("add or delete")
        << 2 << QStringList{"fAvail", "fAdd"} << "Instructions:  To Add a New Test";
    QTest::newRow("random") << 3 << QStringList{}
                            << "Instructions:  To create a randomly-generated test....";
}

void TestFrmTestMgt::optionsShowTheirFrames() {
    QFETCH(int, option);
    QFETCH(QStringList, frames);
    QFETCH(QString, instructionStart);
    Fixture f(3, kTests);
    QPointer<FrmTestMgt> t = f.openTests();
    t->chooseOption(2); // another option first: its frames go
    t->cmdOptions[option]->click();
    QStringList shown;
    for (QGroupBox* frame : {t->fSelect, t->fAvail, t->fQuestion, t->fAdd})
        if (!frame->isHidden())
            shown << frame->objectName();
    QCOMPARE(shown, frames);
    QVERIFY(t->lblInstruct->text().startsWith(instructionStart));
    // List1 is checked only for the options that show "fAvail"; the random option shows none of
    // the four frames.
    if (option < 3)
        QCOMPARE(Fixture::entries(t->List1), (QStringList{"Even", "Empty", "Odd"}));
    // Option 4 opens the random test window over this one.
    QCOMPARE(t->randomWindow() != nullptr, option == 3);
    if (option == 3) {
        QVERIFY(t->randomWindow()->isVisible() && t->randomWindow()->isModal());
        // Quitting the random window must leave test management open below it. The wait is needed
        // because the window goes away only once events are handled.
        t->randomWindow()->cmdQuit->click();
        QTRY_VERIFY(!t->randomWindow());
        QVERIFY(t->isVisible());
    }
}

void TestFrmTestMgt::everyControlIsNamedAndEscapeCloses() {
    Fixture f(3, kTests);
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[3]->click();
    QPointer<FrmRand> r = t->randomWindow();
    // The casts give both entries one type, which the braced list needs for the loop variable.
    for (QWidget* window : {static_cast<QWidget*>(t.data()), static_cast<QWidget*>(r.data())}) {
        for (QWidget* c : window->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                                 qobject_cast<QListWidget*>(c) || qobject_cast<QPlainTextEdit*>(c);
            // findChildren() follows ownership and may reach into another window owned by this
            // one. isAncestorOf() stops at the window's edge, so each control is checked with the
            // window it stands in.
            if (control && window->isAncestorOf(c))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        }
    }
    // Escape closes the random window, then test management.
    QTest::keyClick(r->txtRanTest, Qt::Key_Escape);
    QTRY_VERIFY(!r);
    // The key goes to the list and not to the window, so this also shows that a control with the
    // focus does not swallow Escape.
    QTest::keyClick(t->List1, Qt::Key_Escape);
    QTRY_VERIFY(!t);
}

void TestFrmTestMgt::selectedTestGoesToTheEditor_data() {
    QTest::addColumn<int>("sortOption"); // -1: no sort clause
    QTest::addColumn<QList<qint64>>("shown");
    QTest::newRow("order of the file") << -1 << QList<qint64>{2, 4, 6, 8, 10};
    // R1 = 7i mod 10: 4, 8, 2, 6, 0 for 2, 4, 6, 8, 10
    QTest::newRow("scramble 1") << 4 << QList<qint64>{10, 6, 2, 8, 4};
}

void TestFrmTestMgt::selectedTestGoesToTheEditor() {
    QFETCH(int, sortOption);
    QFETCH(QList<qint64>, shown);
    Fixture f(10, kTests);
    // The sort is set before the window opens: choosing a test must narrow the questions and still
    // keep the order the user had.
    if (sortOption >= 0) {
        f.state.sortClause = text(kSortOptions[size_t(sortOption)].clause);
        f.w->applyOrder();
    }
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[0]->click();
    Fixture::pick(t->List1, QStringLiteral("Even"));
    t->cmdSeltest->click();

    // The window has closed by now but is not yet deleted, so its title can still be compared.
    QCOMPARE(t->windowTitle(), QStringLiteral("********* Current Test = Even"));
    QVERIFY(!t->isVisible());
    QCOMPARE(f.ed()->questionSet().identifiers(), shown);
    QCOMPARE(f.ed()->questionSet().position(), 0);
    QCOMPARE(f.ed()->Data1->caption(), QStringLiteral("Rec# 1 of 5"));
    QCOMPARE(f.w->lblCurrentTest->text(), QStringLiteral("Even"));
    QCOMPARE(f.state.baseTestName, QStringLiteral("Even"));
    // The sort clause is appended to the test query, so a change of test has to rebuild the whole
    // record source and not just the name.
    QCOMPARE(f.state.recordSource, testBaseQuery() + f.state.sortClause);
    QVERIFY(f.ui.messages().isEmpty());
}

void TestFrmTestMgt::testWithoutQuestionsFallsBackToAll_data() {
    QTest::addColumn<QString>("test"); // empty: none chosen
    QTest::newRow("test without questions") << "Empty";
    QTest::newRow("no test chosen") << "";
}

void TestFrmTestMgt::testWithoutQuestionsFallsBackToAll() {
    QFETCH(QString, test);
    Fixture f(4, kTests);
    // Starting from "Odd" makes the checks below mean something: all four questions and the
    // caption "All Questions" can then come only from the fallback.
    f.limitEditorTo(QStringLiteral("Odd"));
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[0]->click();
    // The two rows also take different ways in: the button with nothing chosen, and a double-click
    // on a test that has no questions.
    if (test.isEmpty())
        t->cmdSeltest->click();
    else
        Fixture::doubleClick(t->List1, test);

    QCOMPARE(f.ui.messages(), QStringList{text(FrmTestMgt::kNoRecordsForTest)});
    QVERIFY(!t->isVisible());
    QCOMPARE(f.ed()->questionSet().count(), 4);
    QCOMPARE(f.w->lblCurrentTest->text(), QStringLiteral("All Questions"));
    // The query and the test name must be reset together; a name left behind would still mark the
    // editor as showing a test.
    QCOMPARE(f.state.baseQuery, text(kWholeFileQuery));
    QVERIFY(f.state.baseTestName.isEmpty());
}

void TestFrmTestMgt::showAllQuestions() {
    Fixture f(10, kTests);
    f.limitEditorTo(QStringLiteral("Odd"));
    QCOMPARE(f.ed()->questionSet().count(), 3);

    QPointer<FrmTestMgt> t = f.openTests();
    QCOMPARE(t->windowTitle(), QStringLiteral("********* Current Test = Odd"));
    t->cmdOptions[0]->click();
    t->cmdSelAll->click();
    // This title differs from the opening one, "********* Current Test = All Questions": there is
    // no blank after the stars, and it ends in "in Database". The comparison is exact, so the two
    // are not interchangeable.
    QCOMPARE(t->windowTitle(), QStringLiteral("*********Current Test = All Questions in Database"));
    QVERIFY(!t->isVisible());
    QCOMPARE(f.ed()->questionSet().count(), 10);
    QCOMPARE(f.w->lblCurrentTest->text(), QStringLiteral("All Questions"));
    // No sort was chosen in this case, so the record source is the plain query with nothing
    // appended.
    QCOMPARE(f.state.recordSource, text(kWholeFileQuery));
}

void TestFrmTestMgt::insertPutsTheQuestionInTheSelectedTest() {
    Fixture f(10, kTests);
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[0]->click();
    Fixture::doubleClick(t->List1, QStringLiteral("Odd"));
    QTRY_VERIFY(!t);

    f.ed()->cmdInsert->click();
    // The bank holds 1 to 10, so the new question gets 11. The editor showed the three questions
    // of "Odd", and the new one makes four because it joins that test.
    QCOMPARE(f.ed()->questionSet().currentDbq(), qint64(11));
    QCOMPARE(f.ed()->questionSet().count(), 4);
    QCOMPARE(f.testsOf(11), QStringList{"Odd"});
    QCOMPARE(f.ed()->lstTests->count(), 1);
    QCOMPARE(f.ed()->lstTests->item(0)->text(), QStringLiteral("Odd"));
}

void TestFrmTestMgt::navigatorFollowsTheEditor() {
    Fixture f(10, kTests);
    // moveTo() counts from 0 and the caption from 1: position 5 is "Rec# 6 of 10". showRecord()
    // follows so that the form displays the record the set has moved to.
    f.ed()->questionSet().moveTo(5); // question 6
    f.ed()->showRecord();
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[1]->click();
    QCOMPARE(t->data1Set()->currentDbq(), qint64(6));
    QCOMPARE(t->Data1->caption(), QStringLiteral("Rec# 6 of 10"));
    QCOMPARE(t->Text1->toPlainText(), QStringLiteral("Question 6"));
    QCOMPARE(Fixture::entries(t->List2), QStringList{"Even"});

    // First, Next, Next leads to question 3, which is in "Odd"; List2 must follow each move of
    // this window's own navigator.
    t->Data1->cmdFirst->click();
    t->Data1->cmdNext->click();
    t->Data1->cmdNext->click();
    QCOMPARE(t->Data1->caption(), QStringLiteral("Rec# 3 of 10"));
    QCOMPARE(Fixture::entries(t->List2), QStringList{"Odd"});
    QVERIFY(f.ui.messages().isEmpty());
}

void TestFrmTestMgt::navigatorWithoutTheEditorsQuestionSaysNoMatch() {
    Fixture f(10, kTests);
    f.limitEditorTo(QStringLiteral("Even")); // the editor shows question 2
    // Another connection takes question 2 out of the test meanwhile.
    Database db = questionbank::open(f.path);
    // The editor still stands on question 2, while the file now has only 4, 6, 8 and 10 in "Even".
    // The window loads those four, looks for 2 and ends on the last one: the message gives 10, the
    // question at that record, and then 2, the one sought.
    exams::unassign(db, 2, QStringLiteral("Even"));

    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[1]->click();
    QCOMPARE(f.ui.messages(), QStringList{QStringLiteral("No Match 10 2")});
    QCOMPARE(t->Data1->caption(), QStringLiteral("Rec# 4 of 4"));
}

// The steps build on one another: each starts from the selection and the rows the one before has
// left, so moving one changes what the later ones must expect.
void TestFrmTestMgt::assignAndRemove() {
    Fixture f(10, kTests);
    f.ed()->questionSet().moveTo(2); // question 3, in "Odd"
    f.ed()->showRecord();
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[1]->click();

    // Add by double-click: the file, both lists and the editor's list show it.
    Fixture::doubleClick(t->List1, QStringLiteral("Even"));
    QCOMPARE(f.testsOf(3), (QStringList{"Odd", "Even"}));
    QCOMPARE(Fixture::entries(t->List2), (QStringList{"Odd", "Even"}));
    QCOMPARE(Fixture::entries(f.ed()->lstTests), (QStringList{"Odd", "Even"}));

    // The same again: refused in the user's words, not the engine's.
    const QStringList before = f.contents();
    // "Even" is still chosen in List1 from the double-click, so the button repeats the same
    // assignment.
    t->cmdAdd->click();
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral("This question is already in the test \"Even\".")});
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Warning);
    QCOMPARE(f.contents(), before);

    // No test chosen to add to: said so, nothing written.
    t->List1->clearSelection();
    f.ui.clear();
    t->cmdAdd->click();
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral(
                 "No test is selected. Select the test in \"Available Tests\" first.")});
    QCOMPARE(f.contents(), before);

    // Another question, browsed to: the editor's list stays with its own question.
    t->Data1->cmdNext->click(); // question 4
    Fixture::pick(t->List1, QStringLiteral("Odd"));
    t->cmdAdd->click();
    // The tests come in the order they were assigned: "Even" was there first and "Odd" joined now.
    // For question 3 it is the other way round.
    QCOMPARE(f.testsOf(4), (QStringList{"Even", "Odd"}));
    QCOMPARE(Fixture::entries(f.ed()->lstTests), (QStringList{"Odd", "Even"}));

    // Remove: Cancel changes nothing, OK takes the question out of the test only.
    Fixture::pick(t->List2, QStringLiteral("Even"));
    // The answer is queued before the click, since the confirmation comes up during it.
    f.ui.answer(Answer::Cancel);
    t->cmdDelete->click();
    QCOMPARE(f.ui.lastMessage(), text(FrmTestMgt::kRemoveQuestion) + QStringLiteral("Even"));
    QCOMPARE(f.testsOf(4), (QStringList{"Even", "Odd"}));
    // Chosen again so that the round with OK does not depend on what Cancel did to the selection.
    Fixture::pick(t->List2, QStringLiteral("Even"));
    f.ui.answer(Answer::Ok);
    t->cmdDelete->click();
    QCOMPARE(f.testsOf(4), QStringList{"Odd"});
    QCOMPARE(Fixture::entries(t->List2), QStringList{"Odd"});
    // Neither the test nor the question may disappear: the removal touches only the link between
    // them.
    QCOMPARE(Fixture::entries(t->List1), (QStringList{"Even", "Empty", "Odd"}));
    QVERIFY(f.contents().contains(QStringLiteral("Q:4")));

    // Nothing chosen in the list: said so, without asking about a blank name.
    t->List2->clearSelection();
    f.ui.clear();
    t->cmdDelete->click();
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral("No test is selected. Select the test in \"Question "
                                        "Currently Assigned to Tests\" first.")});
    QCOMPARE(f.testsOf(4), QStringList{"Odd"});
    // No answer was queued for the last click, so a confirmation asked all the same would be
    // listed here.
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestFrmTestMgt::doubleClickFollowsTheOption_data() {
    QTest::addColumn<int>("option");
    QTest::newRow("select") << 0;
    QTest::newRow("assign") << 1;
    QTest::newRow("add or delete") << 2;
}

void TestFrmTestMgt::doubleClickFollowsTheOption() {
    QFETCH(int, option);
    Fixture f(10, kTests);
    const QStringList before = f.contents();
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[option]->click();
    Fixture::doubleClick(t->List1, QStringLiteral("Odd"));
    // 0: the editor shows the test; 1: question 1 joins it again (refused); 2: nothing.
    QCOMPARE(f.w->lblCurrentTest->text(),
             option == 0 ? QStringLiteral("Odd") : QStringLiteral("All Questions"));
    QCOMPARE(t->isVisible(), option != 0);
    QCOMPARE(f.ui.messages().size(), option == 1 ? 1 : 0);
    // Holds for all three options: showing a test writes nothing, adding question 1 to "Odd" again
    // is refused, and under option 2 a double-click has no effect.
    QCOMPARE(f.contents(), before);

    // Enter on a name does the same as a double-click.
    if (option == 1) {
        // "Even" is used here because question 1 is not in it yet, so that Enter leaves a visible
        // change in the file.
        Fixture::pick(t->List1, QStringLiteral("Even"));
        QTest::keyClick(t->List1, Qt::Key_Return);
        QCOMPARE(f.testsOf(1), (QStringList{"Odd", "Even"}));
    }
}

void TestFrmTestMgt::addTest_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: added
    QTest::newRow("new name") << "Unit 2"
                              << "";
    // Names are compared without regard to case, so "odd" meets the existing "Odd"; the message
    // quotes the name as it was typed.
    QTest::newRow("name taken, other case") << "odd"
                                            << "A test named \"odd\" already exists.";
    QTest::newRow("empty") << "" << text(FrmTestMgt::kEnterTestName);
}

void TestFrmTestMgt::addTest() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Fixture f(2, kTests);
    const QStringList before = f.contents();
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[2]->click();
    QTest::keyClicks(t->txtNewTest, typed);
    t->cmdNewTest->click();
    if (message.isEmpty()) {
        QVERIFY(f.ui.messages().isEmpty());
        QCOMPARE(Fixture::entries(t->List1), (QStringList{"Even", "Empty", "Odd", "Unit 2"}));
        QVERIFY(t->txtNewTest->text().isEmpty());
        // A new test without questions adds exactly one row, its own.
        QCOMPARE(f.contents().size(), before.size() + 1);
        return;
    }
    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY2(f.ui.lastMessage().contains(message), qPrintable(f.ui.lastMessage()));
    QCOMPARE(f.contents(), before);
    // After a refusal the text stays in the box, where it can be corrected; after success the box
    // is emptied.
    QCOMPARE(t->txtNewTest->text(), typed);
    QVERIFY(t->isVisible());
}

void TestFrmTestMgt::deleteTestKeepsItsQuestions() {
    Fixture f(10, kTests);
    f.ed()->questionSet().moveTo(3); // question 4, in "Even"
    f.ed()->showRecord();
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[2]->click();
    Fixture::pick(t->List1, QStringLiteral("Even"));
    f.ui.answer(Answer::Ok);
    t->cmdDeltest->click();

    QCOMPARE(f.ui.messages(), QStringList{text(FrmTestMgt::kDeleteTest) + QStringLiteral("Even")});
    QCOMPARE(Fixture::entries(t->List1), (QStringList{"Empty", "Odd"}));
    const QStringList rows = f.contents();
    // The filter matches anywhere in a row, so it covers the test's own row as well as those of
    // its five questions.
    QCOMPARE(rows.filter(QStringLiteral("Even")), QStringList());
    QCOMPARE(rows.filter(QStringLiteral("Q:")).size(), 10);
    QCOMPARE(rows.filter(QStringLiteral("Odd:")).size(), 3);
    // Closing shows the editor's question with its tests as they are now.
    t->cmdEdit->click();
    // Question 4 was in "Even" only, so the editor's list is empty once that test is gone.
    QCOMPARE(f.ed()->lstTests->count(), 0);
}

void TestFrmTestMgt::deletingTheShownTestShowsAllQuestions_data() {
    QTest::addColumn<QString>("shown");        // the test the editor shows
    QTest::addColumn<QString>("deleted");      // the test deleted here
    QTest::addColumn<int>("count");            // questions the editor shows afterwards
    QTest::addColumn<QString>("insertedInto"); // test of a question inserted then
    QTest::newRow("the shown test") << "Odd"
                                    << "Odd" << 10 << "";
    QTest::newRow("another test") << "Odd"
                                  << "Even" << 3 << "Odd";
}

void TestFrmTestMgt::deletingTheShownTestShowsAllQuestions() {
    QFETCH(QString, shown);
    QFETCH(QString, deleted);
    QFETCH(int, count);
    QFETCH(QString, insertedInto);
    Fixture f(10, kTests);
    f.limitEditorTo(shown);
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[2]->click();
    Fixture::pick(t->List1, deleted);
    f.ui.answer(Answer::Ok);
    t->cmdDeltest->click();
    // When the shown test is deleted, the editor goes over to all questions by itself; the message
    // about a test without records must not appear on the way.
    QCOMPARE(f.ui.messages().size(), 1); // the question, nothing more

    QCOMPARE(f.ed()->questionSet().count(), count);
    // An empty insertedInto also serves as the mark for the row in which the editor falls back to
    // all questions.
    const bool all = insertedInto.isEmpty();
    QCOMPARE(f.ed()->questionSet().testName(), all ? QString() : shown);
    QCOMPARE(f.w->lblCurrentTest->text(), all ? QStringLiteral("All Questions") : shown);
    QCOMPARE(t->windowTitle(),
             all ? QStringLiteral("*********Current Test = All Questions in Database")
                 : QStringLiteral("********* Current Test = ") + shown);
    QVERIFY(t->isVisible());
    t->cmdEdit->click();
    QTRY_VERIFY(!t);

    f.ed()->cmdInsert->click();
    QCOMPARE(f.ed()->questionSet().currentDbq(), qint64(11));
    // The insert shows whether the editor still has the right test in mind: after "Odd" is
    // deleted, question 11 joins no test; after "Even" is deleted, it joins "Odd".
    QCOMPARE(f.testsOf(11), all ? QStringList() : QStringList{insertedInto});
    QCOMPARE(f.contents().filter(QStringLiteral("Q:")).size(), 11);
    QCOMPARE(f.contents().filter(deleted + QLatin1Char(':')), QStringList()); // in no deleted test
}

void TestFrmTestMgt::deleteCancelledOrNothingToDelete_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("failure");
    QTest::newRow("cancelled") << true << int(Answer::Cancel) << "";
    // Nothing chosen: said so, without asking about a blank name first.
    QTest::newRow("nothing chosen")
        << false << int(Answer::Ok)
        << "No test is selected. Select the test in \"Available Tests\" first.";
}

void TestFrmTestMgt::deleteCancelledOrNothingToDelete() {
    QFETCH(bool, chosen);
    QFETCH(int, answer);
    QFETCH(QString, failure);
    Fixture f(10, kTests);
    const QStringList before = f.contents();
    QPointer<FrmTestMgt> t = f.openTests();
    t->cmdOptions[2]->click();
    // An answer is queued only where a confirmation is expected. With nothing chosen the refusal
    // comes alone, so a queued answer would be left over.
    if (chosen) {
        Fixture::pick(t->List1, QStringLiteral("Odd"));
        f.ui.answer(Answer(answer));
    }
    t->cmdDeltest->click();
    QCOMPARE(f.contents(), before);
    // One message in either row: the confirmation that was cancelled, or the refusal.
    QCOMPARE(f.ui.messages().size(), 1);
    if (!failure.isEmpty())
        QCOMPARE(f.ui.lastMessage(), failure);
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
    QCOMPARE(Fixture::entries(t->List1), (QStringList{"Even", "Empty", "Odd"}));
}

void TestFrmTestMgt::closeAndPrint() {
    Fixture f(4, kTests);
    QPointer<FrmTestMgt> t = f.openTests();
    // "&Print Test": the window closes, then the print entry runs.
    t->cmdPrint->click();
    QVERIFY(!t->isVisible());
    // The print window must be there although test management has just closed itself, so it cannot
    // depend on the closing window.
    QVERIFY(f.w->printTest() != nullptr);
    QTRY_VERIFY(!t);
}

// Supplies main() with the QApplication that widgets need. The moc include has to follow because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrmTestMgt)
#include "tst_frmtestmgt.moc"
