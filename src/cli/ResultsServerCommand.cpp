/*
 * Sets up a results server and moves results between it and the two local database files. The
 * command line is checked first, then that a server is named at all, and only then is the
 * connection opened that all three jobs share. Import reads the files found through the
 * application's paths, while export builds a second set of paths on the chosen folder, so both
 * directions take the file names from the same methods. The copying itself is done by
 * importIntoServer and exportFromServer, whose per-table checks are printed in one common format.
 */
#include "ResultsServerCommand.h"

#include "CliCommon.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "data/Schema.h"
#include "results/ServerTransfer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tobrin::cli {

namespace {

const QLatin1String kInit("init");
const QLatin1String kImport("import");
const QLatin1String kExport("export");

void print(const QList<results::TableCheck>& checks, QTextStream& out) {
    for (const results::TableCheck& c : checks)
        out << c.table << '\t' << c.rows << '\t' << c.checksum << '\n';
}

// A results file the import reads: it must be there (the open never makes one).
Database openSource(const QString& path) {
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("\"%1\" is not there, so nothing was imported.").arg(path));
    return Database::open(path, DbKind::Shared, true);
}

} // namespace

int runResultsServer(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "results-server init: make the results tables on the server's empty database.\n"
        "results-server import: copy tbstudnt.sdb and FOpt.sdb of the application directory "
        "into the server, which must hold no results yet.\n"
        "results-server export DIR: write the server's results into the new files "
        "DIR/tbstudnt.sdb and DIR/FOpt.sdb.\n"
        "import and export print one line per table: name, TAB, rows, TAB, checksum."));
    parser.addHelpOption();
    const QCommandLineOption server = resultsServerOption();
    const QCommandLineOption dataDir = dataDirOption();
    parser.addOptions({server, dataDir});
    parser.addPositionalArgument(QStringLiteral("results-server"), QStringLiteral("The job."));
    parser.addPositionalArgument(QStringLiteral("init|import|export"),
                                 QStringLiteral("What to do."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // value() leaves the job empty when none was given, which then matches no known job and leads
    // to the help text.
    const QString job = args.value(1);
    // The job word itself is counted with "results-server", so init and import need exactly 2
    // arguments and export needs 3. An empty DIR is refused here, before it is turned into a path.
    const bool known = ((job == kInit || job == kImport) && args.size() == 2) ||
                       (job == kExport && args.size() == 3 && !args.at(2).isEmpty());
    if (!known)
        parser.showHelp(2);

    return reportingFailures(out, err, [&] {
        const AppPaths paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        if (!resultsOnServer(paths))
            throw DbError(
                QStringLiteral("No results server is named: give --results-server, or put the line "
                               "\"server=host=... dbname=... user=...\" under [results] in \"%1\".")
                    .arg(QDir::toNativeSeparators(paths.settingsFile())));
        Database db = Database::openServer(paths.resultsServer);
        if (job == kInit) {
            // The "created" lines follow only once the whole schema call has returned; if it
            // throws, no table is reported as made.
            createServerSchema(db);
            for (const QString& table : serverTables())
                out << "created " << table << '\n';
        } else if (job == kImport) {
            // Both files are opened before anything is copied: if either is missing, openSource()
            // throws and importIntoServer() is not reached.
            const Database resultsFile = openSource(paths.resultsDb());
            const Database optionsFile = openSource(paths.fileOptionsDb());
            print(results::importIntoServer(db, resultsFile, optionsFile), out);
        } else {
            const QString dir = QFileInfo(args.at(2)).absoluteFilePath();
            // mkpath() makes missing parent folders too and also succeeds when the folder is
            // already there, so an existing DIR is accepted.
            if (!QDir().mkpath(dir))
                throw DbError(QStringLiteral("The folder \"%1\" cannot be made.").arg(dir));
            // An AppPaths rooted at DIR is used only to form the two file names, which keeps them
            // the same as those the import looks for.
            const AppPaths target{dir, {}, {}};
            print(results::exportFromServer(db, target.resultsDb(), target.fileOptionsDb()), out);
        }
        return 0;
    });
}

} // namespace tobrin::cli
