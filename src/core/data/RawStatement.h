#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tobrin {

class Database;

// The engine's own handle of a Database's connection, for what Qt SQL does
// not offer (prepared statements here, SQL functions of the program's own).
// Throws DbError when the connection is not open.
sqlite3* engineHandle(const Database& db);

// Adds to `db`'s connection the SQL function `name(text, part)`: the 1-based
// position of `part` in `text` without regard to letter case, as QString
// compares them (0 when absent or either is NULL). Throws DbError.
void addCaselessPosition(const Database& db, const char* name);

// A prepared statement run on a Database's own connection straight through
// the engine, for jobs that move tens of thousands of rows (an import, a test
// copy): values are bound without the per-value conversions of a QSqlQuery,
// and a row read from one file can be bound into a statement of another as
// it stands. Everything else goes through Database. The statement must not
// outlive its Database; failures throw DbError with the engine's text and
// result code.
class RawStatement {
public:
    RawStatement(const Database& db, const QString& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    // A null QString binds as null; an empty one as empty text.
    void bind(int index, const QString& value);
    void bind(int index, const QVariant& value);
    // Binds column `column` of the row `source` stands on, value and type unchanged.
    void bindColumn(int index, const RawStatement& source, int column);

    // Runs one step: true while a row is ready, false when done. Throws DbError.
    bool next();
    // Runs a statement that returns no rows and resets it for the next
    // bindings. Throws DbError.
    void run();
    // As run(), but returns the engine's primary result code instead of
    // throwing for a constraint failure (19), so a caller may leave out a row.
    int runAllowingConstraint();
    void reset();

    int columnCount() const;
    QVariant value(int column) const;
    // Readers of the row the statement stands on that convert nothing: a
    // column's integer, and its text as the engine holds it (UTF-8), valid
    // until the next step or reset. A null value reads as 0 and as a null view.
    bool isNull(int column) const;
    qint64 int64(int column) const;
    QByteArrayView text(int column) const;
    // The same text as a C string, for a caller that reads only its first
    // characters: one call into the engine rather than two.
    const char* textData(int column) const;

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    // The text bound to each parameter, kept until it is bound again, so the
    // engine reads it in place instead of copying it.
    std::vector<QByteArray> m_text;
};

} // namespace tobrin
