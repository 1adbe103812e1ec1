/*
 * Runs prepared statements and registers an SQL function directly on the SQLite connection that a
 * Database holds through Qt. A RawStatement compiles its SQL once, after which callers bind values
 * by 1-based index, step with next or run, and read the columns of the current row. Values must be
 * bound while the statement is reset; run resets it itself, next does so only on failure. A
 * statement's engine errors end in fail, which reads the details from the connection.
 */
#include "data/RawStatement.h"

#include "data/Database.h"
#include "data/DbError.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace tobrin {

sqlite3* engineHandle(const Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    // The driver hands out its handle as a QVariant; the type name is checked because the cast
    // below would misread a handle of another type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(
            QStringLiteral("The database connection of \"%1\" is not available.").arg(db.path()));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        throw DbError(
            QStringLiteral("The database connection of \"%1\" is closed.").arg(db.path()));
    return h;
}

namespace {

// The 1-based position of the second
// text in the first, without regard to case (as QString compares them), or 0.
void caselessPosition(sqlite3_context* context, int, sqlite3_value** args) {
    const auto view = [](sqlite3_value* v) {
        // The text call must come first: it converts the value to UTF-16, and the byte count that
        // follows then refers to that form.
        const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(v));
        return QStringView(text, text ? sqlite3_value_bytes16(v) / 2 : 0);
    };
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QStringView haystack = view(args[0]);
    const QStringView needle = view(args[1]);
    // indexOf gives -1 when absent, hence 0; "LL" in "Hello" is found at 2 and gives 3. Positions
    // count UTF-16 units.
    sqlite3_result_int64(context, haystack.indexOf(needle, 0, Qt::CaseInsensitive) + 1);
}

} // namespace

void addCaselessPosition(const Database& db, const char* name) {
    const int rc =
        sqlite3_create_function_v2(engineHandle(db), name, 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                   nullptr, &caselessPosition, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)));
}

RawStatement::RawStatement(const Database& db, const QString& sql) : m_db(engineHandle(db)) {
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    m_text.resize(std::size_t(sqlite3_bind_parameter_count(m_stmt)) + 1);
}

RawStatement::~RawStatement() {
    // Runs before m_text is destroyed, so the engine lets go of the bound text while its bytes
    // still exist.
    sqlite3_finalize(m_stmt);
}

void RawStatement::fail(int code) const {
    Q_UNUSED(code);
    // The connection remembers only its latest error, so no unrelated call on it may come between
    // the failure and this one.
    const int extended = sqlite3_extended_errcode(m_db);
    throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::number(extended));
}

void RawStatement::bindNull(int index) {
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        fail(rc);
}

void RawStatement::bind(int index, qint64 value) {
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void RawStatement::bind(int index, double value) {
    const int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void RawStatement::bind(int index, const QString& value) {
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    // An index without a slot goes to the engine, whose refusal sets the error that fail then
    // reports; m_text is not touched.
    if (index < 1 || std::size_t(index) >= m_text.size())
        fail(sqlite3_bind_null(m_stmt, index));
    QByteArray& utf8 = m_text[std::size_t(index)];
    // Replaces bytes the engine was told to read in place, so the statement must have been reset
    // since its last step.
    utf8 = value.toUtf8();
    // Text that ends at its terminator is marked so, which spares the engine
    // a terminated copy of its own; text with a NUL inside keeps its length.
    const int length = utf8.contains('\0') ? int(utf8.size()) : -1;
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), length, SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
}

void RawStatement::bind(int index, const QVariant& value) {
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        bind(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bind(index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The local array ends with this case, so the engine must take a copy, unlike for text.
        const int rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                           sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail(rc);
        return;
    }
    default:
        bind(index, value.toString());
    }
}

void RawStatement::bindColumn(int index, const RawStatement& source, int column) {
    const int rc = sqlite3_bind_value(m_stmt, index, sqlite3_column_value(source.m_stmt, column));
    if (rc != SQLITE_OK)
        fail(rc);
}

bool RawStatement::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    fail(rc);
}

void RawStatement::run() {
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(m_stmt);
        fail(rc);
    }
    sqlite3_reset(m_stmt);
}

int RawStatement::runAllowingConstraint() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(m_stmt);
        return SQLITE_OK;
    }
    // With prepare_v2 the step's own code is the generic error; the reset
    // gives the specific one.
    const int primary = sqlite3_reset(m_stmt) & 0xff;
    if (primary == SQLITE_CONSTRAINT)
        return primary;
    fail(primary);
}

void RawStatement::reset() {
    // Bindings survive a reset, so only the parameters that change need binding again. The code
    // returned repeats an earlier step's failure and is dropped.
    sqlite3_reset(m_stmt);
}

int RawStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QVariant RawStatement::value(int column) const {
    // The type is asked before any reader runs, since reading a column as text may convert it and
    // change the answer. Text and blobs are copied, so the QVariant outlives the row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

bool RawStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 RawStatement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

const char* RawStatement::textData(int column) const {
    return reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
}

QByteArrayView RawStatement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // Keeps NULL apart from empty text, which gives a view of length 0 that is not null.
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

} // namespace tobrin
