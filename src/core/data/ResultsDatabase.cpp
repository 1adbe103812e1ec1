#include "data/ResultsDatabase.h"

#include "formats/IniFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tobrin {

namespace {

const QString kSection = QStringLiteral("results");
const QString kServerKey = QStringLiteral("server");

} // namespace

void chooseResultsServer(AppPaths& paths, const QString& override) {
    QString server = override.trimmed();
    if (server.isEmpty() && QFileInfo::exists(paths.settingsFile()))
        server =
            IniFile::load(paths.settingsFile()).value(kSection, kServerKey, QString()).trimmed();
    if (!server.isEmpty())
        refuseServerPassword(server);
    paths.resultsServer = server;
}

void refuseServerPassword(const QString& connection) {
    static const QRegularExpression passwordKey(QStringLiteral("(^|\\s)password\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
    if (connection.contains(passwordKey) || connection.contains(QLatin1String("://")))
        throw DbError(QStringLiteral(
            "The results server must be named without a password (for example "
            "\"host=exams.school.lan dbname=tobrin user=room12\"). Put the password in "
            "~/.pgpass or a service file instead."));
}

bool resultsOnServer(const AppPaths& paths) {
    return !paths.resultsServer.isEmpty();
}

Database openResults(const AppPaths& paths, bool readOnly) {
    if (resultsOnServer(paths))
        return Database::openServer(paths.resultsServer);
    return Database::open(paths.resultsDb(), DbKind::Shared, readOnly);
}

Database openFileOptions(const AppPaths& paths) {
    if (resultsOnServer(paths))
        return Database::openServer(paths.resultsServer);
    return Database::open(paths.fileOptionsDb(), DbKind::Shared);
}

QString resultsPlace(const AppPaths& paths) {
    return resultsOnServer(paths) ? paths.resultsServer : paths.resultsDb();
}

} // namespace tobrin
