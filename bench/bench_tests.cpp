// Tests of a large file: 30,000 questions, one test of 5,000 of them.
#include "BenchBank.h"
#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/QuestionBank.h"
#include "exams/RandomTest.h"
#include "exams/TestCatalogue.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace tobrin;

namespace {

constexpr int kQuestions = 30000;
constexpr int kTestSize = 5000;
const QString kBigTest = QStringLiteral("Big");

// Builds the file once per process: every sixth question is in the test "Big".
const QString& largeFile() {
    static QString file;
    if (!file.isEmpty())
        return file;
    file = bench::newBank(QStringLiteral("tests.tbd"));
    Database db = questionbank::open(file);
    QRandomGenerator rng(5);
    db.write([&] {
        db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {kBigTest});
        for (int i = 1; i <= kQuestions; ++i) {
            db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, QType, R1, R2) "
                                   "VALUES (?, ?, 'mc', ?, ?)"),
                    {i, QStringLiteral("Which statement about item %1 is correct?").arg(i),
                     rng.bounded(46000), rng.bounded(46000)});
            if (i % (kQuestions / kTestSize) == 0)
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"),
                        {i, kBigTest});
        }
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {kQuestions});
    });
    return file;
}

// "&Create Test" drawing 1,000 of the 30,000 questions: the checks, the draw
// and the new test written (one transaction). The test is deleted again
// outside the timing.
void BM_DrawFromFileAndWrite(benchmark::State& state) {
    const QString& file = largeFile();
    exams::RandomTestRequest request;
    request.option = exams::RandomOption::FromFile;
    request.fileCount = QStringLiteral("1000");
    request.name = QStringLiteral("Random");
    for (auto _ : state) {
        const exams::RandomTestReport report =
            exams::createRandomTest(file, request, exams::clockSeededRandom());
        state.PauseTiming();
        if (report.result.drawn != 1000)
            state.SkipWithError("the draw did not write 1,000 questions");
        Database db = questionbank::open(file);
        exams::deleteTest(db, request.name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawFromFileAndWrite)->Unit(benchmark::kMillisecond);

// Selecting the test of 5,000 questions for the editor: its question set is
// read in the order in force and the editor moves to the last and first.
void BM_SelectTestIntoEditor(benchmark::State& state) {
    QuestionSet set(largeFile());
    const int option = static_cast<int>(state.range(0));
    const QString clause =
        option < 0 ? QString() : QLatin1String(kSortOptions[static_cast<size_t>(option)].clause);
    for (auto _ : state) {
        set.setSource(kBigTest, clause);
        set.refresh();
        set.moveLast();
        set.moveFirst();
        benchmark::DoNotOptimize(set.count());
    }
    if (set.count() != kTestSize)
        state.SkipWithError("the test does not hold 5,000 questions");
    state.SetLabel(option < 0 ? "no order" : kSortOptions[static_cast<size_t>(option)].caption);
}
BENCHMARK(BM_SelectTestIntoEditor)->Arg(-1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
