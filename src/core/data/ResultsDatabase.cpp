/*
 * Routes access to the results and the file options to either two database files or one PostgreSQL
 * connection, depending on whether paths.resultsServer is empty. chooseResultsServer fills that
 * string and so has to run before the open functions, which read it on each call. Opening for
 * writing also brings older tables up to date by adding the late columns. Column listings from a
 * server are mapped back to the file schemas' spelling, so callers see the same headers on both
 * engines.
 */
#include "data/ResultsDatabase.h"

#include "data/Schema.h"
#include "formats/IniFile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace tobrin {

namespace {

const QString kSection = QStringLiteral("results");
const QString kServerKey = QStringLiteral("server");

// The spelling of each column in the file schemas, by "table.column" in lower
// case: a server folds the names it was given to lower case.
const QHash<QString, QString>& fileSpellings() {
    // Built on the first call and kept for the life of the program, since the schema scripts are
    // parsed with regular expressions to get it.
    static const QHash<QString, QString> spellings = [] {
        // The lazy body ends at the first line that starts with ");", so a closing parenthesis
        // within a column's definition does not cut the table short.
        static const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+) \\((.*?)\\n\\);"),
                                              QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression column(QStringLiteral("^\\s+(\\w+)\\s+[A-Z]+\\b"),
                                               QRegularExpression::MultilineOption);
        QHash<QString, QString> out;
        for (const SchemaKind kind : {SchemaKind::Results, SchemaKind::FileOptions}) {
            auto tables = table.globalMatch(schemaScript(kind));
            while (tables.hasNext()) {
                const QRegularExpressionMatch t = tables.next();
                auto columns = column.globalMatch(t.captured(2));
                while (columns.hasNext()) {
                    const QString name = columns.next().captured(1);
                    // A column ExtraTime in a table student is entered as "student.extratime" ->
                    // "ExtraTime"; lookups must lower both parts the same way.
                    out.insert(t.captured(1).toLower() + QLatin1Char('.') + name.toLower(), name);
                }
            }
        }
        return out;
    }();
    return spellings;
}

} // namespace

void chooseResultsServer(AppPaths& paths, const QString& override) {
    QString server = override.trimmed();
    // A blank override counts as none, so the settings file decides; with neither, the string
    // stays empty and the files are used.
    if (server.isEmpty() && QFileInfo::exists(paths.settingsFile()))
        server =
            IniFile::load(paths.settingsFile()).value(kSection, kServerKey, QString()).trimmed();
    // Checked before the assignment: when this throws, paths.resultsServer keeps its former value.
    if (!server.isEmpty())
        refuseServerPassword(server);
    paths.resultsServer = server;
}

void refuseServerPassword(const QString& connection) {
    // Matches the key at the start or after white space, in any case and with blanks before the
    // sign: "host=a Password = x" is refused.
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
    Database db = resultsOnServer(paths)
                      ? Database::openServer(paths.resultsServer)
                      : Database::open(paths.resultsDb(), DbKind::Shared, readOnly);
    // For a server, readOnly has no effect here beyond skipping this step. A file may also open
    // read-only without being asked to, and then it cannot be altered.
    if (!readOnly && !db.isReadOnly())
        addLateResultsColumns(db);
    return db;
}

QStringList lateResultsColumns() {
    return {QStringLiteral("test.printset"), QStringLiteral("test.timeused"),
            QStringLiteral("student.ExtraTime"), QStringLiteral("FileOpts.TimeLimit")};
}

bool hasLateColumn(const Database& db, const QString& late) {
    // "student.ExtraTime" asks table student for ExtraTime; case is ignored because a server
    // reports the column as extratime.
    return db.columns(late.section(u'.', 0, 0))
        .contains(late.section(u'.', 1), Qt::CaseInsensitive);
}

void addLateResultsColumns(Database& results) {
    const auto missing = [&results] {
        // Each table is asked once, whatever number of its columns came late.
        QHash<QString, std::optional<QStringList>> tables;
        QStringList out;
        for (const QString& late : lateResultsColumns()) {
            const QString table = late.section(u'.', 0, 0);
            const QString column = late.section(u'.', 1);
            auto it = tables.find(table);
            // An absent table is remembered as nullopt, which keeps its columns out of the result;
            // an empty list would report them all as missing and ALTER TABLE would fail.
            if (it == tables.end())
                it = tables.insert(table, results.hasTable(table)
                                              ? std::optional<QStringList>(results.columns(table))
                                              : std::nullopt);
            if (it.value() && !it.value()->contains(column, Qt::CaseInsensitive))
                out << late;
        }
        return out;
    };
    // Looked up first outside the transaction, so a database that has all its columns is opened
    // without a write.
    if (missing().isEmpty())
        return;
    const bool server = results.engine() == Engine::Postgres;
    try {
        results.write([&] {
            // Another station may have added them since they were looked for.
            for (const QString& late : missing()) {
                // Names from the fixed list above, never typed text.
                results.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2%3 INTEGER")
                                 .arg(late.section(u'.', 0, 0),
                                      server ? QStringLiteral("IF NOT EXISTS ") : QString(),
                                      late.section(u'.', 1)));
            }
        });
    } catch (const DbError&) {
        // A server role that may not change the tables still records takings
        // on screen; what needs a late column then fails naming it.
        if (!server)
            throw;
    }
}

Database openFileOptions(const AppPaths& paths) {
    Database db = resultsOnServer(paths) ? Database::openServer(paths.resultsServer)
                                         : Database::open(paths.fileOptionsDb(), DbKind::Shared);
    if (!db.isReadOnly())
        addLateResultsColumns(db);
    return db;
}

QList<ResultsColumn> resultsColumns(const Database& db, const QString& table) {
    const bool server = db.engine() == Engine::Postgres;
    // Both statements return name and upper-case type in the same order, so one loop reads either
    // engine.
    QSqlQuery q = db.exec(
        server ? QStringLiteral("SELECT column_name, upper(data_type) FROM "
                                "information_schema.columns WHERE table_schema = current_schema() "
                                "AND lower(table_name) = lower(?) AND column_name <> 'rowid' "
                                "ORDER BY ordinal_position")
               : QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(?) ORDER BY cid"),
        {table});
    QList<ResultsColumn> out;
    while (q.next()) {
        ResultsColumn c{q.value(0).toString(), q.value(0).toString(), q.value(1).toString()};
        // Only the display name is replaced; stored keeps the engine's spelling, which a quoted
        // name must match. A column not in the schemas keeps the server's name.
        if (server)
            c.name = fileSpellings().value(table.toLower() + QLatin1Char('.') + c.name.toLower(),
                                           c.name);
        out << c;
    }
    return out;
}

QString resultsPlace(const AppPaths& paths) {
    return resultsOnServer(paths) ? paths.resultsServer : paths.resultsDb();
}

} // namespace tobrin
