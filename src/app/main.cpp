#include "authoring/FrmStart.h"
#include "common/QtInteraction.h"
#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/ProgramState.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tobrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tobrin"));
    QApplication::setApplicationVersion(QStringLiteral(TOBRIN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tobrin: write questions, build and print tests, and give them on screen."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Use DIR as the data folder (template shell, results and options databases, "
                       "preferences)."),
        QStringLiteral("DIR"));
    const QCommandLineOption configDir(
        QStringLiteral("config-dir"),
        QStringLiteral("Use DIR for the settings file and the instructor password."),
        QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.addOption(configDir);
    parser.process(app);

    tobrin::QtInteraction ui;
    tobrin::ProgramState state;
    state.paths = tobrin::AppPaths::standard(parser.value(dataDir), parser.value(configDir));
    try {
        tobrin::bootstrapAppDirectory(state.paths);
    } catch (const tobrin::DbError& e) {
        ui.error(e.message());
        return 1;
    }

    // The program ends when the start window closes, not when the last window
    // happens to close (the start window hides while the other halves run).
    QApplication::setQuitOnLastWindowClosed(false);
    tobrin::FrmStart start(state, ui);
    QObject::connect(&start, &tobrin::FrmStart::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    start.show();
    return QApplication::exec();
}
