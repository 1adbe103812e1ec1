// Opening the history and responses grids of one test on a results database of
// 100,000 takings and 1,000,000 responses: the statement runs and every row is
// read, so that no read stays open on the connection.
#include "BenchResults.h"
#include "results/HistoryView.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

using namespace tobrin;
using namespace tobrin::results;
using bench::LargeResults;

namespace {

// A test of its own beside the large ones: 1,000 takings of 10 responses, so
// that its responses grid has 10,000 rows, in a database of 1,010,000.
const QString kSmallTest = QStringLiteral("Unit 11");

const QString& resultsWithSmallTest() {
    static const QString path = [] {
        const QString p = LargeResults::path();
        Database db = Database::open(p, DbKind::Shared);
        db.write([&] {
            QSqlQuery response(db.connection());
            response.prepare(QStringLiteral(
                "INSERT INTO response (ID, TestName, DateTime, Correct, Response, IsRight, "
                "TestSeq, QNbr, DBQ, OrigTest) VALUES (?,?,?,'B','C','N',1,?,?,'N/A')"));
            for (int s = 0; s < 1000; ++s)
                for (int q = 0; q < 10; ++q) {
                    response.bindValue(0, LargeResults::studentId(s));
                    response.bindValue(1, kSmallTest);
                    response.bindValue(2, QStringLiteral("2026-05-%1T09:%2:00")
                                              .arg(1 + s % 28, 2, 10, QLatin1Char('0'))
                                              .arg(q, 2, 10, QLatin1Char('0')));
                    response.bindValue(3, q + 1);
                    response.bindValue(4, 1000 + q);
                    if (!response.exec())
                        throwQueryError(response);
                }
        });
        return p;
    }();
    return path;
}

void openGrid(benchmark::State& state, ViewKind kind, const ViewSelection& selection,
              std::optional<int> sortColumn) {
    Database db = Database::open(resultsWithSmallTest(), DbKind::Shared);
    const ViewQuery query = viewQuery(kind, selection, sortColumn);
    int rows = 0;
    for (auto _ : state) {
        ResultsGridModel model(kind);
        model.load(db, query);
        rows = model.rowCount();
        benchmark::DoNotOptimize(model.data(model.index(rows - 1, 3)));
    }
    state.counters["first_rows"] = rows;
}

const ViewSelection kOneTest{ViewSelection::Mode::Test, {}, LargeResults::testName(3)};

// 10,000 history rows, in the order the engine returns them.
void BM_OpenHistoryOfTest(benchmark::State& state) {
    openGrid(state, ViewKind::History, kOneTest, std::nullopt);
}
BENCHMARK(BM_OpenHistoryOfTest)->Unit(benchmark::kMillisecond);

// The same rows after "&Sort" on the Score column (then Seq).
void BM_OpenHistorySortedByScore(benchmark::State& state) {
    openGrid(state, ViewKind::History, kOneTest, 7);
}
BENCHMARK(BM_OpenHistorySortedByScore)->Unit(benchmark::kMillisecond);

// 10,000 responses of a test, ordered by test name and time.
void BM_OpenResponsesOf10kTest(benchmark::State& state) {
    openGrid(state, ViewKind::Responses, {ViewSelection::Mode::Test, {}, kSmallTest}, std::nullopt);
}
BENCHMARK(BM_OpenResponsesOf10kTest)->Unit(benchmark::kMillisecond);

// 100,000 responses of a large test, ordered by test name and time.
void BM_OpenResponsesOfTest(benchmark::State& state) {
    openGrid(state, ViewKind::Responses, kOneTest, std::nullopt);
}
BENCHMARK(BM_OpenResponsesOfTest)->Unit(benchmark::kMillisecond);

// One student's 100 responses of the test.
void BM_OpenResponsesOfStudent(benchmark::State& state) {
    openGrid(state, ViewKind::Responses,
             {ViewSelection::Mode::OneStudentOfTest, LargeResults::studentId(42),
              LargeResults::testName(3)},
             std::nullopt);
}
BENCHMARK(BM_OpenResponsesOfStudent)->Unit(benchmark::kMillisecond);

// Statistics of the view ("S&tats" and the history report).
void BM_ViewStatistics(benchmark::State& state) {
    Database db = Database::open(LargeResults::path(), DbKind::Shared);
    for (auto _ : state)
        benchmark::DoNotOptimize(viewStatistics(db, kOneTest));
}
BENCHMARK(BM_ViewStatistics)->Unit(benchmark::kMillisecond);

} // namespace
