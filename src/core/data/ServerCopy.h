#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <vector>

struct pg_conn;

namespace tobrin {

// The server's COPY statement on a Database's own server connection (the
// libpq handle that Qt's PostgreSQL driver gives out; the same library), for
// the jobs that move a whole table or every response of a test, where a
// statement per row or a QVariant per value costs seconds: the import of the
// results into a server, its checks, and the item analysis.
//
// Rows travel in COPY's text form. A tab, line feed, carriage return or
// backslash inside a value is escaped, a missing value is \N and an empty
// text stays empty text, so that what a value holds is always data: a value
// never ends a row or a column and never reaches the SQL. Texts are UTF-8
// (the session's client encoding). Failures throw DbError with the server's
// text and its SQLSTATE as code; a connection that broke has
// DbError::kConnectionLost.
//
// Neither must run while a query of the same connection is still being read.

// The libpq connection of a server Database. Throws DbError for a file or a
// closed connection.
pg_conn* serverHandle(const Database& server);

// How a column of a copied row is read: COPY's text form carries no types.
enum class CopyKind : std::uint8_t { Integer, Real, Text };

// The kind of a server column by its information_schema data type
// ("integer", "bigint", "double precision", "USER-DEFINED", ...).
CopyKind copyKindOf(const QString& dataType);

// Reads the rows of a query forward through COPY (query) TO STDOUT.
//
// COPY takes no bound parameters. Each ? of `query` (outside quotes) stands
// for a setting of the transaction that the reader first sets to the
// parameter's value with set_config, whose value is bound; the query reads it
// back once, as text, so a cast belongs after the ? where the type matters
// ("TestName = ?::citext"). Outside a transaction the reader reads within a
// read-only transaction of its own, which ends with the last row. A null
// parameter is refused.
class ServerCopyOut {
public:
    ServerCopyOut(const Database& server, const QString& query, const QVariantList& params = {});
    ~ServerCopyOut();
    ServerCopyOut(const ServerCopyOut&) = delete;
    ServerCopyOut& operator=(const ServerCopyOut&) = delete;

    // Moves to the next row: false after the last. Throws DbError.
    bool next();

    // The row the reader stands on; columns from 0.
    int columnCount() const { return static_cast<int>(m_fields.size()); }
    bool isNull(int column) const { return m_fields[static_cast<size_t>(column)].data == nullptr; }
    // The value as it was stored, unescaped, ended by a NUL; a null view for
    // no value. Valid until the next call of next().
    QByteArrayView text(int column) const {
        const Field& f = m_fields[static_cast<size_t>(column)];
        return {f.data, f.size};
    }
    const char* textData(int column) const { return m_fields[static_cast<size_t>(column)].data; }
    // 0 for no value or for a text that is not a whole number.
    qint64 int64(int column) const;
    double real(int column) const;
    // The value as the driver would give it: qint64, double or QString;
    // a null QVariant for no value.
    QVariant value(int column, CopyKind kind) const;

private:
    struct Field {
        const char* data = nullptr;
        qsizetype size = 0;
    };
    void finish();
    void endOwnTransaction(bool commit) noexcept;

    pg_conn* m_conn = nullptr;
    char* m_row = nullptr; // libpq's buffer of the current row
    std::vector<Field> m_fields;
    bool m_copying = false;
    bool m_ownTransaction = false;
};

// Writes rows into a table through COPY table (columns) FROM STDIN. The rows
// get their rowid in the order they are written. Call inside
// Database::write(): the copy is part of the transaction, and a failure (or
// a copy not finished) makes it fail as a whole.
class ServerCopyIn {
public:
    // `table` and `columns` are the program's own names, never typed ones.
    ServerCopyIn(const Database& server, const QString& table, const QStringList& columns);
    ~ServerCopyIn();
    ServerCopyIn(const ServerCopyIn&) = delete;
    ServerCopyIn& operator=(const ServerCopyIn&) = delete;

    // The values of a row, in the order of the columns, then endRow().
    void addNull();
    void add(qint64 value);
    void add(double value);
    // A text as UTF-8; a null view is no value, an empty one empty text.
    void add(QByteArrayView utf8);
    // A null QVariant is no value; numbers go as numbers, the rest as text.
    void add(const QVariant& value);
    void endRow();

    // Sends what is left and ends the copy; returns the rows the server
    // took. Throws DbError.
    qint64 finish();

private:
    void separate();
    void send();

    pg_conn* m_conn = nullptr;
    QByteArray m_buffer;
    bool m_rowStarted = false;
    bool m_copying = false;
};

} // namespace tobrin
