/*
 * Starts the program: reads the command line, prepares the data folder and databases, and runs the
 * event loop around the start window. Requests for help or the version are answered first, with a
 * core application that needs no display. A bad file argument or a failed database setup ends the
 * program with exit code 1 before the start window is made. The interaction object and the program
 * state live in main for as long as the windows that are given them.
 */
#include "authoring/FrmStart.h"
#include "common/ProgramIcon.h"
#include "common/QtInteraction.h"
#include "common/StartFile.h"
#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/ProgramState.h"
#include "data/ResultsDatabase.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

// One set of options serves both the text-only path and the normal one, so --help lists the same
// options as the real run accepts.
struct Options {
    QCommandLineOption dataDir{
        QStringLiteral("data-dir"),
        QStringLiteral("Use DIR as the data folder (template shell, results and options databases, "
                       "preferences, instructor password)."),
        QStringLiteral("DIR")};
    QCommandLineOption configDir{QStringLiteral("config-dir"),
                                 QStringLiteral("Use DIR for the settings file (recent files)."),
                                 QStringLiteral("DIR")};
    QCommandLineOption resultsServer{
        QStringLiteral("results-server"),
        QStringLiteral("Keep the results and file options on the PostgreSQL server named by "
                       "STRING (for example \"host=exams.school.lan dbname=tobrin user=room12\"; "
                       "no password) for this run, instead of the [results] server setting."),
        QStringLiteral("STRING")};
};

// Needs a live application object, since process() reads the arguments from it. The name and
// version are set first because the --version text uses them.
void describe(QCoreApplication& app, QCommandLineParser& parser, const Options& options) {
    QCoreApplication::setApplicationName(QStringLiteral("tobrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOBRIN_VERSION));
    parser.setApplicationDescription(
        QStringLiteral("Tobrin: write questions, build and print tests, and give them on screen."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.dataDir);
    parser.addOption(options.configDir);
    parser.addOption(options.resultsServer);
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("A question bank (.tbd) to open in the editor, after the instructor "
                       "password."),
        QStringLiteral("[file]"));
    parser.process(app); // prints and exits for --help, --version and unknown options
}

// --help and --version answer without a display.
bool wantsTextOnly(int argc, char* argv[]) {
    // Starts at 1 to skip the program name. This looks at the raw arguments because the kind of
    // application object has to be settled before any parser can run.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (wantsTextOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        describe(core, parser, options);
        return 0;
    }

    QApplication app(argc, argv);
    // The windows name the program in their own titles; a display name would be
    // added to every title a second time.
    QApplication::setWindowIcon(tobrin::programIcon());
    QCommandLineParser parser;
    describe(app, parser, options);
    const QCommandLineOption& dataDir = options.dataDir;
    const QCommandLineOption& configDir = options.configDir;

    // Checked before anything is set up, so a wrong argument touches no data folder. The message
    // goes to the terminal that the argument came from.
    const tobrin::StartFile startFile = tobrin::startFileFrom(parser.positionalArguments());
    if (!startFile.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(startFile.error));
        return 1;
    }

    tobrin::QtInteraction ui;
    tobrin::ProgramState state;
    state.paths = tobrin::AppPaths::standard(parser.value(dataDir), parser.value(configDir));
    // Both calls report failure with DbError. It is shown in a message, as the application object
    // already exists.
    try {
        tobrin::chooseResultsServer(state.paths, parser.value(options.resultsServer));
        tobrin::bootstrapAppDirectory(state.paths);
    } catch (const tobrin::DbError& e) {
        ui.error(e.message());
        return 1;
    }

    // The program ends when the start window closes, not when the last window
    // happens to close (the start window hides while the other halves run).
    QApplication::setQuitOnLastWindowClosed(false);
    // Declared after `state` and `ui`, so it is destroyed before them.
    tobrin::FrmStart start(state, ui);
    // Queued because the window could close while openBank is still running, before exec() has
    // started. A direct quit() would have no effect then; a queued one waits for the event loop.
    QObject::connect(&start, &tobrin::FrmStart::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (startFile.path.isEmpty())
        start.show();
    else
        start.openBank(startFile.path); // the start window shows when nothing opens
    return QApplication::exec();
}
