// Results on a PostgreSQL server under load. The server is a throw-away
// cluster of the machine's own server programs (tests/support/PgCluster),
// reached through its Unix socket and left with the server's own settings, so
// every commit is flushed to disk as on a school's server.
//
//  - BM_ServerRecordAnswer: 8 takers at once, each on a thread and connection
//    of its own, take tests through Taking as the test window does, showing
//    each question and recording its answer one by one; the median and 99th
//    percentile of recording one answer (Taking::answerChoice) and of showing
//    a question, over all takers.
//  - BM_ServerTestStatistics and BM_ServerItemAnalysis: the statistics of one
//    test and the item analysis of one test, on results of 1,000,000 responses.
//  - BM_ServerImport: `tobrin-cli results-server import` of a results file of
//    1,000,000 responses into an empty server database.
//
// The results are put on the server by the import itself, once per process,
// then vacuumed and analysed as the server's autovacuum does soon after, and
// written out (a checkpoint), so that the import's own load is over before
// anything is measured.
#include "BenchItems.h"
#include "BenchResults.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ProgramState.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"
#include "results/ItemAnalysis.h"
#include "results/ServerTransfer.h"
#include "results/TestStatistics.h"
#include "support/PgCluster.h"
#include "testing/Taking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

using namespace tobrin;
using bench::LargeItemTest;
using bench::LargeResults;

namespace {

// Stopped with the application object, while QProcess still works.
std::unique_ptr<test::PgCluster> g_cluster;

void stopCluster() {
    g_cluster.reset();
}

test::PgCluster& cluster() {
    if (!g_cluster) {
        QString why;
        g_cluster = test::PgCluster::start(&why);
        if (!g_cluster)
            qFatal("The PostgreSQL cluster did not start: %s", qPrintable(why));
        qAddPostRoutine(&stopCluster);
    }
    return *g_cluster;
}

QString connectionTo(const QString& database) {
    QString conn = cluster().connectionString();
    conn.replace(QStringLiteral("dbname=") + cluster().databaseName(),
                 QStringLiteral("dbname=") + database);
    return conn;
}

// A new database `name` on the cluster (one left from before is dropped) with
// the results tables; returns its connection string. Names are fixed ones of
// this file: a database name cannot be a bound parameter.
QString newServerDatabase(const QString& name) {
    {
        Database admin = Database::openServer(cluster().connectionString());
        if (admin
                .scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"),
                        {name})
                .toInt() > 0)
            admin.exec(QStringLiteral("DROP DATABASE ") + name);
        admin.exec(QStringLiteral("CREATE DATABASE ") + name);
    }
    const QString conn = connectionTo(name);
    Database db = Database::openServer(conn);
    createServerSchema(db);
    return conn;
}

// An empty file-options file, the second file an import reads.
const QString& emptyOptionsFile() {
    static const QString file = [] {
        const QString path = bench::workDir().filePath(QStringLiteral("FOpt.sdb"));
        createDatabaseFile(path, SchemaKind::FileOptions);
        return path;
    }();
    return file;
}

// A server database `name` holding the results file, imported into it.
QString importedOnce(const QString& name, const QString& resultsFile) {
    const QString conn = newServerDatabase(name);
    Database server = Database::openServer(conn);
    results::importIntoServer(server, Database::open(resultsFile, DbKind::Shared, true),
                              Database::open(emptyOptionsFile(), DbKind::Shared, true));
    server.exec(QStringLiteral("VACUUM ANALYZE"));
    // The import's pages written out now, not while the takers answer.
    server.exec(QStringLiteral("CHECKPOINT"));
    return conn;
}

// LargeResults: 100,000 takings of 10 tests, 1,000,000 responses.
const QString& largeResultsServer() {
    static const QString conn = importedOnce(QStringLiteral("large_results"), LargeResults::path());
    return conn;
}

// LargeItemTest: one test of 10,000 takings, 1,000,000 responses.
const QString& largeItemsServer() {
    static const QString conn = importedOnce(QStringLiteral("large_items"), LargeItemTest::path());
    return conn;
}

double percentile(std::vector<double>& ms, int p) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * static_cast<size_t>(p) / 100)];
}

void BM_ServerSetUp(benchmark::State& state) {
    QElapsedTimer t;
    t.start();
    const QString& results = largeResultsServer();
    const QString& items = largeItemsServer();
    state.counters["first_build_s"] = t.elapsed() / 1000.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(results.size() + items.size());
}
BENCHMARK(BM_ServerSetUp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Recording answers with 8 takers at once -------------------------------------------

constexpr int kTakers = 8;
constexpr int kTakingsEach = 10;
constexpr int kQuestionsPerTaking = 25;
const QString kTakersTest = LargeResults::testName(2);

// A question bank whose test (one of the tests of LargeResults, so the
// server already holds 100,000 responses under its name) has 25
// multiple-choice questions, keyed A to D in turn.
const QString& takersBank() {
    static const QString path = [] {
        const QString bank = bench::newBank(QStringLiteral("takers.tbd"));
        Database db = questionbank::open(bank);
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {kTakersTest});
            for (int q = 1; q <= kQuestionsPerTaking; ++q) {
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, Correct, "
                                       "QType) VALUES (?,?,?,?,?,?,?,?)"),
                        {q, QStringLiteral("Question %1").arg(q), QStringLiteral("one"),
                         QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                         QString(QLatin1Char(static_cast<char>('A' + q % 4))),
                         QStringLiteral("mc")});
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?,?)"),
                        {q, kTakersTest});
            }
        });
        return bank;
    }();
    return path;
}

// Each taker takes the test ten times: opening (a connection of its own),
// then for each question showing it and answering it, then Finish. Only the
// answer (and, apart, the showing) is timed.
void BM_ServerRecordAnswer(benchmark::State& state) {
    const QString conn = largeResultsServer();
    const QString bank = takersBank();
    std::vector<double> answers;
    std::vector<double> shows;
    QString failure;
    for (auto _ : state) {
        std::vector<std::vector<double>> answerMs(kTakers);
        std::vector<std::vector<double>> showMs(kTakers);
        QStringList failures(kTakers);
        std::atomic<int> ready{0};
        std::vector<QThread*> threads;
        for (int k = 0; k < kTakers; ++k) {
            threads.push_back(QThread::create([&, k] {
                try {
                    ProgramState program;
                    program.paths.dataDir = bench::workDir().path();
                    program.paths.resultsServer = conn;
                    program.currentFile = bank;
                    program.testType = QStringLiteral("e");
                    program.randomMode = QStringLiteral("n");
                    ++ready;
                    while (ready < kTakers)
                        QThread::yieldCurrentThread();
                    QElapsedTimer t;
                    for (int n = 0; n < kTakingsEach; ++n) {
                        testing::Taking taking(program, kTakersTest, LargeResults::studentId(k));
                        for (int q = 1; q <= taking.setSize(); ++q) {
                            t.start();
                            taking.show(q);
                            showMs[k].push_back(t.nsecsElapsed() / 1e6);
                            const QString letter(QLatin1Char(static_cast<char>('A' + (k + q) % 4)));
                            t.start();
                            taking.answerChoice(letter);
                            answerMs[k].push_back(t.nsecsElapsed() / 1e6);
                        }
                        taking.finish();
                    }
                } catch (const DbError& e) {
                    failures[k] = e.message();
                    ++ready;
                }
            }));
            threads.back()->start();
        }
        for (QThread* th : threads) {
            th->wait();
            delete th;
        }
        for (int k = 0; k < kTakers; ++k) {
            answers.insert(answers.end(), answerMs[k].begin(), answerMs[k].end());
            shows.insert(shows.end(), showMs[k].begin(), showMs[k].end());
            if (failure.isEmpty())
                failure = failures[k];
        }
    }
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    state.counters["answers"] = static_cast<double>(answers.size());
    state.counters["answer_p50_ms"] = percentile(answers, 50);
    state.counters["answer_p99_ms"] = percentile(answers, 99);
    state.counters["show_p50_ms"] = percentile(shows, 50);
    state.counters["show_p99_ms"] = percentile(shows, 99);
}
BENCHMARK(BM_ServerRecordAnswer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Statistics and item analysis -----------------------------------------------------

void BM_ServerTestStatistics(benchmark::State& state) {
    Database db = Database::openServer(largeResultsServer());
    const QString test = LargeResults::testName(4);
    int taken = 0;
    for (auto _ : state) {
        const results::TestStatistics s = results::TestStatistics::ofTest(db, test);
        taken = s.timesTaken;
    }
    if (taken != LargeResults::kTakings / LargeResults::kTests)
        state.SkipWithError("wrong count");
}
BENCHMARK(BM_ServerTestStatistics)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arg: the takings counted (0 all, 3 exams).
void BM_ServerItemAnalysis(benchmark::State& state) {
    Database db = Database::openServer(largeItemsServer());
    bench::measureItemAnalysis(state, db);
}
BENCHMARK(BM_ServerItemAnalysis)->Arg(0)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Import ------------------------------------------------------------------------------

// The import of LargeResults (1,000 students, 100,000 takings, 1,000,000
// responses) into a new, empty server database, made and dropped untimed.
void BM_ServerImport(benchmark::State& state) {
    const Database resultsFile = Database::open(LargeResults::path(), DbKind::Shared, true);
    const Database optionsFile = Database::open(emptyOptionsFile(), DbKind::Shared, true);
    const QString name = QStringLiteral("import_target");
    qint64 responses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Database> server;
        server.emplace(Database::openServer(newServerDatabase(name)));
        state.ResumeTiming();
        const QList<results::TableCheck> checks =
            results::importIntoServer(*server, resultsFile, optionsFile);
        state.PauseTiming();
        responses = checks.at(2).rows;
        server.reset();
        state.ResumeTiming();
    }
    if (responses != LargeResults::kResponses)
        state.SkipWithError("wrong row count");
    state.counters["responses"] = static_cast<double>(responses);
}
BENCHMARK(BM_ServerImport)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
