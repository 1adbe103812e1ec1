#pragma once

#include "data/Database.h"
#include "data/QuestionBank.h"
#include "support/TestDirs.h"

#include <QFile>
#include <QStringList>

namespace tobrin::test {

// Question banks that are not what the program writes: a last writer that
// stopped in the middle of a change, foreign layouts, damaged pages.
namespace bankfiles {

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline constexpr int kCommitted = 200;
inline QString committedText(int dbq) {
    return QStringLiteral("committed %1 ").arg(dbq) + QString(400, QLatin1Char('c'));
}

// A new bank `name` in the temporary folder (whose application directory is
// made) with kCommitted questions, DBQ i holding committedText(i).
inline QString filledBank(const TempAppDirs& dirs, const QString& name) {
    const QString path = dirs.file(name);
    questionbank::createFromShell(dirs.paths.templateShell(), path);
    Database db = questionbank::open(path);
    db.write([&] {
        for (int i = 1; i <= kCommitted; ++i)
            db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question) VALUES (?, ?)"),
                    {i, committedText(i)});
    });
    return path;
}

// How many questions still hold the text of the last commit.
inline int committedRows(Database& db) {
    int n = 0;
    for (int i = 1; i <= kCommitted; ++i)
        n += db.scalar(QStringLiteral("SELECT Question FROM Question WHERE DBQ = ?"), {i})
                 .toString() == committedText(i);
    return n;
}

// Makes `path` (a filled bank) what a writer killed in the middle of a change
// leaves: the file with changed pages written into it and, beside it, the hot
// journal holding the pages of the last commit. Returns false when the change
// did not reach the file (then there would be nothing to roll back).
inline bool leaveHotJournal(const QString& path) {
    const QString work = path + QStringLiteral(".work");
    if (!QFile::copy(path, work))
        return false;
    const QByteArray committed = bytesOf(path);
    bool spilled = false;
    {
        Database db = Database::open(work, DbKind::QuestionBank);
        // A tiny cache makes the engine write changed pages before the commit.
        db.exec(QStringLiteral("PRAGMA cache_size = 2"));
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        db.exec(QStringLiteral("UPDATE Question SET Question = 'changed ' || DBQ || ' ' || "
                               "printf('%.800c', 'x')"));
        // The state a kill would leave on the disk.
        const QByteArray changed = bytesOf(work);
        const QByteArray journal = bytesOf(work + QStringLiteral("-journal"));
        spilled = changed != committed && !journal.isEmpty();
        QFile::remove(path);
        QFile out(path);
        QFile outJournal(path + QStringLiteral("-journal"));
        spilled = spilled && out.open(QIODevice::WriteOnly) &&
                  out.write(changed) == changed.size() && outJournal.open(QIODevice::WriteOnly) &&
                  outJournal.write(journal) == journal.size();
        db.exec(QStringLiteral("ROLLBACK"));
    }
    QFile::remove(work);
    return spilled;
}

// The Question columns of the schema with the types they are declared with.
inline QString columnDefinition(const QString& column) {
    const QString c = column.toLower();
    if (c == QLatin1String("dbq"))
        return column + QStringLiteral(" INTEGER PRIMARY KEY");
    if (c == QLatin1String("spaceans") || c == QLatin1String("picheight") ||
        c == QLatin1String("picwidth"))
        return column + QStringLiteral(" REAL");
    if (c == QLatin1String("r1") || c == QLatin1String("r2"))
        return column + QStringLiteral(" INTEGER");
    return column + QStringLiteral(" TEXT COLLATE NOCASE");
}

inline QStringList schemaColumns() {
    QStringList out;
    for (const char* f : questionbank::kQuestionFields)
        out << QLatin1String(f);
    return out;
}

// Rebuilds table Question of the bank with `columns`, in that order; the rows
// keep their values in the columns that remain.
inline void rebuildQuestionTable(const QString& path, const QStringList& columns) {
    Database db = questionbank::open(path);
    QStringList definitions;
    for (const QString& c : columns)
        definitions << columnDefinition(c);
    const QString list = columns.join(QStringLiteral(", "));
    db.write([&] {
        db.exec(QStringLiteral("CREATE TABLE Rebuilt (%1)")
                    .arg(definitions.join(QStringLiteral(", "))));
        db.exec(QStringLiteral("INSERT INTO Rebuilt (%1) SELECT %1 FROM Question").arg(list));
        db.exec(QStringLiteral("DROP TABLE Question"));
        db.exec(QStringLiteral("ALTER TABLE Rebuilt RENAME TO Question"));
    });
}

// Puts a view named Question, with every field, in place of the table.
inline void replaceQuestionByView(const QString& path) {
    Database db = questionbank::open(path);
    db.write([&] {
        db.exec(QStringLiteral("ALTER TABLE Question RENAME TO QuestionRows"));
        db.exec(QStringLiteral("CREATE VIEW Question AS SELECT * FROM QuestionRows"));
    });
}

// Overwrites a page in the middle of a filled bank with rubbish: the file still
// opens, but its pages no longer pass a check.
inline bool damagePage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = f.read(100);
    int pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    if (pageSize == 1)
        pageSize = 65536;
    const qint64 pages = f.size() / pageSize;
    return pages > 4 && f.seek(pages / 2 * pageSize) &&
           f.write(QByteArray(pageSize, char(0xff))) == pageSize;
}

} // namespace bankfiles

} // namespace tobrin::test
