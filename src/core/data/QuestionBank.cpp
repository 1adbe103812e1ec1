/*
 * Opens, checks and creates question-bank files and hands out question numbers. Opening and
 * checking share inspect, which compares the layout with the tables and columns the program uses
 * and then has SQLite check the pages. open turns a bad verdict into a DbError, while check turns
 * a DbError into a verdict. New numbers come from a counter row in FileCtrl, raised and read back
 * inside one write.
 */
#include "data/QuestionBank.h"

#include <QSqlQuery>
#include <QStringList>

namespace tobrin::questionbank {

namespace {

const char* const kTables[] = {"Question", "Test", "QTest", "FileCtrl"};

// The columns of the schema that the program uses, for each table.
QStringList requiredColumns(const QString& table) {
    if (table == QLatin1String("Test"))
        return {QStringLiteral("Testname")};
    if (table == QLatin1String("QTest"))
        return {QStringLiteral("DBQ"), QStringLiteral("TestName")};
    if (table == QLatin1String("FileCtrl"))
        return {QStringLiteral("Lastdbq")};
    QStringList fields;
    for (const char* f : kQuestionFields)
        fields << QLatin1String(f);
    return fields;
}

constexpr int kCorrupt = 11;      // SQLITE_CORRUPT
constexpr int kNotADatabase = 26; // SQLITE_NOTADB

// The layout of an open file (tables, not views, with every column of the
// schema in any order and any case) and a quick check of its pages.
Verdict inspect(const Database& db) {
    try {
        for (const char* name : kTables) {
            const QString table = QLatin1String(name);
            // Views are looked up too, so that one under a table's name gets its own message
            // instead of counting as absent.
            const QVariant type =
                db.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE type IN "
                                         "('table', 'view') AND name = ? COLLATE NOCASE"),
                          {table});
            if (!type.isValid())
                return {Fault::ForeignLayout, QStringLiteral("it has no %1 table").arg(table)};
            if (type.toString() != QLatin1String("table"))
                return {Fault::ForeignLayout,
                        QStringLiteral("its %1 is a view, not a table").arg(table)};
            QStringList present = db.columns(table);
            for (QString& c : present)
                c = c.toLower();
            QStringList missing;
            for (const QString& c : requiredColumns(table))
                if (!present.contains(c.toLower()))
                    missing << c;
            if (!missing.isEmpty())
                return {Fault::ForeignLayout,
                        QStringLiteral("its %1 table has no %2 %3")
                            .arg(table,
                                 missing.size() == 1 ? QStringLiteral("column")
                                                     : QStringLiteral("columns"),
                                 missing.join(QStringLiteral(", ")))};
        }
        // Comes after the layout, so a file of another kind is reported as foreign before its
        // pages are checked. The check stops after five problems and answers with the single row
        // "ok" when it finds none.
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA quick_check(5)"));
        QStringList findings;
        while (q.next())
            for (const QString& line : q.value(0).toString().split(QLatin1Char('\n')))
                if (line != QLatin1String("ok") && !line.startsWith(QStringLiteral("*** ")) &&
                    !line.trimmed().isEmpty())
                    findings << line.trimmed();
        if (!findings.isEmpty())
            return {Fault::Damaged, findings.join(QStringLiteral("; "))};
        return {};
    } catch (const DbError& e) {
        // Damage can also surface as an error while the schema or pages are being read; it becomes
        // the same verdict. Other errors go on to the caller.
        if (e.hasEngineCode(kCorrupt))
            return {Fault::Damaged, e.message()};
        throw;
    }
}

} // namespace

QString questionColumns() {
    QStringList fields;
    for (const char* f : kQuestionFields)
        fields << QLatin1String(f);
    return fields.join(QStringLiteral(", "));
}

Database open(const QString& path) {
    return Database::open(path, DbKind::QuestionBank, false, [&path](Database& db) {
        const Verdict v = inspect(db);
        if (v.fault == Fault::ForeignLayout)
            throw DbError(
                QStringLiteral("\"%1\" is not a question-bank file: %2.").arg(path, v.detail));
        // Carries SQLite's code for corruption, so a handler testing hasEngineCode sees the same
        // code as for damage the engine reports itself.
        if (v.fault == Fault::Damaged)
            throw DbError(QStringLiteral("\"%1\" is damaged: %2").arg(path, v.detail),
                          QString::number(kCorrupt));
    });
}

Verdict check(const QString& path) {
    try {
        Database db = Database::open(path, DbKind::QuestionBank, true);
        return inspect(db);
    } catch (const DbError& e) {
        // The caller names the file already.
        QString reason = e.message();
        // The opening words and the full stop are stripped so that the reason can stand inside the
        // caller's sentence: a message ending in "disk I/O error." leaves just "disk I/O error".
        const QString prefix = QStringLiteral("Cannot open \"%1\": ").arg(path);
        if (reason.startsWith(prefix))
            reason.remove(0, prefix.size());
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        if (e.nativeCode() == QLatin1String(Database::kUnfinishedChangeCode))
            return {Fault::UnfinishedChange, reason};
        if (e.hasEngineCode(kNotADatabase))
            return {Fault::NotADatabase, reason};
        if (e.hasEngineCode(kCorrupt))
            return {Fault::Damaged, reason};
        return {Fault::Unreadable, reason};
    }
}

void createFromShell(const QString& shellPath, const QString& newPath) {
    Database::compactInto(shellPath, newPath);
}

qint64 takeNextDbq(Database& db) {
    qint64 next = 0;
    db.write([&] {
        // The lowest rowid fixes one row, so the update and the read below meet the same one even
        // if the table holds more.
        const QVariant row = db.scalar(QStringLiteral("SELECT rowid FROM FileCtrl ORDER BY rowid LIMIT 1"));
        if (!row.isValid())
            throw DbError(QStringLiteral("The file-control row of \"%1\" is missing.").arg(db.path()));
        // Starting from the larger of the counter and the highest DBQ keeps a lagging counter from
        // giving out a number in use: 7 and 12 give 13. An empty counter and no questions give 1;
        // without coalesce a NULL on either side would make the outer max NULL.
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = max(coalesce(Lastdbq, 0), "
                               "(SELECT coalesce(max(DBQ), 0) FROM Question)) + 1 WHERE rowid = ?"),
                {row});
        next = db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl WHERE rowid = ?"), {row}).toLongLong();
    });
    return next;
}

bool isReservedName(const QString& path, ReservedNameCase which) {
    const QString name = which == ReservedNameCase::Lower ? QStringLiteral("tmshell.tpl")
                                                          : QStringLiteral("TMSHELL.TPL");
    // Looks at the end of the path only, with or without a folder; a path shorter than 11
    // characters is compared whole and cannot match.
    return path.right(11) == name;
}

} // namespace tobrin::questionbank
