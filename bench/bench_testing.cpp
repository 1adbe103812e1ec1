// The testing module under load: recording one answer in a results database
// of 1,000,000 response rows (finding the row and rewriting it, and a click
// through Taking::answerChoice), against a bare single-row commit on the same
// file in the same run; and building the "from each test" set over 30,000
// questions in 200 tests.
#include "data/Database.h"
#include "data/ProgramState.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"
#include "testing/ResultsStore.h"
#include "testing/Taking.h"
#include "testing/TakingQuestions.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace tobrin;
using namespace tobrin::testing;

namespace {

constexpr int kResponses = 1000000;
constexpr int kPerTaking = 50;
constexpr int kQuestions = 30000;
constexpr int kTests = 200;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// 20,000 takings of 50 answered questions each by 500 students, built once
// per process; the folder is the application directory of the takings below.
const QString& largeResults() {
    static QString file;
    if (!file.isEmpty())
        return file;
    file = folder().filePath(QStringLiteral("tbstudnt.sdb"));
    createDatabaseFile(file, SchemaKind::Results);
    Database db = Database::open(file, DbKind::Shared);
    db.write([&] {
        for (int i = 0; i < kResponses; ++i) {
            const int taking = i / kPerTaking;
            db.exec(QStringLiteral(
                        "INSERT INTO response (ID, TestName, TestSeq, Correct, Response, "
                        "IsRight, QNbr, DBQ, OrigTest, DateTime) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                    {QStringLiteral("student%1").arg(taking % 500),
                     QStringLiteral("Unit %1").arg(taking / 500), 1 + taking % 3,
                     QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("N"),
                     1 + i % kPerTaking, 1 + i % kPerTaking, QStringLiteral("N/A"),
                     QStringLiteral("2026-03-14T09:00:00")});
        }
        for (int s = 0; s < 500; ++s)
            db.exec(QStringLiteral("INSERT INTO student (id, lastname, firstname) VALUES (?,?,?)"),
                    {QStringLiteral("student%1").arg(s), QStringLiteral("Last%1").arg(s),
                     QStringLiteral("First%1").arg(s)});
    });
    // Every benchmark starts from the file itself, not from a log of the fill.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return file;
}

void reportLatencies(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Find the response row of one question of one taking (as showing a question
// does), rewrite it, commit.
void BM_RecordAnswer(benchmark::State& state) {
    ResultsStore store(Database::open(largeResults(), DbKind::Shared));
    const TakingKey key{QStringLiteral("student137"), QStringLiteral("Unit 7"), 1 + 3637 % 3};
    std::vector<double> ms;
    QElapsedTimer t;
    int i = 0;
    for (auto _ : state) {
        t.start();
        const std::optional<ResponseRow> row = store.findResponse(key, 1 + i % kPerTaking);
        RecordedAnswer a{(i % 2) ? QStringLiteral("B") : QStringLiteral("C"), std::nullopt,
                         QDateTime::currentDateTime(), QStringLiteral("N/A"),
                         (i % 2) ? QStringLiteral("Y") : QStringLiteral("N")};
        store.recordAnswer(row->rowid, a);
        ms.push_back(t.nsecsElapsed() / 1e6);
        ++i;
    }
    reportLatencies(state, ms);
}
BENCHMARK(BM_RecordAnswer)->Unit(benchmark::kMillisecond);

// A click on an answer: Taking::answerChoice on the question shown, in a new
// taking of 50 multiple-choice questions by a student of the large file.
void BM_AnswerChoice(benchmark::State& state) {
    const QString& results = largeResults();
    static const QString bank = [] {
        const QString shell = folder().filePath(QStringLiteral("tmshell-answer.tpl"));
        createDatabaseFile(shell, SchemaKind::QuestionBank);
        const QString path = folder().filePath(QStringLiteral("answer.tbd"));
        questionbank::createFromShell(shell, path);
        Database db = questionbank::open(path);
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Unit 7')"));
            for (int q = 1; q <= kPerTaking; ++q) {
                db.exec(
                    QStringLiteral(
                        "INSERT INTO Question (DBQ, Question, Correct, QType) VALUES (?,?,?,?)"),
                    {q, QStringLiteral("Question %1").arg(q), QStringLiteral("B"),
                     QStringLiteral("mc")});
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, 'Unit 7')"),
                        {q});
            }
        });
        return path;
    }();
    ProgramState program;
    program.paths.dataDir = QFileInfo(results).absolutePath();
    program.currentFile = bank;
    program.testType = QStringLiteral("e");
    program.randomMode = QStringLiteral("n");
    Taking taking(program, QStringLiteral("Unit 7"), QStringLiteral("student137"));
    taking.show(1);
    std::vector<double> ms;
    QElapsedTimer t;
    int i = 0;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(
            taking.answerChoice((++i % 2) ? QStringLiteral("B") : QStringLiteral("C")));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    reportLatencies(state, ms);
}
BENCHMARK(BM_AnswerChoice)->Unit(benchmark::kMillisecond);

// The bare single-row commit: one UPDATE of one row that no index covers, in
// its own transaction, on the same results file with the same settings.
void BM_BareCommit(benchmark::State& state) {
    Database db = Database::open(largeResults(), DbKind::Shared);
    std::vector<double> ms;
    QElapsedTimer t;
    int i = 0;
    for (auto _ : state) {
        t.start();
        db.write([&] {
            db.exec(QStringLiteral("UPDATE student SET comments = ? WHERE rowid = 1"),
                    {QString::number(++i)});
        });
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    reportLatencies(state, ms);
}
BENCHMARK(BM_BareCommit)->Unit(benchmark::kMillisecond);

// 30,000 questions, each in one of 200 tests.
const QString& largeBank() {
    static QString file;
    if (!file.isEmpty())
        return file;
    const QString shell = folder().filePath(QStringLiteral("tmshell.tpl"));
    createDatabaseFile(shell, SchemaKind::QuestionBank);
    file = folder().filePath(QStringLiteral("large.tbd"));
    questionbank::createFromShell(shell, file);
    Database db = questionbank::open(file);
    db.write([&] {
        for (int t = 1; t <= kTests; ++t)
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"),
                    {QStringLiteral("Test %1").arg(t)});
        for (int q = 1; q <= kQuestions; ++q) {
            db.exec(QStringLiteral(
                        "INSERT INTO Question (DBQ, Question, Correct, QType) VALUES (?,?,?,?)"),
                    {q, QStringLiteral("Question %1").arg(q), QStringLiteral("A"),
                     QStringLiteral("mc")});
            db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?,?)"),
                    {q, QStringLiteral("Test %1").arg(1 + q % kTests)});
        }
    });
    return file;
}

void BM_BuildEachTestSet(benchmark::State& state) {
    Database db = questionbank::open(largeBank());
    const UniformSource draw = clockSeededSource();
    for (auto _ : state) {
        const TakingQuestions set = buildTakingQuestions(
            db, QStringLiteral("e"), static_cast<int>(state.range(0)), {}, draw);
        benchmark::DoNotOptimize(set.setSize());
    }
}
BENCHMARK(BM_BuildEachTestSet)->Arg(5)->Arg(150)->Unit(benchmark::kMillisecond);

} // namespace
