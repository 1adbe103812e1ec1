#include "results/ServerUpkeep.h"

#include "data/ResultsDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace tobrin::results {

namespace {

// The same file by any spelling; a missing file is compared by its clean
// absolute path.
QString fileKey(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The connection string as one word of a shell command, in double quotes.
QString shellWord(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || c == u'$' || c == u'`')
            out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

bool isResultsFileOffServer(const AppPaths& paths, const QString& path) {
    if (!resultsOnServer(paths) || path.isEmpty())
        return false;
    const QString key = fileKey(path);
    return key == fileKey(paths.resultsDb()) || key == fileKey(paths.fileOptionsDb());
}

QString serverBackupAdvice(const AppPaths& paths) {
    const QString server = paths.resultsServer.simplified();
    return QStringLiteral("The results and file options are kept on the server \"%1\", not in a "
                          "file on this computer, so Tobrin neither backs them up nor compacts "
                          "them. Back them up with the server's own tool, for example:\n\n"
                          "pg_dump %2 > results.sql\n\n"
                          "The server looks after its own storage.")
        .arg(server, shellWord(server));
}

} // namespace tobrin::results
