// Item analysis under load: one test taken 10,000 times (1,000 students, ten
// takings each) with 100 questions a taking, 1,000,000 responses in all, and
// the whole analysis of it.
#include "BenchItems.h"
#include "data/Database.h"
#include "results/ItemAnalysis.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace tobrin;

namespace {

using bench::LargeItemTest;

const QString& largeTest() {
    return LargeItemTest::path();
}

// The build happens once per process, so it is timed by hand and reported in the counter
// first_build_s. The loop only gives the library something to run, and its own time means nothing.
// The benchmark is registered first, because a call to largeTest() made earlier would leave the
// counter near zero.
void BM_BuildItemData(benchmark::State& state) {
    QElapsedTimer t;
    t.start();
    const QString& file = largeTest();
    state.counters["first_build_s"] = t.elapsed() / 1000.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.size());
}
BENCHMARK(BM_BuildItemData)->Iterations(1)->Unit(benchmark::kMillisecond);

// Arg: the takings counted (0 all, 1 first, 2 last, 3 exams).
void BM_ItemAnalysis(benchmark::State& state) {
    Database db = Database::open(largeTest(), DbKind::Shared, true);
    bench::measureItemAnalysis(state, db);
}
BENCHMARK(BM_ItemAnalysis)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
