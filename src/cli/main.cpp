// tobrin-cli: headless companion of the Tobrin desktop program.
#include "AnalyzeCommand.h"
#include "FileCommands.h"
#include "PaperCommand.h"
#include "PrintCommand.h"
#include "ResultsCommands.h"
#include "ResultsServerCommand.h"
#include "ReviewCommand.h"
#include "ServeCommand.h"
#include "TakeCommand.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Returns 0 after printing each path that bootstrapAppDirectory() reports, then the directory
// itself. A DbError turns into its message on `err` and exit code 1; any other exception passes
// through to the caller.
int init(const QString& dataDir, QTextStream& out, QTextStream& err) {
    try {
        const auto paths = tobrin::AppPaths::standard(dataDir);
        const QStringList created = tobrin::bootstrapAppDirectory(paths);
        for (const QString& p : created)
            out << "created " << p << '\n';
        // Printed even when the list of created paths is empty, so a repeated run still tells
        // which directory is in use.
        out << "application directory: " << paths.dataDir << '\n';
        return 0;
    } catch (const tobrin::DbError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

// What the check found, as one line's end.
QString describe(const tobrin::questionbank::Verdict& v) {
    using tobrin::questionbank::Fault;
    // There is no default case, so a compiler that checks enum switches can point out a new Fault
    // that has no text here. `detail` is shown only for the faults whose text has a place for it.
    switch (v.fault) {
    case Fault::None:
        return QStringLiteral("ok");
    case Fault::NotADatabase:
        return QStringLiteral("not a database");
    case Fault::Damaged:
        return QStringLiteral("damaged (%1)").arg(v.detail);
    case Fault::ForeignLayout:
        return QStringLiteral("foreign layout (%1)").arg(v.detail);
    case Fault::UnfinishedChange:
        return QStringLiteral("hot journal could not be rolled back");
    // Leaves the switch for the return below it, which also covers a value outside the listed
    // cases, so every path returns a text.
    case Fault::Unreadable:
        break;
    }
    return QStringLiteral("cannot be opened (%1)").arg(v.detail);
}

// One line per file: its path, a colon, and "ok" or what is wrong. Non-zero
// when any file is not a sound question bank.
int check(const QStringList& files, QTextStream& out) {
    // Once set to 1 it is not reset: for files that are ok, damaged and ok, three lines are
    // printed and the result is 1.
    int status = 0;
    for (const QString& file : files) {
        const tobrin::questionbank::Verdict v = tobrin::questionbank::check(file);
        if (v.fault != tobrin::questionbank::Fault::None)
            status = 1;
        out << file << ": " << describe(v) << '\n';
        // Sends each line out before the next file is examined, so the results of a long list
        // appear one by one.
        out.flush();
    }
    return status;
}

// tests FILE.tbd: the tests of a question bank, one a line: the name, a TAB
// and its number of questions. The file is only read.
int listTests(const QStringList& args, QTextStream& out, QTextStream& err) {
    // `args` still holds the command word at index 0, so size 2 means exactly one file. "tests
    // a.tbd b.tbd" has size 3 and ends here with the usage line and code 2.
    if (args.size() != 2) {
        err << "usage: tobrin-cli tests FILE.tbd\n";
        return 2;
    }
    try {
        const tobrin::Database db =
            tobrin::Database::open(args.at(1), tobrin::DbKind::QuestionBank, true);
        // Runs before any test is read, and the first missing table in this order is the one
        // named. The throw lands in the catch below, giving code 1. Both texts go into one arg()
        // call, so a "%2" inside the file name is not taken for a placeholder.
        for (const char* table : {"Question", "Test", "QTest"})
            if (!db.hasTable(QLatin1String(table)))
                throw tobrin::DbError(
                    QStringLiteral("\"%1\" is not a question-bank file: it has no %2 table.")
                        .arg(args.at(1), QLatin1String(table)));
        for (const tobrin::exams::TestSummary& test : tobrin::exams::testSummaries(db))
            out << test.name << '\t' << test.questions << '\n';
        return 0;
    } catch (const tobrin::DbError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

} // namespace

// Picks the command in stages. Commands with options of their own get the raw arguments and return
// before the parser below, which would stop the program at an option it does not know, such as
// --test. Only init, tests and check go through that parser.
int main(int argc, char* argv[]) {
    // `print` lays out pages and so needs an application object with fonts.
    if (tobrin::cli::isPrintCommand(argc, argv))
        return tobrin::cli::runPrint(argc, argv);
    // Qt allows one application object per process, which is why the print branch has to return
    // before this line. arguments() and the parser both need the object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tobrin"));
    // TOBRIN_VERSION has to expand to a string literal, since QStringLiteral accepts nothing else.
    // The parser prints this value for --version.
    QCoreApplication::setApplicationVersion(QStringLiteral(TOBRIN_VERSION));
    // value(1) gives an empty string when the program is started without arguments, where at(1)
    // would be out of range. The command word has to come first: with an option before "take",
    // this test fails.
    if (app.arguments().value(1) == QLatin1String("take"))
        return tobrin::cli::runTake(app.arguments());
    if (tobrin::cli::isResultsCommand(app.arguments().value(1)))
        return tobrin::cli::runResults(app.arguments());
    if (app.arguments().value(1) == QLatin1String("analyze"))
        return tobrin::cli::runAnalyze(app.arguments());
    if (app.arguments().value(1) == QLatin1String("results-server"))
        return tobrin::cli::runResultsServer(app.arguments());
    if (app.arguments().value(1) == QLatin1String("serve"))
        return tobrin::cli::runServe(app.arguments());
    if (app.arguments().value(1) == QLatin1String("paper"))
        return tobrin::cli::runPaper(app.arguments());
    if (app.arguments().value(1) == QLatin1String("review"))
        return tobrin::cli::runReview(app.arguments());
    if (tobrin::cli::isFileCommand(app.arguments()))
        return tobrin::cli::runFileCommand(app.arguments());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tobrin command-line companion."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The third text names the option's value and thereby makes it take one. Only init reads it
    // below; without the option, value() hands init an empty string.
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Use DIR as the application directory."),
                                     QStringLiteral("DIR"));
    parser.addOption(dataDir);
    // Serves the help text only: the parser neither checks nor limits positional arguments. A
    // command added to or removed from the dispatch has to be changed here by hand.
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral(
            "init: create the application directory's files.\n"
            "check FILE...: report for each question-bank file \"ok\" or what is "
            "wrong with it; changes nothing, except that the engine rolls back a "
            "change left unfinished by a program that stopped.\n"
            "tests FILE.tbd: list the file's tests, one a line: the name, a TAB "
            "and its number of questions.\n"
            "print FILE.tbd ...: print a test to PDF or to its text file (see print --help).\n"
            "take FILE.tbd --test NAME --student ID ...: record one whole taking.\n"
            "serve FILE.tbd --test NAME [--exam] [--bind ADDRESS] [--port N]: give a test to "
            "the browsers of the classroom network (see serve --help).\n"
            "paper FILE.tbd --test NAME --set N --student ID --letters \"B D - T F\": record "
            "the answers to a printed set (see paper --help).\n"
            "review TEST --question DBQ [--accept TEXT | --reject TEXT]: the typed answers "
            "to a question, or grade one of them in every taking (see review --help).\n"
            "stats TEST: the statistics of a test, one per line: label, TAB, value.\n"
            "export-test TEST OUT [--csv]: the history and responses of a test.\n"
            "analyze TEST [--takings all|first|last|exams] [--csv OUT]: the item analysis "
            "of a test (see analyze --help).\n"
            "export-student ID OUT [--csv]: everything recorded for a student.\n"
            "import FILE NAME [--format csv|gift|moodle-xml|aiken]: make NAME.tbd in the "
            "application directory from a file of questions (format by extension when "
            "not given).\n"
            "export BANK.tbd OUT --format gift|moodle-xml|aiken [--test NAME]: write the "
            "questions of a file or of one test.\n"
            "backup FILE TARGET [--overwrite]: a compacted copy of FILE at TARGET.\n"
            "compact FILE: compact a question-bank or support database in place.\n"
            "copy-test SOURCE.tbd TEST DEST.tbd: copy a test with its questions "
            "(DEST is made when missing).\n"
            "results-server init|import|export DIR: make the tables on a results server, "
            "copy the results files into it, or write its results into new files (see "
            "results-server --help)."));
    // Ends the program itself for --help, --version, an unknown option or a missing option value,
    // so the lines below run only with options that parsed.
    parser.process(app);

    // Both streams buffer their text and write what is left when main returns and destroys them.
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command == QLatin1String("init"))
        return init(parser.value(dataDir), out, err);
    if (command == QLatin1String("tests"))
        return listTests(args, out, err);
    // "check" without a file does not match and falls through to the help. mid(1) drops the
    // command word, leaving just the file names.
    if (command == QLatin1String("check") && args.size() > 1)
        return check(args.mid(1), out);
    // Prints the help and exits with code 2 without returning, so no return statement follows.
    parser.showHelp(2);
}
