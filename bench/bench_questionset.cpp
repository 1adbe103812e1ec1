// The editor's question set on a large file: 30,000 questions.
#include "BenchBank.h"
#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/QuestionBank.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace tobrin;

namespace {

constexpr int kQuestions = 30000;

// Builds the file once per process.
const QString& largeFile() {
    // The path doubles as the mark that the file was built: it is empty until the first call and
    // returned at once after that.
    static QString file;
    if (!file.isEmpty())
        return file;
    file = bench::newBank(QStringLiteral("large.tbd"));
    Database db = questionbank::open(file);
    // The seed is fixed, and values in a braced list are evaluated from left to right, so R1 and
    // R2 come out the same in every build.
    QRandomGenerator rng(7);
    const QString filler = QStringLiteral(
        "Which of the following statements about the water cycle is correct when the "
        "temperature of the surrounding air rises during a long summer afternoon? ");
    db.write([&] {
        for (int i = 1; i <= kQuestions; ++i) {
            // The filler is repeated one to four times and the number appended, so texts differ in
            // length and content: question 6 has three copies, then "6". Days stay within 1 to 28
            // to suit every month; question 30 is dated 2025-07-03.
            db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, Correct, RefCode, "
                                   "DateUpd, QType, R1, R2) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {i, filler.repeated(1 + i % 4) + QString::number(i), QStringLiteral("Evaporation"),
                     QStringLiteral("Condensation"), QStringLiteral("Precipitation"),
                     QStringLiteral("Collection"), QString(QChar(u'A' + i % 4)),
                     QStringLiteral("Chapter %1").arg(i % 37),
                     QStringLiteral("2025-%1-%2T10:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                     QStringList{"mc", "tf", "sa"}[i % 3], rng.bounded(46000), rng.bounded(46000)});
        }
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {kQuestions});
    });
    return file;
}

void BM_OpenInEditor(benchmark::State& state) {
    const QString& file = largeFile();
    for (auto _ : state) {
        // A new set in every pass, so the cost of opening is measured each time along with the
        // jumps to both ends.
        QuestionSet set(file);
        set.refresh();
        set.moveLast();
        set.moveFirst();
        benchmark::DoNotOptimize(set.count());
    }
}
BENCHMARK(BM_OpenInEditor)->Unit(benchmark::kMillisecond);

// Opening checks the layout and runs PRAGMA quick_check over the whole file.
void BM_OpenBank(benchmark::State& state) {
    const QString& file = largeFile();
    for (auto _ : state) {
        Database db = questionbank::open(file);
        benchmark::DoNotOptimize(db.isReadOnly());
    }
    // The label gives the file size, since a check that covers the whole file takes longer as the
    // file grows.
    state.SetLabel(QStringLiteral("%1 KiB").arg(QFileInfo(file).size() / 1024).toStdString());
}
BENCHMARK(BM_OpenBank)->Unit(benchmark::kMillisecond);

void BM_MoveToAnyRecord(benchmark::State& state) {
    QuestionSet set(largeFile());
    set.refresh();
    QRandomGenerator rng(11);
    for (auto _ : state) {
        // bounded() excludes its limit, so positions run from 0 to count() - 1, and the set must
        // not be empty. The fixed seed above repeats the same jumps on every run.
        set.moveTo(static_cast<int>(rng.bounded(set.count())));
        benchmark::DoNotOptimize(set.text(QField::Question));
    }
}
BENCHMARK(BM_MoveToAnyRecord)->Unit(benchmark::kMillisecond);

void BM_ApplyOrder(benchmark::State& state) {
    QuestionSet set(largeFile());
    // The argument is an index into kSortOptions, so the table needs at least as many entries as
    // the range registered below, 0 to 5.
    const QString clause = QLatin1String(kSortOptions[static_cast<size_t>(state.range(0))].clause);
    for (auto _ : state) {
        // The set is reused, so a pass measures changing the order and refreshing, not opening the
        // file.
        set.setSource(QString(), clause);
        set.refresh();
        benchmark::DoNotOptimize(set.currentDbq());
    }
    state.SetLabel(kSortOptions[static_cast<size_t>(state.range(0))].caption);
}
BENCHMARK(BM_ApplyOrder)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The word occurs in no text that largeFile() writes, so no early hit can cut the search short.
// Keep it that way when changing the filler.
void BM_SearchFindingNothing(benchmark::State& state) {
    QuestionSet set(largeFile());
    set.refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(set.find(QStringLiteral("photosynthesis")));
}
BENCHMARK(BM_SearchFindingNothing)->Unit(benchmark::kMillisecond);

// Every question holds the text: the first hit, from a position half-way through.
void BM_SearchFindingEveryQuestion(benchmark::State& state) {
    // The stored text is in lower case and the search in capitals, so a hit depends on matching
    // without regard to case. The start position is 15,000.
    QuestionSet set(largeFile());
    set.refresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(set.find(QStringLiteral("WATER CYCLE"), kQuestions / 2));
}
BENCHMARK(BM_SearchFindingEveryQuestion)->Unit(benchmark::kMillisecond);

} // namespace
