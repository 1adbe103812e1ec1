/*
 * Checks the command that lists a bank's tests, by running it and comparing its output, error text
 * and exit code. One test fills a bank with tests and questions through SQL, closes it and
 * compares the printed counts. The other hands the command a wrong file or none and expects
 * nothing on standard output.
 */
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"

#include <QtTest>

using namespace tobrin;

namespace {

using Run = test::CliRun;
constexpr auto cli = test::runCli;

} // namespace

class TestCliTests : public QObject {
    Q_OBJECT
private slots:
    void listsTestsWithTheirCounts();
    void refusesWhatIsNotABank_data();
    void refusesWhatIsNotABank();
};

void TestCliTests::listsTestsWithTheirCounts() {
    test::AppFixture f;
    const QString path = f.newBank(QStringLiteral("bank & co.tbd"));
    {
        Database db = questionbank::open(path);
        for (int i = 1; i <= 4; ++i)
            db.exec(QStringLiteral("INSERT INTO Question (DBQ) VALUES (?)"), {i});
        // The accented name checks that UTF-8 survives from the bank to the printed line; "Empty"
        // gets no questions.
        for (const char* name : {"Unit 1", "Empty", "Général"})
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"),
                    {QString::fromUtf8(name)});
        for (const auto& [dbq, test] : QList<QPair<int, QString>>{
                 {1, "Unit 1"}, {2, "Unit 1"}, {4, "Unit 1"}, {9, "Unit 1"}, {3, "Général"}})
            db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"), {dbq, test});
    }
    const Run r = cli({QStringLiteral("tests"), path});
    // The tests appear in the order they were added, not by name, and one without questions is
    // listed with 0.
    QCOMPARE(r.exitCode, 0);
    // Question 9 is not in the file: it is not counted.
    QCOMPARE(r.out, QStringLiteral("Unit 1\t3\nEmpty\t0\nGénéral\t1\n"));
    QVERIFY(r.err.isEmpty());
}

void TestCliTests::refusesWhatIsNotABank_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("missing file") << "missing" << 1;
    QTest::newRow("results database") << "results" << 1;
    QTest::newRow("no file named") << "none" << 2;
}

void TestCliTests::refusesWhatIsNotABank() {
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    test::AppFixture f;
    QStringList args{QStringLiteral("tests")};
    // The kind "none" matches neither branch, so the command runs without a file and answers with
    // the usage code 2.
    if (kind == QLatin1String("missing"))
        args << f.dirs.file(QStringLiteral("nothing.tbd"));
    else if (kind == QLatin1String("results"))
        args << f.dirs.paths.resultsDb();
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliTests)
#include "tst_clitests.moc"
