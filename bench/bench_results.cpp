// The results side under load, on a results database of 100,000 takings and
// 1,000,000 responses: the statistics of one test, and the export of one test
// (10,000 history rows, 100,000 responses) in both formats.
#include "BenchResults.h"
#include "data/Database.h"
#include "results/Exports.h"
#include "results/TestStatistics.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tobrin;
using bench::LargeResults;

namespace {

// path() is called once ahead of the loop and timed by a clock of its own, so the figure to read
// is the counter first_build_s, in seconds; the loop does nothing but read the length of the name.
void BM_BuildLargeResults(benchmark::State& state) {
    QElapsedTimer t;
    t.start();
    const QString& file = LargeResults::path();
    state.counters["first_build_s"] = t.elapsed() / 1000.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.size());
}
// One pass is enough, since the loop has no work to average.
BENCHMARK(BM_BuildLargeResults)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TestStatistics(benchmark::State& state) {
    Database db = Database::open(LargeResults::path(), DbKind::Shared);
    const QString test = LargeResults::testName(4);
    int taken = 0;
    for (auto _ : state) {
        const results::TestStatistics s = results::TestStatistics::ofTest(db, test);
        taken = s.timesTaken;
    }
    // Compares the count from the last pass with an even share of the takings per test; done after
    // the loop, it adds nothing to the time measured.
    if (taken != LargeResults::kTakings / LargeResults::kTests)
        state.SkipWithError("wrong count");
}
BENCHMARK(BM_TestStatistics)->Unit(benchmark::kMillisecond);

// Arg 0: tab-delimited; 1: CSV.
void BM_ExportTest(benchmark::State& state) {
    Database db = Database::open(LargeResults::path(), DbKind::Shared);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    const auto format =
        state.range(0) ? results::ExportFormat::Csv : results::ExportFormat::TabDelimited;
    for (auto _ : state)
        results::writeTestExport(db, LargeResults::testName(4), path, format);
    // Every pass is given the same path, and the size is read once, after the last of them.
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_ExportTest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
