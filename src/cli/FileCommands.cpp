/*
 * Runs the file jobs of the command line. isFileCommand tells whether the arguments name one of
 * them; runFileCommand then parses them, checks the operand count against kUsages and the options
 * against the command, and returns 2 with a usage line when they do not fit. Only then does run
 * hand the operands to the job's own code, inside reportingFailures, which makes a DbError a
 * message and exit code 1. Results and remarks go to out as plain lines.
 */
#include "FileCommands.h"

#include "CliCommon.h"
#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/RegularFile.h"
#include "fileutil/Backup.h"
#include "fileutil/CsvImport.h"
#include "fileutil/QuestionInterchange.h"
#include "fileutil/TestCopy.h"
#include "results/ServerUpkeep.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace tobrin::cli {

namespace {

// operands leaves out the command itself. A new command needs a row in kUsages and also a branch
// in run, where whatever is not matched earlier is handled as copy-test.
struct Usage {
    const char* command;
    int operands;
    const char* text;
};
constexpr Usage kUsages[] = {
    {"import", 2,
     "usage: tobrin-cli import FILE NAME [--format csv|gift|moodle-xml|aiken] [--data-dir DIR]"},
    {"export", 2,
     "usage: tobrin-cli export BANK.tbd OUT --format gift|moodle-xml|aiken [--test NAME] "
     "[--overwrite]"},
    {"backup", 2,
     "usage: tobrin-cli backup FILE TARGET [--overwrite] [--data-dir DIR] "
     "[--results-server STRING]"},
    {"compact", 1, "usage: tobrin-cli compact FILE [--data-dir DIR] [--results-server STRING]"},
    {"copy-test", 3, "usage: tobrin-cli copy-test SOURCE.tbd TEST DEST.tbd [--data-dir DIR]"},
};

// Points into the constant table, so the result stays valid for the whole run; null means the name
// is not a file job.
const Usage* usageOf(const QString& command) {
    for (const Usage& u : kUsages)
        if (command == QLatin1String(u.command))
            return &u;
    return nullptr;
}

// Backup and compaction may be given a results file, which they keep off when
// the results live on a server: only they ask where the results are.
bool mayMeetResults(const QString& command) {
    return command == QLatin1String("backup") || command == QLatin1String("compact");
}

// The remarks of a summary, one a line: "skipped: line 12: reason", the
// place left out when there is none.
void printRemarks(QTextStream& out, const char* label, const char* place,
                  const QList<fileutil::LeftOut>& remarks) {
    for (const fileutil::LeftOut& r : remarks) {
        out << label << ": ";
        // A place of 0 or less means the remark belongs to no line or question, and only the label
        // and reason are printed.
        if (r.where > 0)
            out << place << ' ' << r.where << ": ";
        out << r.reason << '\n';
    }
}

// An empty format or test stands for an option that was not given. runFileCommand fills the fields
// by position, and two of them are QStrings, so changing their order would swap values without a
// compile error.
struct Options {
    bool overwrite = false;
    QString format;
    QString test;
};

int import(const QStringList& ops, const AppPaths& paths, const Options& options,
           QTextStream& out) {
    using interchange::Format;
    // A format that was given decides alone; the file's extension is looked at only without one.
    // Either way may yield nothing, and the message below differs so that the user learns which of
    // the two failed.
    std::optional<Format> format = options.format.isEmpty()
                                       ? interchange::formatOfPath(ops.at(0))
                                       : interchange::formatFromKey(options.format);
    if (!format)
        throw fileutil::Refused(
            options.format.isEmpty()
                ? QStringLiteral("The format of \"%1\" cannot be told from its name; give "
                                 "--format csv|gift|moodle-xml|aiken.")
                      .arg(ops.at(0))
                : QStringLiteral("Unknown format \"%1\": give csv, gift, moodle-xml or aiken.")
                      .arg(options.format));
    // A folder, a named pipe or a device is refused by name before anything
    // is read from it (a pipe would keep the command waiting).
    RegularFile::open(ops.at(0), RegularFile::Mode::Read);
    if (*format == Format::Csv) {
        // An import that makes nothing is refused, so a file made is never empty.
        const fileutil::ImportResult r = fileutil::importCsv(paths, ops.at(0), ops.at(1));
        out << "imported " << r.questions << " questions into " << r.path << '\n'
            << "values dropped as too long: " << r.droppedValues << '\n';
        if (r.lastQuestionShort)
            out << "note: the last question was short; its missing fields are empty\n";
        return 0;
    }
    // The other formats can end with nothing imported and no exception: an empty path then says
    // that no file was made. The skipped questions are still listed with their reasons, and the
    // exit code becomes 1.
    const fileutil::QuestionImportSummary r =
        fileutil::importQuestions(paths, ops.at(0), ops.at(1), *format);
    if (r.path.isEmpty())
        out << "imported no questions; no file was made\n";
    else
        out << "imported " << r.imported << " questions into " << r.path << '\n';
    if (!r.skipped.isEmpty())
        out << "skipped " << r.skipped.size() << " questions\n";
    printRemarks(out, "skipped", "line", r.skipped);
    printRemarks(out, "note", "line", r.notes);
    if (!r.tests.isEmpty())
        out << "tests: " << r.tests.join(QStringLiteral(", ")) << '\n';
    if (r.pictures > 0)
        out << "pictures: " << r.pictures << " written into " << r.pictureFolder << '\n';
    if (r.picturesSkipped > 0)
        out << "pictures skipped: " << r.picturesSkipped << '\n';
    return r.imported > 0 ? 0 : 1;
}

int exportQuestions(const QStringList& ops, const Options& options, QTextStream& out) {
    const std::optional<interchange::Format> format = interchange::formatFromKey(options.format);
    // Knowing the format's name is not enough, as a format may be readable but not writable, so
    // canExport is asked as well. The order matters: *format may be read only once it is known to
    // hold a value.
    if (!format || !interchange::info(*format).canExport)
        throw fileutil::Refused(
            QStringLiteral("Give the format to write: --format gift, moodle-xml or aiken."));
    const QString& target = ops.at(1);
    const QFileInfo info(target);
    // exists() follows a link and is false when its target is missing. Asking isSymLink too makes
    // such a dangling link count as a taken name, which needs --overwrite.
    if ((info.exists() || info.isSymLink()) && !options.overwrite)
        throw fileutil::Refused(
            QStringLiteral("\"%1\" already exists; give --overwrite to replace it.").arg(target));
    // An empty options.test means that --test was not given.
    const fileutil::QuestionExportSummary r =
        fileutil::exportQuestions(ops.at(0), target, *format, options.test);
    if (r.path.isEmpty())
        out << "wrote no questions; no file was written\n";
    else
        out << "wrote " << r.written << " questions to " << r.path << '\n';
    if (!r.leftOut.isEmpty())
        out << "left out " << r.leftOut.size() << " questions\n";
    printRemarks(out, "left out", "DBQ", r.leftOut);
    printRemarks(out, "note", "DBQ", r.notes);
    if (r.picturesSkipped > 0)
        out << "pictures skipped: " << r.picturesSkipped << '\n';
    return r.written > 0 ? 0 : 1;
}

// The operand count was checked in runFileCommand, so ops.at() stays in range for each command.
// The paths carry the chosen results server only for the commands that mayMeetResults names; a
// branch that needs it must be added there too.
int run(const QString& command, const QStringList& ops, const AppPaths& paths,
        const Options& options, QTextStream& out) {
    if (command == QLatin1String("import"))
        return import(ops, paths, options, out);
    if (command == QLatin1String("export"))
        return exportQuestions(ops, options, out);
    const bool overwrite = options.overwrite;
    // Asked before the job touches a file: the first operand is the file to be saved or compacted,
    // and when it is a results file kept off the server the user gets advice instead.
    if (mayMeetResults(command) && results::isResultsFileOffServer(paths, ops.at(0)))
        throw DbError(results::serverBackupAdvice(paths));
    if (command == QLatin1String("backup")) {
        const QString& target = ops.at(1);
        const QFileInfo info(target);
        // As with export, a dangling link counts as an existing target. An existing one takes
        // backupOver and needs --overwrite; a free name takes backupToNew.
        if (info.exists() || info.isSymLink()) {
            if (!overwrite)
                throw fileutil::Refused(
                    QStringLiteral("\"%1\" already exists; give --overwrite to replace it.")
                        .arg(target));
            fileutil::backupOver(ops.at(0), target);
        } else {
            fileutil::backupToNew(ops.at(0), target);
        }
        out << fileutil::kBackupComplete << '\n';
        return 0;
    }
    if (command == QLatin1String("compact")) {
        const fileutil::CompactResult r = fileutil::compactInPlace(ops.at(0));
        if (!r.keptScratch.isEmpty())
            out << "note: a copy left by an earlier compaction was kept as " << r.keptScratch
                << '\n';
        out << fileutil::kCompactComplete << '\n';
        return 0;
    }
    // copy-test
    const QString& dest = ops.at(2);
    // Chooses between adding to a file and making one. A link whose target is missing counts as
    // existing, so it goes to copyTest and no new file is made from the template shell under that
    // name.
    const bool exists = QFileInfo::exists(dest) || QFileInfo(dest).isSymLink();
    const fileutil::CopyResult r =
        exists ? fileutil::copyTest(ops.at(0), ops.at(1), dest)
               : fileutil::copyTestToNewFile(ops.at(0), ops.at(1), paths.templateShell(), dest);
    out << "copied " << r.questions << " questions (DBQ " << r.firstDbq << " to " << r.lastDbq
        << ") into " << dest << '\n';
    return 0;
}

} // namespace

// Starts at 1 to pass over the program name. For "tobrin-cli --data-dir D backup A B" the option
// at 1 also skips its value at 2, and "backup" at 3 decides. The form "--data-dir=D" is a single
// argument and is passed over by its dash. An option of these jobs that takes a value has to be
// listed here, or its value would be taken for the command.
bool isFileCommand(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data-dir") || a == QLatin1String("--format") ||
            a == QLatin1String("--test") || a == QLatin1String("--results-server"))
            ++i;
        else if (!a.startsWith(u'-'))
            return usageOf(a) != nullptr;
    }
    return false;
}

int runFileCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("File jobs: import, export, backup, compact, copy-test."));
    parser.addHelpOption();
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption overwrite(
        QStringLiteral("overwrite"), QStringLiteral("backup, export: replace an existing target."));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("import: the file's format (csv, gift, moodle-xml, aiken; by default "
                       "told by its extension: .csv, .gift, .xml, .aiken). export: the format "
                       "to write (gift, moodle-xml, aiken)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption test(QStringLiteral("test"),
                                  QStringLiteral("export: only the questions of test NAME."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({dataDir, overwrite, format, test, server});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The job."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty string when there are no operands, where at(0) would be out of
    // range; usageOf then finds nothing and "unknown command" is printed.
    const QString command = args.value(0);
    const Usage* usage = usageOf(command);
    // The 1 added is for the command's own name: copy-test has 3 operands, so 4 arguments are
    // expected.
    if (!usage || args.size() != usage->operands + 1) {
        err << (usage ? usage->text : "unknown command") << '\n';
        return 2;
    }
    const bool isExport = command == QLatin1String("export");
    // An option that the command would not use is refused rather than ignored: "compact FILE
    // --overwrite" prints the usage of compact and returns 2. Export is also refused without
    // --format, since its format is not told from the name of OUT. --data-dir passes for each
    // command.
    if ((parser.isSet(overwrite) && command != QLatin1String("backup") && !isExport) ||
        (parser.isSet(format) && command != QLatin1String("import") && !isExport) ||
        (parser.isSet(test) && !isExport) || (isExport && !parser.isSet(format)) ||
        (parser.isSet(server) && !mayMeetResults(command))) {
        err << usage->text << '\n';
        return 2;
    }
    return reportingFailures(out, err, [&] {
        const Options options{parser.isSet(overwrite), parser.value(format), parser.value(test)};
        // Worked out inside the job because pathsWithResults can throw a DbError, which has to
        // reach reportingFailures. The other commands do not look up the results server, so a
        // faulty setting for it cannot stop them.
        const AppPaths paths = mayMeetResults(command)
                                   ? pathsWithResults(parser.value(dataDir), parser.value(server))
                                   : AppPaths::standard(parser.value(dataDir));
        // mid(1) drops the command, so that ops.at(0) is the first operand in the functions above.
        return run(command, args.mid(1), paths, options, out);
    });
}

} // namespace tobrin::cli
