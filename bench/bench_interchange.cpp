// Question interchange on a bank of 10,000 questions of every type, in three
// tests: export to GIFT, Moodle XML and Aiken, and import of each file back
// into a new bank.
#include "BenchBank.h"
#include "fileutil/QuestionInterchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tobrin;
using interchange::Format;

namespace {

// Also the highest DBQ in the bank, written to FileCtrl at the end of the fill.
constexpr int kQuestions = 10000;

using bench::shell;
using bench::workDir;

// The bank is built on the first call and shared by all three benchmarks. Its texts contain
// braces, =, ~ and #, which are GIFT markup, as well as quotes and non-ASCII letters, so that
// writers and readers have escaping and encoding to do.
const QString& sourceBank() {
    static const QString file = [] {
        const QString f = bench::newBank(QStringLiteral("interchange-source.tbd"));
        Database db = questionbank::open(f);
        db.write([&] {
            for (const char* t : {"Unit 1", "Unit 2", "Final"})
                db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"),
                        {QLatin1String(t)});
            for (int i = 1; i <= kQuestions; ++i) {
                // Aiken holds only one-line multiple-choice questions.
                const QString text =
                    QStringLiteral("Which statement about item %1 {with braces} = \"quoted\" is "
                                   "right?%2Second line: #%1 ~ Größe")
                        .arg(i)
                        .arg(i % 4 < 2 ? QStringLiteral(" ") : QStringLiteral("\n"));
                // The remainder that picks the type also picked the line break above: 0 and 1 are
                // one-line multiple choice (5,000 questions), 2 is true/false and 3 short answer
                // (2,500 each), both on two lines. Keep the two rules in step, or the share of
                // questions that Aiken can hold changes.
                switch (i % 4) {
                case 0:
                case 1:
                    db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, "
                                           "Correct, QType, Notes, RefCode, R1, R2) VALUES (?, ?, "
                                           "'first answer', 'second = answer', 'third ~ answer', "
                                           "'fourth', 'C', 'mc', 'See chapter 3: notes', ?, 1, 2)"),
                            {i, text, QStringLiteral("Ref %1").arg(i)});
                    break;
                case 2:
                    db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, "
                                           "QType, R1, R2) VALUES (?, ?, 'True', 'False', 'B', "
                                           "'tf', 1, 2)"),
                            {i, text});
                    break;
                default:
                    db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, Correct, QType, "
                                           "ReqComp, R1, R2) VALUES (?, ?, 's', 'sa', "
                                           "'[Paris][paris, france]', 1, 2)"),
                            {i, text});
                }
                // Every third question goes into a unit test, even numbers into "Unit 1" and odd
                // ones into "Unit 2". These names must match the Test rows inserted above.
                if (i % 3 == 0)
                    db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"),
                            {i, QStringLiteral("Unit %1").arg(1 + i % 2)});
                // Independent of the unit rule, so a question can be in two tests, one or none: 30
                // is in "Unit 1" and "Final", 10 only in "Final", and 7 in no test. In all, 6,000
                // questions belong to no test.
                if (i % 10 == 0)
                    db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, "
                                           "'Final')"),
                            {i});
            }
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {kQuestions});
        });
        return f;
    }();
    return file;
}

// One fixed path per extension, used for both writing and reading. Formats with the same extension
// would share a file, which is why the reading benchmarks export their own format first.
QString exported(Format format) {
    return workDir().filePath(QStringLiteral("questions.") +
                              QLatin1String(interchange::info(format).extension));
}

void BM_Export(benchmark::State& state) {
    const Format format = Format(state.range(0));
    state.SetLabel(interchange::info(format).name);
    const QString& bank = sourceBank(); // made once, before any timing
    for (auto _ : state) {
        const fileutil::QuestionExportSummary s =
            fileutil::exportQuestions(bank, exported(format), format);
        // An export that wrote no questions would look very fast, so it is reported as an error
        // rather than a time.
        if (s.written == 0)
            state.SkipWithError("nothing written");
    }
}

void BM_Import(benchmark::State& state) {
    const Format format = Format(state.range(0));
    state.SetLabel(interchange::info(format).name);
    const QString input = exported(format);
    // Made here, outside the loop, so the import does not depend on BM_Export having run first,
    // for example when a filter selects only this benchmark.
    fileutil::exportQuestions(sourceBank(), input, format);
    const QString target = workDir().filePath(QStringLiteral("imported.tbd"));
    for (auto _ : state) {
        const fileutil::QuestionImportSummary s =
            fileutil::importQuestions(input, format, shell(), target);
        if (s.imported == 0)
            state.SkipWithError("nothing imported");
        // Removing the new bank is not part of the import, and the next pass needs the path free
        // again.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

// The reading alone, without making a bank.
void BM_Read(benchmark::State& state) {
    const Format format = Format(state.range(0));
    state.SetLabel(interchange::info(format).name);
    const QString input = exported(format);
    fileutil::exportQuestions(sourceBank(), input, format);
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(input));
    // The whole file is in memory before the loop starts, so disk access stays out of the measured
    // time. Comparing this figure with BM_Import shows how much of an import goes into making the
    // bank.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        const interchange::ReadOutcome o = interchange::read(format, bytes);
        if (o.result.items.isEmpty())
            state.SkipWithError("nothing read");
    }
}

} // namespace

// The arguments are Format values passed as integers, which the functions cast back from
// state.range(0). A new format needs an Arg line in each of the three lists.
BENCHMARK(BM_Export)
    ->Arg(int(Format::Gift))
    ->Arg(int(Format::MoodleXml))
    ->Arg(int(Format::Aiken))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Read)
    ->Arg(int(Format::Gift))
    ->Arg(int(Format::MoodleXml))
    ->Arg(int(Format::Aiken))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Import)
    ->Arg(int(Format::Gift))
    ->Arg(int(Format::MoodleXml))
    ->Arg(int(Format::Aiken))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
