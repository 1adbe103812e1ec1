// The statistics of a test, from the scores and from the results database alike.
#include "data/Database.h"
#include "data/ResultsDatabase.h"
#include "results/TestStatistics.h"
#include "support/ResultsEngine.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using results::TestStatistics;

// Checks the figures computed for a test's takings and the text form of a number. The same list of
// scores goes in by two routes, straight to the calculation and through rows of a results
// database, and both must give the same five figures. The second half covers how such figures are
// written out.
class TestTestStatistics : public QObject {
    Q_OBJECT

private slots:
    void statistics_data() {
        QTest::addColumn<QVariantList>("scores");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("mean");
        // 245 / 3 is 81.666..., and the expected 81.67 shows that the mean is rounded to two
        // decimals.
        QTest::newRow("three scores")
            << QVariantList{70.0, 80.0, 95.0} << 3 << 245.0 << 70.0 << 95.0 << 81.67;
        // A taking without a score counts as a taking and weighs on the mean, 90 / 2 = 45, but
        // leaves lowest and highest alone.
        QTest::newRow("one without score")
            << QVariantList{90.0, QVariant()} << 2 << 90.0 << 90.0 << 90.0 << 45.0;
        // With no score to compare, lowest stays at 100 and highest at 0, so lowest is above
        // highest here.
        QTest::newRow("none without score")
            << QVariantList{QVariant(), QVariant()} << 2 << 0.0 << 100.0 << 0.0 << 0.0;
        QTest::newRow("no takings") << QVariantList{} << 0 << 0.0 << 100.0 << 0.0 << 0.0;
    }
    // Each case is checked on the scores and on a database holding them
    // under another spelling of the test name, beside takings of another test.
    void statistics() {
        QFETCH(QVariantList, scores);
        QTemporaryDir dir;
        Database db = openResults(test::newResultsPlace(dir.path()));
        int seq = 0;
        for (const QVariant& s : scores)
            db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq, score) "
                                   "VALUES ('js', 'UNIT 1', ?, ?)"),
                    {++seq, s});
        // If takings of another test leaked in, this 5 would become the lowest score. It also
        // keeps the table from being empty in the "no takings" case.
        db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq, score) "
                               "VALUES ('js', 'Unit 2', 1, 5)"));

        TestStatistics fromDb;
        fromDb = TestStatistics::ofTest(db, "unit 1");
        for (const TestStatistics& s : {TestStatistics::fromScores(scores), fromDb}) {
            QTEST(s.timesTaken, "count");
            QTEST(s.total, "total");
            QTEST(s.minimum, "lowest");
            QTEST(s.maximum, "highest");
            QTEST(s.mean, "mean");
        }
    }

    void plainNumbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("text");
        // With blank set, a number that is not negative gets a space where a minus sign would
        // stand.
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
