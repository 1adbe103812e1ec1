// File jobs on large files: a CSV import of 32,767 questions, a test of 5,000
// questions copied between files, and a 15 MB bank compacted in place.
#include "BenchBank.h"
#include "fileutil/Backup.h"
#include "fileutil/CsvImport.h"
#include "fileutil/TestCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tobrin;

namespace {

using bench::shell;
using bench::workDir;

// A CSV file of the most questions an import takes, one typical question a line.
const QString& bigCsv() {
    // The lambda runs on the first call only, so later runs of the benchmark reuse the file.
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("big.csv"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(p));
        for (int i = 1; i <= fileutil::kMaxImportQuestions; ++i)
            f.write(QStringLiteral("\"Which of these, in case %1, is right?\",First answer,"
                                   "Second answer,\"Third, with a comma\",Fourth,Fifth,c,"
                                   "Chapter %2,Some notes,,mc,1.5,,,\n")
                        .arg(i)
                        .arg(i % 40)
                        .toUtf8());
        // The destructor of f flushes and closes the file as the lambda returns, before any import
        // reads it.
        return p;
    }();
    return path;
}

void BM_ImportCsv(benchmark::State& state) {
    const QString csv = bigCsv();
    const QString target = workDir().filePath(QStringLiteral("imported.tbd"));
    for (auto _ : state) {
        const fileutil::ImportResult r = fileutil::importCsv(csv, shell(), target);
        benchmark::DoNotOptimize(r.questions);
        // The target is removed off the clock, so every pass imports to a path where no file
        // exists.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
// Wall-clock time is used because waiting for the disk does not show up as CPU time.
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sizes the source bank (four times this), the test in it, and the check on the number copied.
// Change the i % 4 rule below together with the factor 4.
constexpr int kTestSize = 5000;

// A source bank of 20,000 questions whose test "Big" holds 5,000 of them.
const QString& sourceBank() {
    static const QString file = [] {
        const QString f = bench::newBank(QStringLiteral("copy-source.tbd"));
        Database db = questionbank::open(f);
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Big')"));
            for (int i = 1; i <= 4 * kTestSize; ++i) {
                // R1 and R2 are spread over 0 to 999 by fixed arithmetic, so each build gives the
                // same bank: question 150 gets 50 and 950.
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, Correct, "
                                       "QType, Notes, R1, R2, DateUpd) VALUES (?, ?, 'one', "
                                       "'two', 'three', 'B', 'mc', 'a note', ?, ?, "
                                       "'2026-01-01T10:00:00')"),
                        {i, QStringLiteral("Which statement about item %1 is correct?").arg(i),
                         i * 7 % 1000, i * 13 % 1000});
                // Every fourth question joins the test, 4, 8 and so on up to 20,000, so the 5,000
                // members are scattered through the bank.
                if (i % 4 == 0)
                    db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, 'Big')"),
                            {i});
            }
            // The rows are inserted with explicit numbers, so Lastdbq is set by hand to the
            // highest DBQ used.
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {4 * kTestSize});
        });
        return f;
    }();
    return file;
}

// Into an existing file of 1,000 questions; the copy is deleted again (a
// fresh destination) outside the timing.
void BM_CopyTest(benchmark::State& state) {
    const QString& source = sourceBank();
    const QString dest = workDir().filePath(QStringLiteral("copy-dest.tbd"));
    const QString base = workDir().filePath(QStringLiteral("copy-base.tbd"));
    // The library may call this function several times while it settles on an iteration count; the
    // base file is made on the first call and kept.
    if (!QFileInfo::exists(base)) {
        Database::compactInto(shell(), base);
        Database db = questionbank::open(base);
        db.write([&] {
            // These numbers overlap those of the source: question 4, for one, exists in both
            // files, so the copy meets DBQ values already taken.
            for (int i = 1; i <= 1000; ++i)
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question) VALUES (?, 'q')"),
                        {i});
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 1000"));
        });
    }
    // Each pass recreates dest from base with the clock stopped, leaving copyTest alone in the
    // measured time. Without this, the second pass would copy into a file that already holds the
    // test.
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dest);
        Database::compactInto(base, dest);
        state.ResumeTiming();
        const fileutil::CopyResult r = fileutil::copyTest(source, QStringLiteral("Big"), dest);
        if (r.questions != kTestSize)
            state.SkipWithError("wrong number of questions copied");
    }
}
BENCHMARK(BM_CopyTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bank of about 15 MB: 12,000 questions with long texts.
const QString& fifteenMegabytes() {
    static const QString file = [] {
        const QString f = bench::newBank(QStringLiteral("big.tbd"));
        Database db = questionbank::open(f);
        // 12,000 texts of just over 1,000 characters make up some 12 MB; the number appended below
        // keeps them distinct.
        const QString text(1000, u'w');
        db.write([&] {
            for (int i = 1; i <= 12000; ++i)
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, Notes, R1) VALUES "
                                       "(?, ?, 'notes', ?)"),
                        {i, text + QString::number(i), i % 977});
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 12000"));
        });
        return f;
    }();
    return file;
}

void BM_CompactInPlace(benchmark::State& state) {
    const QString& file = fifteenMegabytes();
    // The file is not rebuilt between passes, so each one after the first works on the result of
    // the pass before.
    for (auto _ : state)
        fileutil::compactInPlace(file);
    // Read after the loop, so this is the size once compacted, in units of 1024 * 1024 bytes.
    state.counters["MB"] = double(QFileInfo(file).size()) / (1024 * 1024);
}
BENCHMARK(BM_CompactInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
