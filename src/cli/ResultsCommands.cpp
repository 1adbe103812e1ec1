/*
 * Reports on recorded results from the command line: the statistics of a test on standard output,
 * or an export of a test or a student into a new file. The job name decides how many arguments are
 * needed, which of them are refused and which branch runs. Each job works on the results database
 * opened from the same two options, and failures found along the way are thrown as DbError inside
 * the function given to reportingFailures. An export prints its confirmation only after the writer
 * has returned.
 */
#include "ResultsCommands.h"

#include "CliCommon.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "results/Exports.h"
#include "results/TestStatistics.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace tobrin::cli {

namespace {

const QLatin1String kStats("stats");
const QLatin1String kExportTest("export-test");
const QLatin1String kExportStudent("export-student");

const QLatin1String kNoStudent("No student identification was given.");

// Prints six lines whatever the test holds. When there is no mean time, the last label is still
// written and its value stays empty, so a reader can rely on finding each label.
void printStats(Database& results, const QString& test, QTextStream& out) {
    const results::TestStatistics s = results::TestStatistics::ofTest(results, test);
    out << "count\t" << s.timesTaken << '\n'
        << "total\t" << results::plainNumber(s.total, false) << '\n'
        << "lowest\t" << results::plainNumber(s.minimum, false) << '\n'
        << "highest\t" << results::plainNumber(s.maximum, false) << '\n'
        << "mean\t" << results::plainNumber(s.mean, false)
        << '\n'
        // The mean time used, empty when no taking kept one.
        << "mean time used\t" << (s.meanTimeUsed() ? results::meanTimeUsedText(s) : QString())
        << '\n';
}

} // namespace

bool isResultsCommand(const QString& command) {
    return command == kStats || command == kExportTest || command == kExportStudent;
}

int runResults(const QStringList& arguments) {
    // The job is read by position, right after the program name, because it is needed before the
    // parser has run. value() gives an empty string when the list is too short, where at() would
    // be out of range.
    const QString command = arguments.value(1);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "stats TEST: the statistics of a test, one a line: label, TAB, value (the mean time "
        "used as h:mm:ss).\n"
        "export-test TEST OUT: the test's history and responses to OUT.\n"
        "export-student ID OUT: everything recorded for a student to OUT."));
    parser.addHelpOption();
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Write CSV instead of tab-delimited text."));
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({csv, dataDir, server});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The job."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // The job's own name counts as a positional argument: "stats TEST" makes 2, "export-test TEST
    // OUT" makes 3. --csv is refused with stats, which writes no file.
    const qsizetype expected = command == kStats ? 2 : 3;
    if (args.size() != expected || (command == kStats && parser.isSet(csv)))
        parser.showHelp(2);

    return reportingFailures(out, err, [&] {
        const AppPaths paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        const QString subject = args.at(1);
        // An argument quoted as "" still counts as one, so it passes the count above and has to be
        // caught here.
        if (subject.isEmpty())
            throw DbError(command == kExportStudent ? kNoStudent : kSelectTest);
        Database results = openResults(paths, true);
        if (command == kStats) {
            printStats(results, subject, out);
            return 0;
        }
        // A relative OUT is resolved against the current directory, so the message printed at the
        // end names the full path.
        const QString path = QFileInfo(args.at(2)).absoluteFilePath();
        if (QFileInfo::exists(path))
            throw DbError(kFileExists);
        const auto format =
            parser.isSet(csv) ? results::ExportFormat::Csv : results::ExportFormat::TabDelimited;
        // The else branch takes whatever is neither stats nor export-test. A further job added to
        // isResultsCommand() needs its own branch here, or it would run as a student export.
        if (command == kExportTest)
            results::writeTestExport(results, subject, path, format);
        else
            results::writeStudentExport(results, subject, path, format);
        out << results::createdMessage(path) << '\n';
        return 0;
    });
}

} // namespace tobrin::cli
