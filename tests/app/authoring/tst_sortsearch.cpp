/*
 * Exercises the sort window and the text search against question bank files that each test builds
 * for itself, with scripted answers in place of a user. Bank creates the file, fills it and shares
 * one state between the window and the set. A click on a sort option writes clause and description
 * into that state, and the Sort button then runs the apply step, which hands them to the set and
 * re-reads it. The search gets the same state and set plus a callback that records each question
 * shown. Answers must be queued before the search starts, because it asks while it runs.
 */
#include "authoring/QuestionSet.h"
#include "authoring/SearchCommand.h"
#include "authoring/SortForm.h"
#include "authoring/SortOrders.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QAccessible>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;
using Answer = UserInteraction::Answer;

namespace {

// A question bank with the given question texts (DBQ 1, 2, ... in that order);
// the questions at even positions (DBQ 2, 4, ...) belong to the test "Unit 1".
struct Bank : test::AppFixture {
    // The set belongs to the bank. The apply step and the search use it through plain pointers, so
    // the Bank has to outlive both.
    std::unique_ptr<QuestionSet> set;

    explicit Bank(const QStringList& questions) {
        state.currentFile = dirs.file(QStringLiteral("bank.tbd"));
        questionbank::createFromShell(dirs.paths.templateShell(), state.currentFile);
        set = std::make_unique<QuestionSet>(state.currentFile);
        set->refresh();
        set->database().write([&] { // one transaction: quick to set up
            for (int i = 0; i < questions.size(); ++i) {
                // The loop counts from 0 and DBQ from 1, so an odd i gives an even DBQ: i = 1
                // makes DBQ 2 in "Unit 1". The step of 60 seconds gives each question a time of
                // its own.
                set->insertQuestion(i % 2 == 1 ? QStringLiteral("Unit 1") : QString(),
                                    QDateTime(QDate(2026, 2, 1), QTime(9, 0)).addSecs(60 * i));
                // No question is named here, so the text goes to the current one, which the insert
                // just before has to have created.
                set->setValue(QField::Question, questions.at(i));
            }
            set->save();
        });
        // The sort appends its clause to this query to form the record source, so it must be in
        // place before a sort window is used.
        state.baseQuery = text(kWholeFileQuery);
        set->refresh();
    }

    // Counts from 1 to match DBQ: numbered(2) gives "Question 1" and "Question 2", and 0 gives an
    // empty list.
    static QStringList numbered(int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("Question %1").arg(i);
        return out;
    }

    // The editor's apply-order step: the set takes the state's test and order.
    std::function<void()> applyOrder() {
        // The state is read when the step runs and not when it is made, so an option clicked after
        // the window was built still takes effect.
        return [this] {
            ++applied;
            set->setSource(state.baseTestName, state.sortClause);
            set->refresh();
        };
    }
    // Counts runs of the apply step, which lets a test tell choosing an order (still 0) from
    // applying it (1).
    int applied = 0;

    // Opens the sort window, clicks option `option` (none when -1) and "&Sort".
    void sortBy(int option) {
        SortForm w(state, ui, applyOrder());
        w.show();
        if (option >= 0)
            w.optSort[option]->click();
        w.cmdSort->click();
        // On failure QVERIFY leaves this helper alone. The test that called it is marked as failed
        // but goes on running.
        QVERIFY(!w.isVisible());
    }
};

} // namespace

// Each test builds its own Bank, so no order of the slots matters. Qt Test runs a slot once for
// each row that the slot of the same name ending in _data supplies.
class TestSortSearch : public QObject {
    Q_OBJECT
private slots:
    void sortWindowShowsTheSixOrders();
    void optionSetsOrderAtOnceSortApplies_data();
    void optionSetsOrderAtOnceSortApplies();
    void scrambleOrdersAreFixedAndDiffer();
    void sortKeepsTheTestLimit();
    void sortWithoutFileClosesAtOnce();
    void sortFailureShowsTextAndStaysOpen();

    void searchFindsTextWithoutRegardToCase();
    void searchCancelStaysOnTheQuestionFound();
    void searchWithoutHitOrText_data();
    void searchWithoutHitOrText();
    void searchNeedsFileAndQuestions();
};

void TestSortSearch::sortWindowShowsTheSixOrders() {
    // The window is never shown here, so the checks cover what its constructor sets up.
    Bank b(Bank::numbered(1));
    SortForm w(b.state, b.ui, b.applyOrder());
    QCOMPARE(w.windowTitle(), text(SortForm::kCaption));
    QCOMPARE(w.windowModality(), Qt::NonModal);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    // Assistive tools meet it as a dialog, not as a panel.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&w);
    QVERIFY(spoken);
    QCOMPARE(spoken->role(), QAccessible::Dialog);
    QCOMPARE(w.fraSort->title(), text(SortForm::kFrameCaption));
    QCOMPARE(w.cmdSort->text(), QStringLiteral("&Sort"));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(w.optSort[i]->objectName(), QStringLiteral("optSort(%1)").arg(i));
        // Button i must carry the caption of entry i, because the other tests use the same index
        // for the button, the clause and the description.
        QCOMPARE(w.optSort[i]->text(), text(kSortOptions[static_cast<size_t>(i)].caption));
        QCOMPARE(w.optSort[i]->parentWidget(), w.fraSort);
    }
    QCOMPARE(w.cmdSort->parentWidget(), w.fraSort);
    QVERIFY(b.ui.calls.isEmpty());
}

void TestSortSearch::optionSetsOrderAtOnceSortApplies_data() {
    QTest::addColumn<int>("preset");  // order in the state before the window opens; -1: none
    QTest::addColumn<int>("clicked"); // option clicked; -1: none
    QTest::addColumn<int>("applied"); // order that Sort applies
    QTest::newRow("correct answer") << -1 << 0 << 0;
    // The click wins over the order that was there before: preset 1, click on 3, and Sort applies
    // 3.
    QTest::newRow("reference") << 1 << 3 << 3;
    QTest::newRow("no click keeps the state's order") << 5 << -1 << 5;
    QTest::newRow("no order at all") << -1 << -1 << -1;
}

void TestSortSearch::optionSetsOrderAtOnceSortApplies() {
    QFETCH(int, preset);
    QFETCH(int, clicked);
    QFETCH(int, applied);
    const auto clause = [](int i) {
        return i < 0 ? QString() : text(kSortOptions[size_t(i)].clause);
    };
    const auto description = [](int i) {
        return i < 0 ? QString() : text(kSortOptions[size_t(i)].description);
    };
    Bank b(Bank::numbered(3));
    // Clause and description go in before the window exists, since it has to come up with the
    // matching option already checked.
    b.state.sortClause = clause(preset);
    b.state.sortDescription = description(preset);

    SortForm w(b.state, b.ui, b.applyOrder());
    w.show();
    if (preset >= 0)
        QVERIFY(w.optSort[preset]->isChecked());
    if (clicked >= 0) {
        w.optSort[clicked]->click();
        // Chosen at once, nothing re-read yet.
        QCOMPARE(b.state.sortClause, clause(clicked));
        QCOMPARE(b.state.sortDescription, description(clicked));
        QCOMPARE(b.applied, 0);
    }
    w.cmdSort->click();
    QCOMPARE(b.applied, 1);
    // For order -1 the clause is empty, so the record source is then the bare whole-file query.
    QCOMPARE(b.state.recordSource, text(kWholeFileQuery) + clause(applied));
    QCOMPARE(b.set->sortClause(), clause(applied));
    QVERIFY(!w.isVisible());
}

void TestSortSearch::scrambleOrdersAreFixedAndDiffer() {
    // A few questions could come out alike in two scrambles by chance. With 24 that is practically
    // ruled out.
    Bank b(Bank::numbered(24));
    b.sortBy(4);
    const QList<qint64> first = b.set->identifiers();
    // Forces the next sort to build the scramble again, where repeating the same order could leave
    // the old list in place.
    b.sortBy(2); // another order in between
    b.sortBy(4);
    QCOMPARE(b.set->identifiers(), first);
    QCOMPARE(b.state.sortDescription, QStringLiteral("Sorted by Scramble 1"));
    b.sortBy(5);
    // With the count confirmed, a differing list below means another sequence and not a lost
    // question.
    QCOMPARE(b.set->count(), 24);
    QVERIFY(b.set->identifiers() != first);
    QCOMPARE(b.set->position(), 0); // the editor is on the first question of the new order
}

void TestSortSearch::sortKeepsTheTestLimit() {
    Bank b(Bank::numbered(20));
    // The limit has two halves: the set filters by the test name, while the record source is built
    // from the base query. Both must name the test.
    b.state.baseTestName = QStringLiteral("Unit 1");
    b.state.baseQuery = testBaseQuery();
    b.sortBy(4);

    QCOMPARE(b.state.recordSource, testBaseQuery() + QStringLiteral(" order by Question.R1"));
    const QList<qint64> ids = b.set->identifiers();
    // Of DBQ 1 to 20 the ten even ones are in "Unit 1".
    QCOMPARE(ids.size(), 10);
    qint64 previousKey = -1;
    for (qint64 id : ids) {
        QCOMPARE(id % 2, 0); // only the test's questions
        // The key is read straight from the table, so the check does not lean on the order the set
        // reports. Equal keys may stand in either sequence.
        const qint64 key =
            b.set->database()
                .scalar(QStringLiteral("SELECT R1 FROM Question WHERE DBQ = ?"), {id})
                .toLongLong();
        QVERIFY(key >= previousKey); // in Scramble 1 order
        previousKey = key;
    }
}

void TestSortSearch::sortWithoutFileClosesAtOnce() {
    Bank b(Bank::numbered(1));
    // The set stays open; just the path in the state goes, and that is what the window has to go
    // by.
    b.state.currentFile.clear();
    SortForm w(b.state, b.ui, b.applyOrder());
    w.show();
    QCOMPARE(b.ui.messages(), QStringList{text(SortForm::kPleaseOpenFile)});
    // Waits with the event loop running, as the window may close a moment after show() has
    // returned.
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(b.applied, 0);
}

void TestSortSearch::sortFailureShowsTextAndStaysOpen() {
    Bank b(Bank::numbered(1));
    // This step throws in place of applying, so the window has to catch the error and turn its
    // text into a message.
    SortForm w(b.state, b.ui, [] { throw DbError(QStringLiteral("disk I/O error")); });
    w.show();
    w.optSort[1]->click();
    w.cmdSort->click();
    QCOMPARE(b.ui.messages(), QStringList{QStringLiteral("disk I/O error")});
    QVERIFY(w.isVisible());
}

namespace {
// Runs the search and records which question the editor showed each time.
QList<qint64> runSearch(Bank& b) {
    QList<qint64> shown;
    // The callback notes the current DBQ each time the search asks for a redisplay, so the list
    // traces the path through the set.
    searchCommand(b.state, b.set.get(), b.ui, [&] { shown << b.set->currentDbq(); });
    return shown;
}
} // namespace

void TestSortSearch::searchFindsTextWithoutRegardToCase() {
    Bank b({QStringLiteral("Nothing here"), QStringLiteral("The abc of it"), QStringLiteral("none"),
            QStringLiteral("Abc at the start")});
    // Starting on the last question shows that the search begins at the first one wherever the
    // user was.
    b.set->moveLast();
    b.ui.type(QStringLiteral("ABC")).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);

    const QList<qint64> shown = runSearch(b);

    // Shown in turn are the first question as the start, the hits 2 and 4, and the first again
    // once the search is complete.
    QCOMPARE(shown, (QList<qint64>{1, 2, 4, 1}));
    QCOMPARE(b.ui.calls.first().kind, ScriptedInteraction::Kind::Input);
    QCOMPARE(b.ui.calls.first().text,
             QStringLiteral("Search Question Content\nPlease enter the Search String"));
    // Positions count from 1: in "The abc of it" the a is the fifth character. The message repeats
    // the search text as typed, not as found.
    QCOMPARE(
        b.ui.messages(),
        (QStringList{QStringLiteral("Search String = ABC -- at position 5.\n\nThe abc of it"),
                     QStringLiteral("Search String = ABC -- at position 1.\n\nAbc at the start"),
                     QStringLiteral("Search Complete.")}));
    QCOMPARE(b.ui.calls.at(1).title, QStringLiteral("Continue Searching?"));
    QCOMPARE(b.ui.calls.at(1).buttons, UserInteraction::Buttons::OkCancel);
    QCOMPARE(b.ui.calls.last().title, QStringLiteral("Search"));
    QCOMPARE(b.ui.calls.last().buttons, UserInteraction::Buttons::Ok);
    QCOMPARE(b.set->position(), 0);
    // A null override cursor means that no wait cursor was left behind.
    QVERIFY(!QApplication::overrideCursor());
}

void TestSortSearch::searchCancelStaysOnTheQuestionFound() {
    Bank b({QStringLiteral("one"), QStringLiteral("two abc"), QStringLiteral("three ABC")});
    // In Scramble 2 order the hits come in that order's sequence.
    b.set->setSource(QString(), text(kSortOptions[5].clause));
    b.set->refresh();
    // Which of the two hits comes first depends on the stored scramble keys, so it is worked out
    // from the set.
    const qint64 firstHit =
        b.set->identifiers().indexOf(2) < b.set->identifiers().indexOf(3) ? 2 : 3;
    b.ui.type(QStringLiteral("abc")).answer(Answer::Cancel);

    const QList<qint64> shown = runSearch(b);

    // The start and one hit: after Cancel there is no return to the first question.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), firstHit);
    QCOMPARE(b.set->currentDbq(), firstHit);
    QCOMPARE(b.ui.messages().size(), 1);
    // The number is left open because it depends on the hit: 5 in "two abc", 7 in "three ABC".
    QVERIFY(
        b.ui.messages().first().startsWith(QStringLiteral("Search String = abc -- at position ")));
    QVERIFY(!QApplication::overrideCursor());
}

void TestSortSearch::searchWithoutHitOrText_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("closing");
    QTest::newRow("found nowhere") << false << "zebra" << text(search::kComplete);
    QTest::newRow("empty text") << false << "" << text(search::kNoSearchString);
    QTest::newRow("cancelled") << true << "" << text(search::kNoSearchString);
}

void TestSortSearch::searchWithoutHitOrText() {
    QFETCH(bool, cancel);
    QFETCH(QString, typed);
    QFETCH(QString, closing);
    Bank b({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    // Begins on the last of three questions, so that position 0 at the end proves a move.
    b.set->moveTo(2);
    if (cancel)
        b.ui.cancelInput();
    else
        b.ui.type(typed);

    runSearch(b);

    QCOMPARE(b.ui.messages(), QStringList{closing});
    QCOMPARE(b.ui.calls.last().title, QStringLiteral("Search"));
    QCOMPARE(b.set->position(), 0);
}

void TestSortSearch::searchNeedsFileAndQuestions() {
    {
        Bank b(Bank::numbered(2));
        b.state.currentFile.clear();
        QCOMPARE(runSearch(b).size(), 0);
        // Without a file the command has to stop before it touches the set or the callback, since
        // here one is null and the other empty.
        searchCommand(b.state, nullptr, b.ui, {});
        QCOMPARE(b.ui.messages(),
                 (QStringList{text(search::kPleaseOpenFile), text(search::kPleaseOpenFile)}));
    }
    // A file is open but holds no questions, which is a different case with its own message.
    Bank empty({});
    QCOMPARE(runSearch(empty).size(), 0);
    QCOMPARE(empty.ui.messages(), QStringList{text(search::kNoRecords)});
    QCOMPARE(empty.ui.calls.size(), 1); // no input box
}

QTEST_MAIN(TestSortSearch)
#include "tst_sortsearch.moc"
