// The print run: tests of 100 and 500 questions laid out in three sets with
// answers and written to PDF, and the text file of a 1,000-question test.
#include "authoring/QuestionSet.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"
#include "exams/PrintRun.h"
#include "exams/PrintRunPdf.h"
#include "exams/TestTextFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tobrin;

namespace {

// Holds the template shell, the banks and the output files. The directory is deleted when the
// static is destroyed at exit.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A question bank of `n` questions: multiple choice, true/false and short
// answer in turn, with references. Built once per size.
QString bank(int n) {
    // Keyed by question count, so repeated runs of a benchmark, and others asking for the same
    // size, share one bank.
    static QHash<int, QString> files;
    if (files.contains(n))
        return files.value(n);
    const QString shell = folder().filePath(QStringLiteral("tmshell.tpl"));
    // Banks of every size are created from this one shell, so it is made only for the first of
    // them.
    if (!QFile::exists(shell))
        createDatabaseFile(shell, SchemaKind::QuestionBank);
    const QString file = folder().filePath(QStringLiteral("bank%1.tbd").arg(n));
    questionbank::createFromShell(shell, file);
    Database db = questionbank::open(file);
    // A fixed seed gives each bank the same R1 and R2 values in every process.
    QRandomGenerator rng(7);
    const QString stem = QStringLiteral(
        "Which of the following statements about the water cycle is correct when the "
        "temperature of the surrounding air rises during a long summer afternoon");
    db.write([&] {
        for (int i = 1; i <= n; ++i) {
            // Indexes the type list below: 0 is multiple choice, 1 true/false and 2 short answer.
            // The first question is therefore true/false, and 100 questions split into 33, 34 and
            // 33.
            const int kind = i % 3;
            // The 13 values must stay in the order of the columns. C and D are filled only for
            // multiple choice; SpaceAns and ReqComp only for short answer, whose Correct is "s"
            // instead of a letter.
            db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, Correct, "
                                   "RefCode, QType, SpaceAns, ReqComp, R1, R2) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {i, stem + QStringLiteral(" (case %1)?").arg(i),
                     kind == 1 ? QVariant(QStringLiteral("True"))
                               : QVariant(QStringLiteral("Evaporation")),
                     kind == 1 ? QVariant(QStringLiteral("False"))
                               : QVariant(QStringLiteral("Condensation")),
                     kind == 0 ? QVariant(QStringLiteral("Precipitation")) : QVariant(),
                     kind == 0 ? QVariant(QStringLiteral("Collection")) : QVariant(),
                     kind == 2 ? QStringLiteral("s") : QStringLiteral("B"),
                     QStringLiteral("Chapter %1").arg(i % 37), QStringList{"mc", "tf", "sa"}[kind],
                     kind == 2 ? QVariant(1.5) : QVariant(),
                     kind == 2 ? QVariant(QStringLiteral("[evaporation] [heat]")) : QVariant(),
                     rng.bounded(46000), rng.bounded(46000)});
        }
        // Matches the highest DBQ inserted, as the rows were numbered by hand.
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {n});
    });
    files.insert(n, file);
    return file;
}

// The same heading, font and reference option for both benchmarks, so they differ only in the
// number of sets and whether answers are printed.
PrintRequest request(int sets, bool answers) {
    PrintRequest r;
    r.heading = {QStringLiteral("Water Cycle"),
                 QStringLiteral("Monday, Jan 5, 2026"),
                 QStringLiteral("Dr. Lee"),
                 QStringLiteral("Circle one"),
                 {},
                 {}};
    r.options.answers = answers;
    r.options.reference = true;
    r.sets = sets;
    r.font = {QStringLiteral("Times New Roman"), 12};
    return r;
}

// The whole job as tobrin-cli runs it: open, order, lay out and write each set.
void BM_PdfThreeSetsWithAnswers(benchmark::State& state) {
    const QString file = bank(static_cast<int>(state.range(0)));
    const QString out = folder().filePath(QStringLiteral("test.pdf"));
    for (auto _ : state) {
        // Everything is created anew in each pass, so opening and reading the bank is part of the
        // measured time. The host is built on the set and the run on the host; this order of
        // declaration destroys them in reverse.
        QuestionSet set(file);
        set.refresh();
        QuestionSetPrintHost host(set, QStringLiteral("Sorted by Date Added"));
        // A message from the run ends the process through qFatal, so a print job that reports a
        // problem cannot yield a time.
        PrintRun run(host, request(3, true), [](const QString& m) { qFatal("%s", qPrintable(m)); });
        // The number of paths must agree with the number of sets requested above.
        PdfDocuments documents(printrun::pdfPaths(out, 3), QStringLiteral("Water Cycle"));
        run.printSets(documents);
        benchmark::DoNotOptimize(documents.commit());
    }
}
BENCHMARK(BM_PdfThreeSetsWithAnswers)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_TextFile(benchmark::State& state) {
    // The argument is the number of questions. The bank is built here, before the loop, so its
    // making is not timed.
    const QString file = bank(static_cast<int>(state.range(0)));
    const QString out = folder().filePath(QStringLiteral("test.txt"));
    for (auto _ : state) {
        QuestionSet set(file);
        set.refresh();
        QuestionSetPrintHost host(set, QStringLiteral("Sorted by Date Added"));
        // A single set without answers; unlike the PDF run, it is given an empty message handler.
        PrintRun run(host, request(1, false), {});
        testtext::write(out, run.textFile().value());
    }
}
BENCHMARK(BM_TextFile)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
