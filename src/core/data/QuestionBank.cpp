#include "data/QuestionBank.h"

namespace tobrin::questionbank {

Database open(const QString& path) {
    Database db = Database::open(path, DbKind::QuestionBank);
    for (const char* table : {"Question", "Test", "QTest", "FileCtrl"}) {
        if (!db.hasTable(QLatin1String(table)))
            throw DbError(QStringLiteral("\"%1\" is not a question-bank file: it has no %2 table.")
                              .arg(path, QLatin1String(table)));
    }
    return db;
}

void createFromShell(const QString& shellPath, const QString& newPath) {
    Database::compactInto(shellPath, newPath);
}

qint64 takeNextDbq(Database& db) {
    qint64 next = 0;
    db.write([&] {
        const QVariant row = db.scalar(QStringLiteral("SELECT rowid FROM FileCtrl ORDER BY rowid LIMIT 1"));
        if (!row.isValid())
            throw DbError(QStringLiteral("The file-control row of \"%1\" is missing.").arg(db.path()));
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
    return path.right(11) == name;
}

} // namespace tobrin::questionbank
