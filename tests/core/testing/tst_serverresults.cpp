// Takings shared by many stations: numbers and answers of concurrent takers, and
// a connection to the results server cut in the middle of a taking, or just
// after the server committed a change and before the station heard so.
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "results/Students.h"
#include "support/AppFixture.h"
#include "support/PgCluster.h"
#include "support/PgProxy.h"
#include "support/ResultsEngine.h"
#include "support/Stations.h"
#include "testing/ResultsStore.h"

#include <QtTest>

#include <map>

using namespace tobrin;
using namespace tobrin::testing;

namespace {

const QDateTime kShown(QDate(2026, 5, 4), QTime(10, 0));

TakingStart startOf(const QString& id, const QString& test) {
    return TakingStart{id, test, QStringLiteral("Exam"), QStringLiteral("Taker, ") + id, kShown};
}

RecordedAnswer choice(const QString& letter, bool right) {
    return RecordedAnswer{letter, std::nullopt, kShown.addSecs(30), QStringLiteral("N/A"),
                          right ? QStringLiteral("Y") : QStringLiteral("N")};
}

} // namespace

class TestServerResults : public QObject {
    Q_OBJECT

private slots:
    // 16 stations at once, each with its own connection. Four threads share
    // each student, each spelling the I.D. in another letter case, and every
    // thread goes round two tests in four spellings, starting at another one
    // (so each student takes each test 4 + 3 + 2 + 3 = 12 times): the numbers of one student and
    // test must run 1, 2, 3 ... without a gap or a repeat, and each taking
    // keeps its three answers (key A; answered A, B, A: two right).
    void concurrentTakersGetGapFreeNumbersAndKeepTheirAnswers() {
        test::AppFixture f;
        const AppPaths paths = f.state.paths;
        constexpr int kThreads = 16;
        constexpr int kTakings = 6;
        const QStringList spellings{"amy", "AMY", "Amy", "aMY"};
        const QStringList tests{"Unit 1", "UNIT 1", "Unit 2", "unit 2"};
        const QStringList failures =
            test::runStations(paths, kThreads, [&](ResultsStore& store, int t) {
                const QString id = QStringLiteral("%1%2").arg(spellings[t / 4]).arg(t % 4);
                for (int i = 0; i < kTakings; ++i) {
                    const QString test = tests[(t / 4 + i) % tests.size()];
                    const int seq = store.openTaking(startOf(id, test));
                    const TakingKey key{id, test, seq};
                    const char* chosen[] = {"A", "B", "A"};
                    for (int q = 0; q < 3; ++q) {
                        const ResponseRow row = store.addResponse(
                            key, 100 + q, q + 1, QStringLiteral("A"), std::nullopt, kShown);
                        store.recordAnswer(row.rowid,
                                           choice(QString::fromLatin1(chosen[q]), q != 1));
                    }
                    store.closeTaking(key, TakingResult{3, store.countRight(key), 66.67,
                                                        kShown.addSecs(60), QString()});
                }
            });
        for (const QString& failure : failures)
            QVERIFY2(failure.isEmpty(), qPrintable(failure));

        Database db = openResults(paths);
        // Students "amy0" … "amy3", each taken by four threads, six takings a
        // thread over two tests: 12 takings of each test per student.
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT lower(id), lower(testname), testseq FROM test ORDER BY 1, 2, 3"));
        std::map<QString, QList<int>> numbers;
        while (q.next())
            numbers[q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()]
                << q.value(2).toInt();
        QCOMPARE(numbers.size(), size_t(8));
        QList<int> oneToTwelve;
        for (int n = 1; n <= 12; ++n)
            oneToTwelve << n;
        for (const auto& [taker, seqs] : numbers)
            QVERIFY2(seqs == oneToTwelve, qPrintable(taker));

        // 96 takings of three answers each, none lost and none twice.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM response")).toInt(), 288);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM response WHERE Response IS NULL"))
                     .toInt(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT ID, TestName, TestSeq, "
                                          "DBQ FROM response GROUP BY ID, TestName, TestSeq, DBQ "
                                          "HAVING count(*) > 1) AS twice"))
                     .toInt(),
                 0);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT count(*) FROM response WHERE IsRight = 'Y'")).toInt(),
            192);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT count(*) FROM test WHERE nbrcorrect = 2")).toInt(),
            96);
    }

    // The server restarts (every session cut) between two steps of a taking.
    // The step after it is done once, on a new connection, or fails with a
    // DbError that says so: never lost without a word, never done twice.
    void stepAfterALostConnectionIsDoneOnce_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("answer") << "answer";
        QTest::newRow("next question shown") << "show";
        QTest::newRow("finish") << "finish";
        QTest::newRow("next taking") << "open";
    }
    void stepAfterALostConnectionIsDoneOnce() {
        if (!test::resultsOnTestServer())
            QSKIP("A results file has no connection that a server restart could cut.");
        QFETCH(QString, step);
        test::AppFixture f;
        ResultsStore store(f.state.paths);
        const QString id = QStringLiteral("js");
        const QString unit = QStringLiteral("Unit 1");
        const int seq = store.openTaking(startOf(id, unit));
        const TakingKey key{id, unit, seq};
        const ResponseRow first =
            store.addResponse(key, 11, 1, QStringLiteral("A"), std::nullopt, kShown);
        store.recordAnswer(first.rowid, choice(QStringLiteral("A"), true));
        const ResponseRow second =
            store.addResponse(key, 12, 2, QStringLiteral("B"), std::nullopt, kShown);

        QString why;
        QVERIFY2(test::sharedCluster().restart(&why), qPrintable(why));

        bool done = true;
        QString message;
        try {
            if (step == QLatin1String("answer"))
                store.recordAnswer(second.rowid, choice(QStringLiteral("B"), true));
            else if (step == QLatin1String("show"))
                store.addResponse(key, 13, 3, QStringLiteral("C"), std::nullopt, kShown);
            else if (step == QLatin1String("finish"))
                store.closeTaking(key, TakingResult{2, 1, 50.0, kShown.addSecs(60), QString()});
            else
                QCOMPARE(store.openTaking(startOf(id, unit)), seq + 1);
        } catch (const DbError& e) {
            done = false;
            message = e.message();
        }

        // What the server holds, seen through a connection of its own.
        Database check = openResults(f.state.paths);
        const auto count = [&](const QString& sql) { return check.scalar(sql).toInt(); };
        if (!done) {
            // The student is told; the step left nothing behind.
            QVERIFY(!message.isEmpty());
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response")), 2);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM test")), 1);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response WHERE Response = 'B'")),
                     0);
            return;
        }
        // The answers before the cut are all there.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response WHERE DBQ = 11 AND "
                                      "Response = 'A' AND IsRight = 'Y'")),
                 1);
        if (step == QLatin1String("answer")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response")), 2);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response WHERE DBQ = 12 AND "
                                          "Response = 'B' AND IsRight = 'Y'")),
                     1);
            QCOMPARE(store.countRight(key), 2);
        } else if (step == QLatin1String("show")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response")), 3);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response WHERE DBQ = 13")), 1);
        } else if (step == QLatin1String("finish")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM test WHERE nbrquest = 2 AND "
                                          "nbrcorrect = 1 AND score = 50")),
                     1);
        } else {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM test")), 2);
            QCOMPARE(count(QStringLiteral("SELECT max(testseq) FROM test")), seq + 1);
        }
    }

    // The server commits a step and the connection breaks before its answer
    // reaches the station. The station asks the server what became of it and
    // does not do it again: one taking, one response row, one student.
    void stepWhoseCommitWasNotHeardIsDoneOnce_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("taking opened") << "open";
        QTest::newRow("next question shown") << "show";
        QTest::newRow("answer") << "answer";
        QTest::newRow("finish") << "finish";
        QTest::newRow("new student saved") << "student";
    }
    void stepWhoseCommitWasNotHeardIsDoneOnce() {
        if (!test::resultsOnTestServer())
            QSKIP("A results file has no connection that could break after a commit.");
        QFETCH(QString, step);
        test::AppFixture f;
        const test::PgCluster& cluster = test::sharedCluster();
        test::PgProxy proxy(cluster.socketDir(), cluster.port());
        QVERIFY(proxy.isListening());
        AppPaths paths = f.state.paths;
        paths.resultsServer = proxy.through(paths.resultsServer);
        QVERIFY(paths.resultsServer.contains(proxy.socketDir()));

        ResultsStore store(paths);
        const QString id = QStringLiteral("js");
        const QString unit = QStringLiteral("Unit 1");
        if (step == QLatin1String("open")) {
            proxy.loseCommitAnswers(1);
            QCOMPARE(store.openTaking(startOf(id, unit)), 1);
        } else if (step == QLatin1String("student")) {
            Database db = openResults(paths);
            results::StudentRecord amy;
            amy.values[0] = QStringLiteral("amy");
            amy.values[1] = QStringLiteral("Adams");
            proxy.loseCommitAnswers(1);
            try {
                QVERIFY(results::Students(db).save(amy) > 0);
            } catch (const results::StudentRefused& e) {
                QFAIL(qPrintable(e.message()));
            }
        } else {
            const int seq = store.openTaking(startOf(id, unit));
            const TakingKey key{id, unit, seq};
            const ResponseRow first =
                store.addResponse(key, 11, 1, QStringLiteral("A"), std::nullopt, kShown);
            proxy.loseCommitAnswers(1);
            if (step == QLatin1String("show"))
                store.addResponse(key, 12, 2, QStringLiteral("B"), std::nullopt, kShown);
            else if (step == QLatin1String("answer"))
                store.recordAnswer(first.rowid, choice(QStringLiteral("A"), true));
            else
                store.closeTaking(key, TakingResult{1, 0, 0.0, kShown.addSecs(60), QString()});
        }
        QCOMPARE(proxy.lostCommitAnswers(), 1);

        Database check = openResults(f.state.paths);
        const auto count = [&](const QString& sql) { return check.scalar(sql).toInt(); };
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM test")),
                 step == QLatin1String("student") ? 0 : 1);
        if (step == QLatin1String("student")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM student WHERE id = 'AMY'")), 1);
        } else if (step == QLatin1String("show")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response")), 2);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response WHERE DBQ = 12")), 1);
        } else if (step == QLatin1String("answer")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM response WHERE DBQ = 11 AND "
                                          "Response = 'A' AND IsRight = 'Y'")),
                     1);
        } else if (step == QLatin1String("finish")) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM test WHERE nbrquest = 1 AND "
                                          "datetime IS NOT NULL")),
                     1);
        }
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestServerResults)
#include "tst_serverresults.moc"
