#include "results/ServerTransfer.h"

#include "data/DbError.h"
#include "data/RawStatement.h"
#include "data/ResultsDatabase.h"
#include "data/Schema.h"
#include "data/ServerCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <vector>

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
          "phone1", "phone2", "email", "groupname", "comments", "ExtraTime"}},
        {"test",
         {"id", "testname", "datetime", "typetest", "nbrquest", "nbrcorrect", "score", "testseq",
          "filename", "stuname", "printset", "timeused"}},
        {"response",
         {"ID", "TestName", "DateTime", "Correct", "Response", "Answer", "IsRight", "TestSeq",
          "QNbr", "DBQ", "OrigTest"}},
    };
    return tables;
}

const Table& fileOptionsTable() {
    static const Table table{"FileOpts",
                             {"FName", "SSeconds", "nbrSec", "NAttempts", "nbrAtt", "SHints",
                              "SScore", "RanOpt", "SelNbr", "RanFileName", "RanEachName",
                              "TimeLimit"}};
    return table;
}

QString tableName(const Table& t) {
    return QString::fromLatin1(t.name);
}

// A column added to the results after the first ones were recorded: results
// made before it may lack it, and then hold no value in it.
bool isLate(const Table& t, const QString& column) {
    return lateResultsColumns().contains(tableName(t) + QLatin1Char('.') + column,
                                         Qt::CaseInsensitive);
}

// The table's columns that move, read in rowid order; a late column that
// `db` lacks reads as empty.
QString selectRows(const Database& db, const Table& t) {
    const QStringList present = db.columns(tableName(t));
    QStringList columns;
    for (const QString& c : t.columns)
        columns << (isLate(t, c) && !present.contains(c, Qt::CaseInsensitive)
                        ? QStringLiteral("NULL")
                        : c);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
        .arg(columns.join(QLatin1String(", ")), tableName(t));
}

// The row count and checksum of rows as they are read. Each value goes in
// as its kind and its contents, so that the same values give the same sum on
// either engine, whatever type its driver hands them over as.
class RowSum {
public:
    explicit RowSum(const Table& t) : m_table(t), m_hash(QCryptographicHash::Sha256) {}

    void addNull() { m_buffer += 'n'; }
    void addInteger(qint64 v) {
        m_buffer += 'i';
        m_buffer += QByteArray::number(v);
        m_buffer += ';';
    }
    void addReal(double v) {
        m_buffer += 'r';
        m_buffer += QByteArray::number(v, 'g', 17);
        m_buffer += ';';
    }
    void addText(QByteArrayView utf8) { addBytes('s', utf8); }
    void addBlob(QByteArrayView bytes) { addBytes('b', bytes); }

    void endRow() {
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
    // Bytes with their length first, so that no text can pass for two.
    void addBytes(char kind, QByteArrayView bytes) {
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

// One value of a row on its way: its kind decides how it is summed and written.
struct Cell {
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;
};

void sum(RowSum& s, const Cell& c) {
    switch (c.kind) {
    case Cell::Kind::Null:
        s.addNull();
        return;
    case Cell::Kind::Integer:
        s.addInteger(c.integer);
        return;
    case Cell::Kind::Real:
        s.addReal(c.real);
        return;
    case Cell::Kind::Text:
        s.addText(c.bytes);
        return;
    case Cell::Kind::Blob:
        s.addBlob(c.bytes);
        return;
    }
}

// The rows of a table in rowid order, from a file (the engine's own
// statement) or from a server (COPY), one after the other.
class TableReader {
public:
    TableReader(const Database& db, const Table& t) : m_columns(t.columns.size()) {
        m_cells.resize(static_cast<size_t>(m_columns));
        if (db.engine() == Engine::Postgres) {
            // COPY's text carries no types: each column is read as the server declares it.
            const QList<ResultsColumn> declared = resultsColumns(db, tableName(t));
            for (const QString& c : t.columns) {
                CopyKind kind = CopyKind::Text;
                for (const ResultsColumn& d : declared)
                    if (d.stored.compare(c, Qt::CaseInsensitive) == 0)
                        kind = copyKindOf(d.type);
                m_kinds.push_back(kind);
            }
            m_server.emplace(db, selectRows(db, t));
        } else {
            m_file.emplace(db, selectRows(db, t));
            m_text.resize(static_cast<size_t>(m_columns));
        }
    }

    // Moves to the next row and reads its cells: false after the last.
    bool next() {
        if (m_server) {
            if (!m_server->next())
                return false;
            for (int c = 0; c < m_columns; ++c)
                m_cells[static_cast<size_t>(c)] = serverCell(c);
            return true;
        }
        if (!m_file->next())
            return false;
        for (int c = 0; c < m_columns; ++c)
            m_cells[static_cast<size_t>(c)] = fileCell(c);
        return true;
    }

    const std::vector<Cell>& cells() const { return m_cells; }

private:
    Cell serverCell(int c) const {
        if (m_server->isNull(c))
            return {};
        switch (m_kinds[static_cast<size_t>(c)]) {
        case CopyKind::Integer:
            return {Cell::Kind::Integer, m_server->int64(c), 0, {}};
        case CopyKind::Real:
            return {Cell::Kind::Real, 0, m_server->real(c), {}};
        case CopyKind::Text:
            break;
        }
        return {Cell::Kind::Text, 0, 0, m_server->text(c)};
    }

    Cell fileCell(int c) {
        const QVariant v = m_file->value(c);
        if (v.isNull())
            return {};
        switch (v.typeId()) {
        case QMetaType::LongLong:
            return {Cell::Kind::Integer, v.toLongLong(), 0, {}};
        case QMetaType::Double:
            return {Cell::Kind::Real, 0, v.toDouble(), {}};
        case QMetaType::QByteArray:
            m_text[static_cast<size_t>(c)] = v.toByteArray();
            return {Cell::Kind::Blob, 0, 0, m_text[static_cast<size_t>(c)]};
        default:
            m_text[static_cast<size_t>(c)] = v.toString().toUtf8();
            return {Cell::Kind::Text, 0, 0, m_text[static_cast<size_t>(c)]};
        }
    }

    qsizetype m_columns;
    std::optional<RawStatement> m_file;
    std::optional<ServerCopyOut> m_server;
    std::vector<CopyKind> m_kinds;
    std::vector<Cell> m_cells;
    std::vector<QByteArray> m_text; // a file's texts of the current row, as UTF-8
};

TableCheck checkTable(const Database& db, const Table& t) {
    RowSum s(t);
    TableReader rows(db, t);
    while (rows.next()) {
        for (const Cell& c : rows.cells())
            sum(s, c);
        s.endRow();
    }
    return s.result();
}

// Writes rows into a table, in the order given: on a server through COPY,
// into a file through one prepared statement run per row.
class TableWriter {
public:
    TableWriter(const Database& db, const Table& t) {
        if (db.engine() == Engine::Postgres) {
            m_server.emplace(db, tableName(t), t.columns);
            return;
        }
        QString places = QStringLiteral("?");
        for (qsizetype c = 1; c < t.columns.size(); ++c)
            places += QStringLiteral(",?");
        m_file.emplace(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tableName(t), t.columns.join(QLatin1String(", ")), places));
    }

    void add(const std::vector<Cell>& row) {
        if (m_server) {
            for (const Cell& c : row) {
                switch (c.kind) {
                case Cell::Kind::Null:
                    m_server->addNull();
                    break;
                case Cell::Kind::Integer:
                    m_server->add(c.integer);
                    break;
                case Cell::Kind::Real:
                    m_server->add(c.real);
                    break;
                case Cell::Kind::Text:
                case Cell::Kind::Blob:
                    m_server->add(c.bytes);
                    break;
                }
            }
            m_server->endRow();
            ++m_rows;
            return;
        }
        for (size_t i = 0; i < row.size(); ++i) {
            const Cell& c = row[i];
            const int at = static_cast<int>(i) + 1;
            switch (c.kind) {
            case Cell::Kind::Null:
                m_file->bindNull(at);
                break;
            case Cell::Kind::Integer:
                m_file->bind(at, c.integer);
                break;
            case Cell::Kind::Real:
                m_file->bind(at, c.real);
                break;
            case Cell::Kind::Text:
                m_file->bind(at, QString::fromUtf8(c.bytes.data(), c.bytes.size()));
                break;
            case Cell::Kind::Blob:
                m_file->bind(at, QVariant(c.bytes.toByteArray()));
                break;
            }
        }
        m_file->run();
        ++m_rows;
    }

    // The rows written, as the server counted them.
    qint64 finish() { return m_server ? m_server->finish() : m_rows; }

private:
    std::optional<ServerCopyIn> m_server;
    std::optional<RawStatement> m_file;
    qint64 m_rows = 0;
};

// Refuses a database without the table or one of the columns that move
// (a late column only where it is written).
void requireTable(const Database& db, const Table& t, bool written = false) {
    if (!db.hasTable(tableName(t)))
        throw DbError(QStringLiteral("\"%1\" has no table %2, so it does not hold Tobrin's "
                                     "results and file options.")
                          .arg(db.path(), tableName(t)));
    QStringList present = db.columns(tableName(t));
    for (QString& c : present)
        c = c.toLower();
    for (const QString& c : t.columns)
        if (!present.contains(c.toLower()) && (written || !isLate(t, c)))
            throw DbError(QStringLiteral("The table %1 of \"%2\" has no column %3.")
                              .arg(tableName(t), db.path(), c));
}

// Copies the table's rows in rowid order and checks the copy against them.
TableCheck copyTable(const Database& from, const Database& to, const Table& t) {
    requireTable(from, t);
    requireTable(to, t, true);
    RowSum read(t);
    qint64 written = 0;
    {
        TableWriter writer(to, t);
        TableReader rows(from, t);
        while (rows.next()) {
            for (const Cell& c : rows.cells())
                sum(read, c);
            read.endRow();
            writer.add(rows.cells());
        }
        written = writer.finish();
    }
    const TableCheck copied = read.result();
    const TableCheck found = checkTable(to, t);
    if (found != copied || written != copied.rows)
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
    // A server made before a column was added gets it, so that nothing of the
    // files is left behind.
    addLateResultsColumns(server);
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
