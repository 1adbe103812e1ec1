// The statistics of a test, from the scores and from the results database alike.
#include "data/Database.h"
#include "data/ResultsDatabase.h"
#include "results/TestStatistics.h"
#include "support/ResultsEngine.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using results::TestStatistics;

// Checks the count, total, lowest, highest, mean and mean time of a test's takings, and how a
// number becomes text. Qt Test calls statistics and plainNumbers once for each row added by the
// matching _data slot. The same expected values are held against two results, one worked out from
// lists in memory and one read from a database filled with the same takings.
class TestTestStatistics : public QObject {
    Q_OBJECT

private slots:
    void statistics_data() {
        QTest::addColumn<QVariantList>("scores");
        QTest::addColumn<QVariantList>("timesUsed"); // seconds, by taking
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        // Takings without a score do not enter the lowest or the highest, so with no score at all
        // these read 100 and 0.
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        // The total is divided by all takings, scored or not: 90 over 2 gives 45. The comparison
        // is nearly exact, so 245 / 3 must come out already rounded to 81.67.
        QTest::addColumn<double>("mean");
        QTest::addColumn<QString>("meanTimeUsed");
        // 600, 750 and 901 s: 750.33 s, 12 minutes 30 seconds.
        QTest::newRow("three scores")
            << QVariantList{70.0, 80.0, 95.0} << QVariantList{600, 750, 901} << 3 << 245.0 << 70.0
            << 95.0 << 81.67 << "0:12:30";
        // Only the taking that kept its time counts in the mean: 1 h 1 s.
        QTest::newRow("one without score")
            << QVariantList{90.0, QVariant()} << QVariantList{3601, QVariant()} << 2 << 90.0 << 90.0
            << 90.0 << 45.0 << "1:00:01";
        // 89 and 90 s: 89.5 s, up to 90.
        QTest::newRow("none without score")
            << QVariantList{QVariant(), QVariant()} << QVariantList{89, 90} << 2 << 0.0 << 100.0
            << 0.0 << 0.0 << "0:01:30";
        QTest::newRow("no takings") << QVariantList{} << QVariantList{} << 0 << 0.0 << 100.0 << 0.0
                                    << 0.0 << "not recorded";
    }
    // Each case is checked on the scores and on a database holding them
    // under another spelling of the test name, beside takings of another test.
    void statistics() {
        QFETCH(QVariantList, scores);
        QFETCH(QVariantList, timesUsed);
        QTemporaryDir dir;
        Database db = openResults(test::newResultsPlace(dir.path()));
        int seq = 0;
        for (const QVariant& s : scores) {
            // testseq counts from 1, the lists from 0. A taking without a score still gets its
            // row, as it must count as a taking.
            db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq, score, timeused) "
                                   "VALUES ('js', 'UNIT 1', ?, ?, ?)"),
                    {seq + 1, s, timesUsed.value(seq)});
            ++seq;
        }
        // Were this row let in, the case of three scores would show 4 takings and a lowest of 5.
        db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq, score, timeused) "
                               "VALUES ('js', 'Unit 2', 1, 5, 7200)"));

        TestStatistics fromDb;
        fromDb = TestStatistics::ofTest(db, "unit 1");
        for (const TestStatistics& s : {TestStatistics::fromScores(scores, timesUsed), fromDb}) {
            QTEST(s.timesTaken, "count");
            QTEST(s.total, "total");
            QTEST(s.minimum, "lowest");
            QTEST(s.maximum, "highest");
            QTEST(s.mean, "mean");
            QTEST(results::meanTimeUsedText(s), "meanTimeUsed");
        }
    }

    void plainNumbers_data() {
        QTest::addColumn<double>("value");
        // When set, a number that is not negative gets a space where the minus sign would stand.
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("text");
        QTest::newRow("mean") << 81.666 << true << " 81.67";
        QTest::newRow("whole") << 245.0 << true << " 245";
        QTest::newRow("one decimal") << 45.5 << false << "45.5";
        QTest::newRow("zero") << 0.0 << true << " 0";
        QTest::newRow("negative") << -2.5 << true << "-2.5";
    }
    void plainNumbers() {
        QFETCH(double, value);
        QFETCH(bool, blank);
        QTEST(results::plainNumber(value, blank), "text");
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestTestStatistics)
#include "tst_teststatistics.moc"
