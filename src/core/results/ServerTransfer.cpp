#include "results/ServerTransfer.h"

#include "data/DbError.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <limits>

namespace tobrin::results {

namespace {

// A table that moves, with the columns that move, in table order. The rowid
// is not copied: rows are written in rowid order and numbered anew in it.
struct Table {
    const char* name;
    QStringList columns;
};

const QList<Table>& resultsTables() {
    static const QList<Table> tables{
        {"student",
         {"id", "lastname", "firstname", "mi", "address1", "address2", "city", "state", "zip",
          "phone1", "phone2", "email", "groupname", "comments"}},
        {"test",
         {"id", "testname", "datetime", "typetest", "nbrquest", "nbrcorrect", "score", "testseq",
          "filename", "stuname"}},
        {"response",
         {"ID", "TestName", "DateTime", "Correct", "Response", "Answer", "IsRight", "TestSeq",
          "QNbr", "DBQ", "OrigTest"}},
    };
    return tables;
}

const Table& fileOptionsTable() {
    static const Table table{"FileOpts",
                             {"FName", "SSeconds", "nbrSec", "NAttempts", "nbrAtt", "SHints",
                              "SScore", "RanOpt", "SelNbr", "RanFileName", "RanEachName"}};
    return table;
}

// Rows read per statement: a large table on a server is never held whole.
constexpr int kRowsPerRead = 20000;
// Rows written per statement.
constexpr int kRowsPerInsert = 500;

QString tableName(const Table& t) {
    return QString::fromLatin1(t.name);
}

// Calls `row` with each row of the table in rowid order; the query stands on
// the row, its columns from 1 on in the table's order.
void forEachRow(const Database& db, const Table& t,
                const std::function<void(const QSqlQuery&)>& row) {
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid "
                                       "LIMIT ?")
                            .arg(t.columns.join(QLatin1String(", ")), tableName(t));
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QSqlQuery q = db.exec(sql, {after, kRowsPerRead});
        int read = 0;
        while (q.next()) {
            ++read;
            after = q.value(0).toLongLong();
            row(q);
        }
        if (read < kRowsPerRead)
            return;
    }
}

// The row count and checksum of rows as they are read. Each value goes in
// as its kind and its contents, so that the same values give the same sum on
// either engine, whatever type its driver hands them over as.
class RowSum {
public:
    explicit RowSum(const Table& t) : m_table(t), m_hash(QCryptographicHash::Sha256) {}

    void add(const QSqlQuery& q) {
        for (int c = 1; c <= m_table.columns.size(); ++c)
            addValue(q.value(c));
        m_buffer += '\n';
        ++m_rows;
        if (m_buffer.size() > (1 << 16)) {
            m_hash.addData(m_buffer);
            m_buffer.clear();
        }
    }

    TableCheck result() {
        m_hash.addData(m_buffer);
        m_buffer.clear();
        return {tableName(m_table), m_rows, QString::fromLatin1(m_hash.result().toHex().left(16))};
    }

private:
    void addValue(const QVariant& v) {
        if (v.isNull()) {
            m_buffer += 'n';
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            m_buffer += 'i';
            m_buffer += QByteArray::number(v.toLongLong());
            m_buffer += ';';
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            m_buffer += 'r';
            m_buffer += QByteArray::number(v.toDouble(), 'g', 17);
            m_buffer += ';';
            return;
        case QMetaType::QByteArray:
            addBytes('b', v.toByteArray());
            return;
        default:
            addBytes('s', v.toString().toUtf8());
            return;
        }
    }
    // Bytes with their length first, so that no text can pass for two.
    void addBytes(char kind, const QByteArray& bytes) {
        m_buffer += kind;
        m_buffer += QByteArray::number(bytes.size());
        m_buffer += ':';
        m_buffer += bytes;
    }

    const Table& m_table;
    QCryptographicHash m_hash;
    QByteArray m_buffer;
    qint64 m_rows = 0;
};

TableCheck checkTable(const Database& db, const Table& t) {
    RowSum sum(t);
    forEachRow(db, t, [&](const QSqlQuery& q) { sum.add(q); });
    return sum.result();
}

// The statement that writes `rows` rows of the table at once.
QString insertStatement(const Table& t, int rows) {
    QString one = QStringLiteral("(?");
    for (qsizetype c = 1; c < t.columns.size(); ++c)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    QStringList all;
    all.reserve(rows);
    for (int r = 0; r < rows; ++r)
        all << one;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(tableName(t), t.columns.join(QLatin1String(", ")), all.join(QLatin1Char(',')));
}

// Writes rows kRowsPerInsert at a time through one prepared statement; the
// rest at the end through one of their own.
class BatchInsert {
public:
    BatchInsert(const Database& db, const Table& t)
        : m_db(db), m_table(t), m_full(db.connection()) {
        m_values.reserve(kRowsPerInsert * t.columns.size());
    }

    void add(const QSqlQuery& q) {
        for (int c = 1; c <= m_table.columns.size(); ++c)
            m_values.push_back(q.value(c));
        if (++m_rows == kRowsPerInsert) {
            if (!m_prepared) {
                if (!m_full.prepare(insertStatement(m_table, kRowsPerInsert)))
                    throwQueryError(m_full);
                m_prepared = true;
            }
            for (qsizetype i = 0; i < m_values.size(); ++i)
                m_full.bindValue(static_cast<int>(i), m_values[i]);
            if (!m_full.exec())
                throwQueryError(m_full);
            m_values.clear();
            m_rows = 0;
        }
    }

    void finish() {
        if (m_rows > 0)
            m_db.exec(insertStatement(m_table, m_rows), m_values);
        m_values.clear();
        m_rows = 0;
    }

private:
    const Database& m_db;
    const Table& m_table;
    QSqlQuery m_full;
    bool m_prepared = false;
    QVariantList m_values;
    int m_rows = 0;
};

// Refuses a database without the table or one of the columns that move.
void requireTable(const Database& db, const Table& t) {
    if (!db.hasTable(tableName(t)))
        throw DbError(QStringLiteral("\"%1\" has no table %2, so it does not hold Tobrin's "
                                     "results and file options.")
                          .arg(db.path(), tableName(t)));
    QStringList present = db.columns(tableName(t));
    for (QString& c : present)
        c = c.toLower();
    for (const QString& c : t.columns)
        if (!present.contains(c.toLower()))
            throw DbError(QStringLiteral("The table %1 of \"%2\" has no column %3.")
                              .arg(tableName(t), db.path(), c));
}

// Copies the table's rows in rowid order and checks the copy against them.
TableCheck copyTable(const Database& from, const Database& to, const Table& t) {
    requireTable(from, t);
    requireTable(to, t);
    RowSum read(t);
    BatchInsert insert(to, t);
    forEachRow(from, t, [&](const QSqlQuery& q) {
        read.add(q);
        insert.add(q);
    });
    insert.finish();
    const TableCheck copied = read.result();
    const TableCheck found = checkTable(to, t);
    if (found != copied)
        throw DbError(QStringLiteral("The copy of table %1 does not match: %2 rows (checksum %3) "
                                     "were read from \"%4\", and \"%5\" holds %6 rows (checksum "
                                     "%7). Nothing was copied.")
                          .arg(tableName(t))
                          .arg(copied.rows)
                          .arg(copied.checksum, from.path(), to.path())
                          .arg(found.rows)
                          .arg(found.checksum));
    return copied;
}

// Refuses a server that already holds any row of the tables that move.
void refuseHeldResults(const Database& server) {
    QStringList held;
    QList<Table> all = resultsTables();
    all << fileOptionsTable();
    for (const Table& t : all) {
        requireTable(server, t);
        const qint64 rows =
            server.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(t))).toLongLong();
        if (rows > 0)
            held << QStringLiteral("%1 rows in %2").arg(rows).arg(tableName(t));
    }
    if (!held.isEmpty())
        throw DbError(QStringLiteral("The results server \"%1\" already holds results (%2). "
                                     "Nothing was imported, so that nothing is there twice.")
                          .arg(server.path(), held.join(QLatin1String(", "))));
}

void removeMadeFile(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QList<TableCheck> resultsChecks(const Database& results) {
    QList<TableCheck> out;
    for (const Table& t : resultsTables()) {
        requireTable(results, t);
        out << checkTable(results, t);
    }
    return out;
}

QList<TableCheck> fileOptionsChecks(const Database& fileOptions) {
    requireTable(fileOptions, fileOptionsTable());
    return {checkTable(fileOptions, fileOptionsTable())};
}

QList<TableCheck> importIntoServer(Database& server, const Database& resultsFile,
                                   const Database& fileOptionsFile) {
    QList<TableCheck> checks;
    server.write([&] {
        checks.clear();
        // Two imports at once: the second waits here, then finds the results
        // of the first and is refused.
        QStringList moving;
        for (const Table& t : resultsTables())
            moving << tableName(t);
        moving << tableName(fileOptionsTable());
        // Tables never made are refused just below, with their own message.
        moving.removeIf([&](const QString& t) { return !server.hasTable(t); });
        server.lockTables(moving);
        refuseHeldResults(server);
        for (const Table& t : resultsTables())
            checks << copyTable(resultsFile, server, t);
        checks << copyTable(fileOptionsFile, server, fileOptionsTable());
    });
    return checks;
}

QList<TableCheck> exportFromServer(const Database& server, const QString& resultsPath,
                                   const QString& fileOptionsPath) {
    for (const QString& path : {resultsPath, fileOptionsPath})
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            throw DbError(QStringLiteral("\"%1\" already exists: the results are written into "
                                         "new files only.")
                              .arg(path));
    QStringList made;
    try {
        createDatabaseFile(resultsPath, SchemaKind::Results);
        made << resultsPath;
        createDatabaseFile(fileOptionsPath, SchemaKind::FileOptions);
        made << fileOptionsPath;
        QList<TableCheck> checks;
        {
            Database results = Database::open(resultsPath, DbKind::Shared);
            results.write([&] {
                checks.clear();
                for (const Table& t : resultsTables())
                    checks << copyTable(server, results, t);
            });
        }
        {
            Database options = Database::open(fileOptionsPath, DbKind::Shared);
            options.write([&] {
                checks.resize(resultsTables().size());
                checks << copyTable(server, options, fileOptionsTable());
            });
        }
        return checks;
    } catch (...) {
        for (const QString& path : made)
            removeMadeFile(path);
        throw;
    }
}

} // namespace tobrin::results
