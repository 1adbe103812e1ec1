/*
 * Checks the catalogue functions that read and change the tests of a question bank, and the
 * drawing of a random test from chosen sources. Each test builds a Bank, which makes a bank file
 * of its own, calls the functions through a Database opened on it, and compares their results or
 * the rows read back by path. Failure cases take contents() after the setup and compare it again
 * after the call, so a change left half done shows up.
 */
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "exams/RandomTest.h"
#include "exams/TestCatalogue.h"
#include "support/AppFixture.h"
#include "support/TestBank.h"

#include <QtTest>

using namespace tobrin;
using namespace tobrin::exams;

namespace {

// A bank of questions 1..n with the tests given.
struct Bank : test::AppFixture {
    QString path;

    explicit Bank(int questions, const test::BankTests& tests = {}) {
        path = newBank();
        test::fillBank(path, questions, tests);
    }

    Database db() const { return questionbank::open(path); }
    QStringList contents() const { return test::bankRows(path); }
    QList<qint64> written(const QString& name) const { return test::writtenOrder(path, name); }
};

using test::fixedRandom;

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: they fill the table for
// the slot of the same name, which then runs once per row. The slots share no member, so they can
// run alone or in any order.
class TestTestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void readsTestsInFileOrderWithCounts();
    void changesAndTheirCounts();
    void keysRefuseDuplicatesAndEmptyNames_data();
    void keysRefuseDuplicatesAndEmptyNames();
    void removingWhatIsNotThereIsAFailure_data();
    void removingWhatIsNotThereIsAFailure();

    void randomTestWrittenInDrawOrder();
    void drawOverSeveralTests();
    void nothingDrawnWritesNothing();
    void failedRandomTestWritesNothing_data();
    void failedRandomTestWritesNothing();
};

void TestTestCatalogue::readsTestsInFileOrderWithCounts() {
    Bank b(6, {{QStringLiteral("Unit 2"), {1, 2, 3}},
               {QStringLiteral("Final"), {6, 2}},
               {QStringLiteral("Empty"), {}}});
    // An assignment of a question that is gone is not counted.
    b.db().exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (99, 'Final')"));
    const Database db = b.db();
    QCOMPARE(testNames(db), (QStringList{"Unit 2", "Final", "Empty"}));
    const QList<TestSummary> summaries = testSummaries(db);
    QCOMPARE(summaries.size(), 3);
    QCOMPARE(summaries.at(1).name, QStringLiteral("Final"));
    QCOMPARE(summaries.at(0).questions, 3);
    // By now Final has three assignment rows, for questions 6, 2 and 99. The count is 2 because
    // the bank ends at question 6.
    QCOMPARE(summaries.at(1).questions, 2);
    QCOMPARE(summaries.at(2).questions, 0);
    QCOMPARE(questionCount(db, QStringLiteral("final")), 2); // names ignore case
    QCOMPARE(testsOfQuestion(db, 2), (QStringList{"Unit 2", "Final"}));
    // The questions come back in ascending order although they were assigned as 6, 2.
    // Bank::written() is the way to see the order of writing.
    QCOMPARE(testQuestions(db, QStringLiteral("Final")), (QList<qint64>{2, 6}));
    QCOMPARE(fileQuestions(db).size(), 6);
    QVERIFY(testExists(db, QStringLiteral("EMPTY")));
    QVERIFY(!testExists(db, QStringLiteral("Unit")));
}

void TestTestCatalogue::changesAndTheirCounts() {
    Bank b(4, {{QStringLiteral("Unit 1"), {1, 2, 3}}, {QStringLiteral("Other"), {3}}});
    Database db = b.db();
    addTest(db, QStringLiteral("Unit 2"));
    assign(db, 4, QStringLiteral("Unit 2"));
    assign(db, 1, QStringLiteral("Unit 2"));
    QCOMPARE(questionCount(db, QStringLiteral("Unit 2")), 2);
    // The other spelling must reach the assignment stored under "Unit 2"; unassign() throws when
    // it finds nothing to remove.
    unassign(db, 4, QStringLiteral("unit 2"));
    QCOMPARE(testsOfQuestion(db, 4), QStringList());

    // Deleting a test takes its assignments with it; its questions stay.
    deleteTest(db, QStringLiteral("Unit 1"));
    QCOMPARE(testNames(db), (QStringList{"Other", "Unit 2"}));
    // Counts the assignment rows themselves, since the names read above say nothing about rows
    // left behind under the deleted one.
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT count(*) FROM QTest WHERE TestName = 'Unit 1'")).toInt(),
        0);
    // Question 2 was in "Unit 1" alone and must still be in the file.
    QCOMPARE(fileQuestions(db), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(testsOfQuestion(db, 3), QStringList{"Other"});
    QCOMPARE(testsOfQuestion(db, 1), QStringList{"Unit 2"});
}

void TestTestCatalogue::keysRefuseDuplicatesAndEmptyNames_data() {
    QTest::addColumn<int>("change"); // 0 add a test, 1 assign question 1
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    // A name or assignment that exists is refused in the user's words, the
    // name compared without regard to case as the file compares it; an empty
    // name is left to the file's rule and the engine's text.
    QTest::newRow("test name taken, other case") << 0 << "unit 1"
                                                 << "A test named \"unit 1\" already exists.";
    QTest::newRow("empty test name") << 0 << ""
                                     << "NOT NULL";
    QTest::newRow("assignment exists") << 1 << "UNIT 1"
                                       << "This question is already in the test \"UNIT 1\".";
    QTest::newRow("assignment without a test") << 1 << ""
                                               << "NOT NULL";
}

void TestTestCatalogue::keysRefuseDuplicatesAndEmptyNames() {
    QFETCH(int, change);
    QFETCH(QString, name);
    QFETCH(QString, says);
    Bank b(2, {{QStringLiteral("Unit 1"), {1}}});
    const QStringList before = b.contents();
    Database db = b.db();
    try {
        if (change == 0)
            addTest(db, name);
        else
            assign(db, 1, name);
        QFAIL("the change was not refused");
    } catch (const DbError& e) {
        // A fragment is compared because two rows expect words from the engine's own message.
        // Catching by reference keeps the real type of the exception for the cast below.
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
        // Only a refusal of the user's choice is a CatalogueRefused.
        QCOMPARE(dynamic_cast<const CatalogueRefused*>(&e) != nullptr, !name.isEmpty());
    }
    QCOMPARE(b.contents(), before);
}

void TestTestCatalogue::removingWhatIsNotThereIsAFailure_data() {
    QTest::addColumn<int>("change"); // 0 delete a test, 1 unassign question 2
    QTest::addColumn<QString>("name");
    QTest::newRow("no such test") << 0 << "Unit 9";
    QTest::newRow("no test chosen") << 0 << "";
    QTest::newRow("question not in the test") << 1 << "Unit 1";
    QTest::newRow("no test chosen to leave") << 1 << "";
}

void TestTestCatalogue::removingWhatIsNotThereIsAFailure() {
    QFETCH(int, change);
    QFETCH(QString, name);
    Bank b(2, {{QStringLiteral("Unit 1"), {1}}});
    // Assignments left by an older program under a name with no test row.
    b.db().exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (2, 'Unit 9')"));
    // The snapshot includes the stray row, so deleting "Unit 9" must fail and also leave that row
    // where it is.
    const QStringList before = b.contents();
    Database db = b.db();
    try {
        if (change == 0)
            deleteTest(db, name);
        else
            unassign(db, 2, name);
        QFAIL("nothing was there, yet no failure");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), QString::fromLatin1(kNoCurrentRecord));
    }
    QCOMPARE(b.contents(), before);
}

void TestTestCatalogue::randomTestWrittenInDrawOrder() {
    Bank b(12, {{QStringLiteral("Even"), {2, 4, 6, 8, 10, 12}}});
    // A number r picks place int(r * n) of n questions, counted from 0: 0.99 * 6 = 5.94 gives
    // place 5, question 12; 0.0 gives question 2; 0.5 * 6 = 3 gives place 3, question 8.
    Database db = b.db();
    // Positions 6, 1, 4 of the test's list 2, 4, 6, 8, 10, 12.
    const DrawResult r =
        writeRandomTest(db, QStringLiteral("Quiz"), {DrawSource::test(QStringLiteral("Even"))}, 3,
                        fixedRandom({0.99, 0.0, 0.5}));
    QVERIFY(r.created);
    QCOMPARE(r.drawn, 3);
    QVERIFY(r.emptySources.isEmpty());
    QCOMPARE(b.written(QStringLiteral("Quiz")), (QList<qint64>{12, 2, 8}));
    QVERIFY(testExists(db, QStringLiteral("Quiz")));
}

void TestTestCatalogue::drawOverSeveralTests() {
    // Question 3 is in both tests; it is drawn from each and kept once.
    Bank b(5, {{QStringLiteral("A"), {1, 3}},
               {QStringLiteral("Empty"), {}},
               {QStringLiteral("B"), {3, 5}}});
    Database db = b.db();
    // The count of 5 is above the size of each source, so A and B both give all they have. 0.7 * 2
    // = 1.4 picks the second of A, question 3, and 0.1 picks question 1; from B, 0.2 picks
    // question 3 again and 0.8 picks question 5. The repeat is dropped and the first 3 keeps its
    // place.
    const DrawResult r = writeRandomTest(db, QStringLiteral("Mix"),
                                         {DrawSource::test(QStringLiteral("A")),
                                          DrawSource::test(QStringLiteral("Empty")),
                                          DrawSource::test(QStringLiteral("B"))},
                                         5, fixedRandom({0.7, 0.1, 0.2, 0.8}));
    QCOMPARE(r.emptySources, QStringList{"Empty"});
    QVERIFY(r.created);
    QCOMPARE(b.written(QStringLiteral("Mix")), (QList<qint64>{3, 1, 5}));
}

void TestTestCatalogue::nothingDrawnWritesNothing() {
    Bank b(0, {{QStringLiteral("Empty"), {}}});
    const QStringList before = b.contents();
    Database db = b.db();
    // With no question to pick, the outcome cannot depend on the generator, so one seeded by the
    // clock will do.
    const DrawResult r = writeRandomTest(
        db, QStringLiteral("New"), {DrawSource::test(QStringLiteral("Empty")), DrawSource::file()},
        3, clockSeededRandom());
    QVERIFY(!r.created);
    QCOMPARE(r.drawn, 0);
    // The whole file has no test name, so as a source it is reported by an empty string, in the
    // order the sources were given.
    QCOMPARE(r.emptySources, (QStringList{"Empty", QString()}));
    QCOMPARE(b.contents(), before);
}

void TestTestCatalogue::failedRandomTestWritesNothing_data() {
    QTest::addColumn<bool>("refuseOneRow"); // else the generator fails half-way
    QTest::newRow("a row refused by the file") << true;
    QTest::newRow("the draw fails") << false;
}

void TestTestCatalogue::failedRandomTestWritesNothing() {
    QFETCH(bool, refuseOneRow);
    Bank b(10, {{QStringLiteral("A"), {1, 2, 3, 4}}});
    if (refuseOneRow)
        b.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON QTest WHEN NEW.DBQ = 7 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = b.contents();
    Database db = b.db();
    // From "A" all four, then from the file 0.65 -> question 7 or a generator failure.
    const auto generator = fixedRandom({0.1, 0.3, 0.6, 0.9, 0.65, refuseOneRow ? 0.05 : 1.5});
    // The fifth number gives 0.65 * 10 = 6.5, place 6 of the file, which is question 7. Both
    // failures thus come after questions were drawn from "A", and whatever was written by then
    // must be undone.
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        writeRandomTest(db, QStringLiteral("New"),
                        {DrawSource::test(QStringLiteral("A")), DrawSource::file()}, 4, generator));
    QCOMPARE(b.contents(), before);
    // The row of the test itself must be absent too, not just its assignments.
    QVERIFY(!testExists(db, QStringLiteral("New")));
}

// Runs with a QCoreApplication, so no display is needed. The include below is required because a
// class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestTestCatalogue)
#include "tst_testcatalogue.moc"
