/*
 * Copies tests between question banks and checks the numbering, the copied fields and the state
 * left behind by a refusal or a cancel. sourceBank and destinationBank build two small banks with
 * known numbers; the tests run copyTest, copyTestToNewFile or copyWholeFile on them and read the
 * result through copiedRows and lastDbq. Where nothing may change, the rows of the destination are
 * listed before and after and compared. The last test covers listing and deleting tests.
 */
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"
#include "fileutil/TestCopy.h"
#include "support/AppFixture.h"
#include "support/BankFiles.h"
#include "support/TestBank.h"

#include <QDir>
#include <QtTest>

using namespace tobrin;
using namespace tobrin::fileutil;

namespace {

// Source: questions 1..6, "Unit 1" holds 2, 4 and 5 (4 twice is impossible by
// the key; question 9 is not in the file), "Empty" none.
QString sourceBank(const test::AppFixture& f) {
    const QString path = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(path, 6, {{"Unit 1", {5, 2, 4, 9}}, {"Empty", {}}});
    Database db = questionbank::open(path);
    // Derives the values from the DBQ, so a copied row shows which question it came from even
    // after it gets a new number: question 4 has "ans4", "n4" and R1 104.
    db.exec(QStringLiteral("UPDATE Question SET A = 'ans' || DBQ, Correct = 'B', QType = 'mc', "
                           "R1 = 100 + DBQ, picwidth = 1.5, Notes = 'n' || DBQ"));
    return path;
}

// Destination: questions 1..3, Lastdbq 10, test "Other" with question 1.
QString destinationBank(const test::AppFixture& f) {
    const QString path = f.newBank(QStringLiteral("dest.tbd"));
    test::fillBank(path, 3, {{"Other", {1}}});
    Database db = questionbank::open(path);
    // Set well above the highest question number, 3, so that the tests can tell whether new
    // numbers follow the counter (11) or the highest DBQ (4).
    db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 10"));
    return path;
}

// "DBQ:Question:A:Notes:R1:picwidth" of each question of the test, by DBQ.
QStringList copiedRows(const QString& path, const QString& test) {
    const Database db = questionbank::open(path);
    // The inner join drops a test entry whose question is not in the file, such as number 9 in the
    // source.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT Question.DBQ, Question, A, Notes, R1, picwidth FROM Question "
                       "INNER JOIN QTest ON QTest.DBQ = Question.DBQ WHERE TestName = ? "
                       "ORDER BY Question.DBQ"),
        {test});
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 6; ++i)
            fields << q.value(i).toString();
        rows << fields.join(u':');
    }
    return rows;
}

qint64 lastDbq(const QString& path) {
    return questionbank::open(path)
        .scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl"))
        .toLongLong();
}

// What "Unit 1" must look like in the destination: source questions 2, 4 and 5, in that order,
// renumbered from 11 because Lastdbq was 10. The last digits of R1 still give the old number.
const QStringList kCopiedUnit1 = {"11:Question 2:ans2:n2:102:1.5", "12:Question 4:ans4:n4:104:1.5",
                                  "13:Question 5:ans5:n5:105:1.5"};

} // namespace

class TestTestCopy : public QObject {
    Q_OBJECT
private slots:
    void copiesIntoAnExistingFile();
    void copiesFieldsByName();
    void refusesAndWritesNothing_data();
    void refusesAndWritesNothing();
    void cancelLeavesTheDestinationAsItWas();
    void copiesIntoANewFile();
    void makesTheNewFileEvenWithoutATest();
    void refusesAnExistingNewFile();
    void copiesAWholeFile();
    void listsAndDeletesTests();
};

void TestTestCopy::copiesIntoAnExistingFile() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = destinationBank(f);
    const CopyResult r = copyTest(src, QStringLiteral("Unit 1"), dst);
    QCOMPARE(r.questions, 3);
    QCOMPARE(r.firstDbq, 11);
    QCOMPARE(r.lastDbq, 13);
    QCOMPARE(copiedRows(dst, QStringLiteral("Unit 1")), kCopiedUnit1);
    // The counter ends one past the last copied number, 13, so the next question taken gets 15 and
    // 14 stays unused.
    QCOMPARE(lastDbq(dst), 14);
    Database db = questionbank::open(dst);
    QCOMPARE(exams::testNames(db), (QStringList{"Other", "Unit 1"}));
    QCOMPARE(questionbank::takeNextDbq(db), 15);
}

void TestTestCopy::copiesFieldsByName() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = destinationBank(f);
    // Both files hold the Question fields in another order than the schema's.
    QStringList reversed = test::bankfiles::schemaColumns();
    std::reverse(reversed.begin(), reversed.end());
    test::bankfiles::rebuildQuestionTable(src, reversed);
    QStringList rotated = test::bankfiles::schemaColumns();
    std::rotate(rotated.begin(), rotated.begin() + 5, rotated.end());
    test::bankfiles::rebuildQuestionTable(dst, rotated);
    copyTest(src, QStringLiteral("Unit 1"), dst);
    QCOMPARE(copiedRows(dst, QStringLiteral("Unit 1")), kCopiedUnit1);
}

void TestTestCopy::refusesAndWritesNothing_data() {
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("message");
    QTest::newRow("no test chosen") << "" << test::text(kSelectTest);
    QTest::newRow("already there, other case") << "OTHER" << test::text(kTestExists);
    QTest::newRow("no questions") << "Empty" << test::text(kNoQuestions);
}

void TestTestCopy::refusesAndWritesNothing() {
    // This variable does not hide the namespace of the same name: a name before :: is looked up
    // without regard to variables, so test::AppFixture still compiles.
    QFETCH(QString, test);
    QFETCH(QString, message);
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = destinationBank(f);
    {
        // Gives the source a test "Other" with a question in it. Otherwise the "OTHER" row could
        // be refused because the source lacks the test or has nothing to copy, and not because the
        // destination already holds it. The block closes the connection before the copy starts.
        Database db = questionbank::open(src);
        exams::addTest(db, QStringLiteral("Other"));
        exams::assign(db, 3, QStringLiteral("Other"));
    }
    const QStringList before = test::bankRows(dst);
    try {
        copyTest(src, test, dst);
        QFAIL("the copy went ahead");
    } catch (const Refused& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(test::bankRows(dst), before);
    QCOMPARE(lastDbq(dst), 10);
}

void TestTestCopy::cancelLeavesTheDestinationAsItWas() {
    test::AppFixture f;
    const QString src = f.newBank(QStringLiteral("source.tbd"));
    QList<qint64> ids;
    for (int i = 1; i <= 400; ++i)
        ids << i;
    test::fillBank(src, 400, {{"Big", ids}});
    const QString dst = destinationBank(f);
    const QStringList before = test::bankRows(dst);
    // The callback allows progress up to 199 and refuses from 200 on, so the cancel can come when
    // part of the 400 questions has been copied. What was copied by then must be undone, the
    // counter included.
    QVERIFY_THROWS_EXCEPTION(Cancelled, copyTest(src, QStringLiteral("Big"), dst,
                                                 [](qint64 done, qint64) { return done < 200; }));
    QCOMPARE(test::bankRows(dst), before);
    QCOMPARE(lastDbq(dst), 10);
}

void TestTestCopy::copiesIntoANewFile() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = newBankPath(f.dirs.root.path(), QStringLiteral("unit"));
    QCOMPARE(dst, f.dirs.file(QStringLiteral("unit.tbd")));
    const CopyResult r =
        copyTestToNewFile(src, QStringLiteral("Unit 1"), f.dirs.paths.templateShell(), dst);
    // A new file starts counting from nothing, so the three questions get 1 to 3 and Lastdbq ends
    // at 4, one past the last as in an existing file.
    QCOMPARE(r.firstDbq, 1);
    QCOMPARE(copiedRows(dst, QStringLiteral("Unit 1")).first(),
             QStringLiteral("1:Question 2:ans2:n2:102:1.5"));
    QCOMPARE(lastDbq(dst), 4);

    // A cancel leaves no file.
    const QString other = f.dirs.file(QStringLiteral("other.tbd"));
    QVERIFY_THROWS_EXCEPTION(Cancelled, copyTestToNewFile(src, QStringLiteral("Unit 1"),
                                                          f.dirs.paths.templateShell(), other,
                                                          [](qint64, qint64) { return false; }));
    QVERIFY(!QFileInfo::exists(other));
    // Also looks for hidden files starting with ".other", so a temporary file left beside the
    // target would fail the test.
    QCOMPARE(
        QDir(f.dirs.root.path()).entryList({QStringLiteral(".other*")}, QDir::Hidden | QDir::Files),
        QStringList());
}

void TestTestCopy::makesTheNewFileEvenWithoutATest() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = f.dirs.file(QStringLiteral("unit.tbd"));
    try {
        copyTestToNewFile(src, QString(), f.dirs.paths.templateShell(), dst);
        QFAIL("no refusal");
    } catch (const Refused& e) {
        QCOMPARE(e.message(), test::text(kSelectTest));
    }
    // The refusal comes after the file has been made: it exists as a bank with no questions.
    // Callers therefore cannot take a Refused here to mean that nothing was written.
    QCOMPARE(test::bankRows(dst), QStringList());
}

void TestTestCopy::refusesAnExistingNewFile() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = destinationBank(f);
    const QStringList before = test::bankRows(dst);
    // Neither way of making a new file may replace one that exists. The destination's rows are
    // compared afterwards to show that it was not touched.
    QVERIFY_THROWS_EXCEPTION(DbError, copyTestToNewFile(src, QStringLiteral("Unit 1"),
                                                        f.dirs.paths.templateShell(), dst));
    QVERIFY_THROWS_EXCEPTION(DbError, copyWholeFile(src, dst));
    QCOMPARE(test::bankRows(dst), before);
}

void TestTestCopy::copiesAWholeFile() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    const QString dst = f.dirs.file(QStringLiteral("whole.tbd"));
    copyWholeFile(src, dst);
    // Unlike copyTest, a whole copy keeps the numbers and the counter as they are.
    QCOMPARE(test::bankRows(dst), test::bankRows(src));
    QCOMPARE(lastDbq(dst), lastDbq(src));
}

void TestTestCopy::listsAndDeletesTests() {
    test::AppFixture f;
    const QString src = sourceBank(f);
    // The names are not in alphabetical order: "Unit 1" comes before "Empty", as in the list
    // sourceBank passes to fillBank.
    QCOMPARE(listTests(src), (QStringList{"Unit 1", "Empty"}));
    // Written in another case than the stored name, which must still match.
    deleteTest(src, QStringLiteral("unit 1"));
    QCOMPARE(listTests(src), QStringList{"Empty"});
    QCOMPARE(test::writtenOrder(src, QStringLiteral("Unit 1")), QList<qint64>());
    // The questions stay.
    QCOMPARE(
        questionbank::open(src).scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(), 6);
    // Deleting a test that is already gone is an error, not a silent success.
    QVERIFY_THROWS_EXCEPTION(DbError, deleteTest(src, QStringLiteral("Unit 1")));

    // What is not a question bank.
    const QString text = f.dirs.file(QStringLiteral("notes.tbd"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The name ends in .tbd but the content is plain text, so the refusal has to come from what
    // the file holds and not from its extension.
    file.write("just text\n");
    file.close();
    try {
        listTests(text);
        QFAIL("listed");
    } catch (const Refused& e) {
        QCOMPARE(e.message(), test::text(kNotTbFile));
    }
}

QTEST_GUILESS_MAIN(TestTestCopy)
#include "tst_testcopy.moc"
