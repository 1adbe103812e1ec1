// tobrin-cli: headless companion of the Tobrin desktop program.
#include "TakeCommand.h"
#include "data/AppPaths.h"
#include "data/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tobrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOBRIN_VERSION));
    if (app.arguments().value(1) == QLatin1String("take"))
        return tobrin::cli::runTake(app.arguments());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tobrin command-line companion."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Use DIR as the application directory."),
                                     QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init: create the application directory's files."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.value(0) != QLatin1String("init")) {
        parser.showHelp(2);
    }
    try {
        const auto paths = tobrin::AppPaths::standard(parser.value(dataDir));
        const QStringList created = tobrin::bootstrapAppDirectory(paths);
        for (const QString& p : created)
            out << "created " << p << '\n';
        out << "application directory: " << paths.dataDir << '\n';
        return 0;
    } catch (const tobrin::DbError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
