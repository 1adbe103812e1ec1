/*
 * Runs the analyze job: it checks the arguments, opens the results, has results::analyseItems do
 * the calculation and prints the outcome as TAB-separated text. Wrong arguments end the process
 * with code 2 before any work starts. Everything after that runs inside reportingFailures, which
 * turns a DbError into a message on standard error and code 1.
 */
#include "AnalyzeCommand.h"

#include "CliCommon.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "results/ItemAnalysis.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace tobrin::cli {

namespace {

// A figure that is not available becomes an empty cell, so the columns after it keep their places.
QString cell(const results::Figure& f) {
    return f.available() ? results::figureNumber(*f.value) : QString();
}

} // namespace

int runAnalyze(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "analyze TEST: the item analysis of a test. First the test figures, one a line: name, "
        "TAB, value. Then one line per question: DBQ, seen, facility, sd, discrimination, "
        "upper_lower and flags, separated by TABs."));
    parser.addHelpOption();
    const QCommandLineOption takings(
        QStringLiteral("takings"),
        QStringLiteral("Which finished takings count: all (the default), first or last per "
                       "student, or exams."),
        QStringLiteral("WHICH"), QStringLiteral("all"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Also write the per-question table to OUT as CSV."),
                                 QStringLiteral("OUT"));
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({takings, csv, dataDir, server});
    parser.addPositionalArgument(QStringLiteral("analyze"), QStringLiteral("The job."));
    parser.addPositionalArgument(QStringLiteral("TEST"), QStringLiteral("The test name."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    const auto filter = results::takingFilterFromName(parser.value(takings));
    // The job's own name counts as an operand, so "analyze T1" gives two. showHelp ends the
    // process, which is why args.at(1) and *filter can be used below without another check.
    if (args.size() != 2 || !filter || (parser.isSet(csv) && parser.value(csv).isEmpty()))
        parser.showHelp(2);

    return reportingFailures(out, err, [&] {
        const QString test = args.at(1);
        if (test.isEmpty())
            throw DbError(kSelectTest);
        // An existing file is never replaced, as with the exports.
        const QString csvPath =
            parser.isSet(csv) ? QFileInfo(parser.value(csv)).absoluteFilePath() : QString();
        // Checked before the results are opened, so a refused target costs no analysis and prints
        // no table.
        if (!csvPath.isEmpty() && QFileInfo::exists(csvPath))
            throw DbError(kFileExists);
        const AppPaths paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        Database db = openResults(paths, true);
        const results::ItemAnalysis a = results::analyseItems(db, test, *filter);
        for (const auto& [name, value] : results::testFigures(a))
            out << name << '\t' << value << '\n';
        // Flags are joined with "; " rather than a TAB, so a question with several still fills one
        // column.
        for (const results::ItemStatistics& s : a.items)
            out << s.dbq << '\t' << s.seen << '\t' << cell(s.facility) << '\t' << cell(s.sd) << '\t'
                << cell(s.discrimination) << '\t' << cell(s.upperLower) << '\t'
                << s.flagWords().join(QLatin1String("; ")) << '\n';
        // Comes after the table has been written to out: if a DbError is thrown here,
        // reportingFailures still flushes the table before the message.
        if (!csvPath.isEmpty())
            results::writeItemAnalysisCsv(a, csvPath);
        return 0;
    });
}

} // namespace tobrin::cli
