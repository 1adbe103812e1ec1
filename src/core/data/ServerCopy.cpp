/*
 * Moves rows between the program and a PostgreSQL server in bulk, through libpq's COPY calls on
 * the connection that Qt already holds open. Reading sets the query's parameters as transaction
 * settings, starts the copy, then splits and unescapes one row in place at each step until the
 * server's closing result is read. Writing gathers escaped rows in a buffer, sends it in large
 * pieces and learns from the closing results whether the server took them. Both directions must
 * read the connection empty before another statement can use it, so the destructors finish off a
 * copy that was left halfway.
 */
#include "data/ServerCopy.h"

#include "data/DbError.h"

#include <QLocale>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace tobrin {

namespace {

// A result of libpq, cleared when it goes away.
struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    // PQresultStatus reports a null result as PGRES_FATAL_ERROR, so a call that gave no result at
    // all fails the same status checks as a refused statement.
    ExecStatusType status() const { return PQresultStatus(r); }
};

// The server's text and SQLSTATE; a connection that broke says so.
DbError serverError(PGconn* conn, const PGresult* result) {
    // The result's own message comes first and the connection's message is used when there is
    // none, as after a failed PQgetCopyData, where `result` is null.
    QString text;
    QString code;
    if (result) {
        text = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        if (const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            code = QString::fromLatin1(state);
    }
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // A broken connection leaves no SQLSTATE in the result, so the code is filled in here for
    // callers that tell a lost connection from a refused statement.
    if (code.isEmpty() && PQstatus(conn) != CONNECTION_OK)
        code = QLatin1String(DbError::kConnectionLost);
    if (text.isEmpty())
        text = QStringLiteral("The results server did not answer as expected.");
    return DbError(text, code);
}

// Reads every result left on the connection; the first failure is thrown.
void drainResults(PGconn* conn, bool throwFailure) {
    // The first failure is kept while reading goes on, because a throw in the middle would leave
    // results on the connection for the next statement.
    std::optional<DbError> failure;
    while (PGresult* r = PQgetResult(conn)) {
        const Result result(r);
        const ExecStatusType s = result.status();
        // While a copy is open PQgetResult hands back the same copy status again and again, so the
        // copy has to be ended, or read out below, for the loop to get further.
        if (s == PGRES_COPY_IN) {
            PQputCopyEnd(conn, "the copy was abandoned");
            continue;
        }
        if (s == PGRES_COPY_OUT) {
            char* buffer = nullptr;
            while (PQgetCopyData(conn, &buffer, 0) > 0)
                PQfreemem(buffer);
            continue;
        }
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && !failure)
            failure = serverError(conn, r);
        if (PQstatus(conn) != CONNECTION_OK)
            break;
    }
    if (failure && throwFailure)
        throw *failure;
}

// A statement without values and without rows, run straight on the connection.
void run(PGconn* conn, const char* sql) {
    const Result r(PQexec(conn, sql));
    if (r.status() != PGRES_COMMAND_OK)
        throw serverError(conn, r.r);
}

// Refuses a connection that is still handing over the rows of a query.
void requireIdle(PGconn* conn) {
    // PQexec throws away the unread results of an earlier query, which would cut off whoever is
    // still reading them.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        throw DbError(QStringLiteral("The results server connection is still busy with another "
                                     "query."));
}

QString settingName(int n) {
    return QStringLiteral("tobrin.copy_value_%1").arg(n);
}

// The query with each ? outside quotes read from the setting of its number.
QString withSettings(const QString& query, int* count) {
    // Example: "a = ? AND b = '?'" becomes "a = (SELECT current_setting('tobrin.copy_value_1'))
    // AND b = '?'" with a count of 1. A doubled quote inside a text, as in 'it''s', turns the flag
    // off and on again, so the scan is still inside the text after it.
    QString out;
    out.reserve(query.size() + 64);
    bool single = false;
    bool dbl = false;
    int n = 0;
    for (const QChar c : query) {
        if (c == u'\'' && !dbl)
            single = !single;
        else if (c == u'"' && !single)
            dbl = !dbl;
        if (c == u'?' && !single && !dbl) {
            // A subquery, so that the setting is read once and not once a row.
            out += QStringLiteral("(SELECT current_setting('%1'))").arg(settingName(++n));
            continue;
        }
        out += c;
    }
    *count = n;
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of the escape at `p` (a backslash), moving `p` past it.
char unescape(char*& p, const char* end) {
    // The caller has checked that at least one character follows the backslash, so p[1] lies
    // within the row.
    const char c = p[1];
    p += 2;
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case 'x': {
        // At most two hexadecimal digits are taken: \x41 gives 4 * 16 + 1 = 65, the letter A. With
        // no digit after it, the x stands for itself.
        int value = -1;
        for (int i = 0; i < 2 && p < end && hexDigit(*p) >= 0; ++i, ++p)
            value = (value < 0 ? 0 : value * 16) + hexDigit(*p);
        return value < 0 ? 'x' : static_cast<char>(value);
    }
    default:
        break;
    }
    // Any other character stands for itself, which is how a doubled backslash becomes a single
    // one.
    if (c < '0' || c > '7')
        return c;
    // One to three octal digits: \101 gives 1, then 8, then 65, the letter A.
    int value = c - '0';
    for (int i = 0; i < 2 && p < end && *p >= '0' && *p <= '7'; ++i, ++p)
        value = value * 8 + (*p - '0');
    return static_cast<char>(value);
}

} // namespace

pg_conn* serverHandle(const Database& server) {
    if (server.engine() != Engine::Postgres)
        throw DbError(QStringLiteral("\"%1\" is not a results server.").arg(server.path()));
    const QVariant handle = server.connection().driver()->handle();
    // Qt names the type as its compiler spells it: the struct behind the typedef.
    const char* type = handle.isValid() ? handle.typeName() : nullptr;
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        throw DbError(
            QStringLiteral("The connection to \"%1\" gives no server handle.").arg(server.path()));
    // The variant stores the pointer itself, so constData() is the address of a PGconn* and is
    // read through once. The connection still belongs to Qt's driver and is not to be closed by
    // the caller.
    PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    if (!conn)
        throw DbError(
            QStringLiteral("The results server \"%1\" is not connected.").arg(server.path()),
            QLatin1String(DbError::kConnectionLost));
    return conn;
}

CopyKind copyKindOf(const QString& dataType) {
    const QString t = dataType.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("bigint") ||
        t == QLatin1String("smallint"))
        return CopyKind::Integer;
    if (t == QLatin1String("double precision") || t == QLatin1String("real"))
        return CopyKind::Real;
    // Whatever is not named above is read as text, so a "numeric" column keeps the exact digits
    // the server sent.
    return CopyKind::Text;
}

// ---- COPY ... TO STDOUT --------------------------------------------------------------------

ServerCopyOut::ServerCopyOut(const Database& server, const QString& query,
                             const QVariantList& params)
    : m_conn(serverHandle(server)) {
    requireIdle(m_conn);
    int count = 0;
    const QString sql = withSettings(query, &count);
    // Checked before BEGIN, so that a wrong number of values leaves no transaction open.
    if (count != params.size())
        throw DbError(QStringLiteral("The copy of a query was given %1 values for %2 places.")
                          .arg(params.size())
                          .arg(count));
    // The settings are made local to the transaction (the `true` in set_config). Without a
    // surrounding transaction each would be gone as soon as its own statement ended, before the
    // COPY could read it.
    if (!server.inTransaction()) {
        run(m_conn, "BEGIN READ ONLY");
        m_ownTransaction = true;
    }
    // The destructor does not run for an object whose constructor throws, so a transaction begun
    // here has to be ended here. One that the caller began is left to the caller.
    try {
        for (int i = 0; i < count; ++i) {
            const QVariant& v = params[i];
            if (v.isNull())
                throw DbError(QStringLiteral("The copy of a query cannot take a missing value."));
            const QByteArray name = settingName(i + 1).toUtf8();
            const QByteArray value = v.toString().toUtf8();
            const char* values[] = {name.constData(), value.constData()};
            const Result r(PQexecParams(m_conn, "SELECT set_config($1, $2, true)", 2, nullptr,
                                        values, nullptr, nullptr, 0));
            if (r.status() != PGRES_TUPLES_OK)
                throw serverError(m_conn, r.r);
        }
        const QByteArray copy =
            QByteArrayLiteral("COPY (") + sql.toUtf8() + QByteArrayLiteral(") TO STDOUT");
        const Result r(PQexec(m_conn, copy.constData()));
        if (r.status() != PGRES_COPY_OUT)
            throw serverError(m_conn, r.r);
        m_copying = true;
    } catch (...) {
        endOwnTransaction(false);
        throw;
    }
}

ServerCopyOut::~ServerCopyOut() {
    if (m_row)
        PQfreemem(m_row);
    if (m_copying) {
        // COPY cannot be stopped halfway without cancelling what else the
        // transaction holds: the rest is read and dropped.
        char* buffer = nullptr;
        while (PQgetCopyData(m_conn, &buffer, 0) > 0)
            PQfreemem(buffer);
        // After the last row the closing result still waits; it is read without throwing, since
        // this is a destructor.
        drainResults(m_conn, false);
    }
    endOwnTransaction(false);
}

void ServerCopyOut::endOwnTransaction(bool commit) noexcept {
    if (!m_ownTransaction)
        return;
    // Cleared first, so that a second call, such as the destructor's after finish(), does nothing.
    m_ownTransaction = false;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return;
    PQclear(PQexec(m_conn, commit ? "COMMIT" : "ROLLBACK"));
}

void ServerCopyOut::finish() {
    // The rows are used up, so the destructor must not try to read more of them, even if the drain
    // below throws.
    m_copying = false;
    try {
        // The end of the rows does not yet mean success: a query that fails midway also ends them,
        // and its error comes only in the result read here.
        drainResults(m_conn, true);
    } catch (...) {
        endOwnTransaction(false);
        throw;
    }
    endOwnTransaction(true);
}

bool ServerCopyOut::next() {
    // The fields of the last row point into this buffer, so both go together, and views handed out
    // earlier end here.
    if (m_row) {
        PQfreemem(m_row);
        m_row = nullptr;
    }
    m_fields.clear();
    if (!m_copying)
        return false;
    char* buffer = nullptr;
    const int n = PQgetCopyData(m_conn, &buffer, 0);
    if (n == -1) {
        finish();
        return false;
    }
    if (n < 0) {
        m_copying = false;
        // The message is taken before draining, because further libpq calls may replace the
        // connection's error text.
        const DbError e = serverError(m_conn, nullptr);
        drainResults(m_conn, false);
        endOwnTransaction(false);
        throw e;
    }
    // One row, ended by a line feed; libpq adds a NUL after it. Each column
    // is unescaped in place and ended by a NUL where its tab or line feed was.
    m_row = buffer;
    char* p = buffer;
    char* end = buffer + n;
    if (end > p && end[-1] == '\n')
        --end;
    for (;;) {
        char* const start = p;
        // Only a column that is exactly \N is a missing value. A stored text of backslash and N
        // arrives with its backslash doubled, so p[1] is then a backslash and the column is read
        // as text.
        if (end - p >= 2 && p[0] == '\\' && p[1] == 'N' && (end - p == 2 || p[2] == '\t')) {
            m_fields.push_back({});
            p += 2;
        } else {
            // Writing in place cannot overtake reading, since an escape is longer than the one
            // byte it gives. A column sent as a\tb (four bytes) becomes a, tab, b with size 3.
            char* out = p;
            while (p < end && *p != '\t') {
                if (*p != '\\' || p + 1 >= end) {
                    *out++ = *p++;
                    continue;
                }
                *out++ = unescape(p, end);
            }
            m_fields.push_back({start, out - start});
            // Where the tab or line feed was, or on libpq's own NUL at the end.
            *out = '\0';
        }
        if (p >= end)
            break;
        // When the row ends in a tab, p now equals `end` and the loop runs once more, which adds
        // the empty last column.
        ++p; // the tab
    }
    return true;
}

qint64 ServerCopyOut::int64(int column) const {
    const Field& f = m_fields[static_cast<size_t>(column)];
    qint64 v = 0;
    if (f.data)
        std::from_chars(f.data, f.data + f.size, v);
    // from_chars leaves v alone when it finds no digits or the number does not fit, so the result
    // is then 0. The column must exist in the current row; the index is not checked.
    return v;
}

double ServerCopyOut::real(int column) const {
    const Field& f = m_fields[static_cast<size_t>(column)];
    // The server writes what strtod reads: digits, "Infinity", "-Infinity", "NaN".
    return f.data ? std::strtod(f.data, nullptr) : 0.0;
}

QVariant ServerCopyOut::value(int column, CopyKind kind) const {
    if (isNull(column))
        return {};
    switch (kind) {
    case CopyKind::Integer:
        return QVariant(int64(column));
    case CopyKind::Real:
        return QVariant(real(column));
    case CopyKind::Text:
        break;
    }
    // The size is passed on rather than found from the NUL.
    const QByteArrayView t = text(column);
    return QVariant(QString::fromUtf8(t.data(), t.size()));
}

// ---- COPY ... FROM STDIN -------------------------------------------------------------------

namespace {
// Bytes gathered before a send, 262144. The size is tested only after a whole row, so a piece can
// be larger; the extra 4096 bytes reserved in the constructor leave room for the row that crosses
// the mark.
constexpr qsizetype kSendAt = 256 * 1024;
}

ServerCopyIn::ServerCopyIn(const Database& server, const QString& table, const QStringList& columns)
    : m_conn(serverHandle(server)) {
    requireIdle(m_conn);
    // The names go into the statement as they are, without quoting, as in "COPY T (A, B) FROM
    // STDIN".
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(table, columns.join(QLatin1String(", ")))
                               .toUtf8();
    const Result r(PQexec(m_conn, sql.constData()));
    if (r.status() != PGRES_COPY_IN)
        throw serverError(m_conn, r.r);
    m_copying = true;
    m_buffer.reserve(kSendAt + 4096);
}

ServerCopyIn::~ServerCopyIn() {
    if (!m_copying)
        return;
    // The server fails the copy, and with it the transaction.
    PQputCopyEnd(m_conn, "the copy was abandoned");
    // Reads the error the server answers with, so that the connection is free for the rollback.
    // Rows still in the buffer are dropped.
    drainResults(m_conn, false);
}

void ServerCopyIn::separate() {
    // The tab goes before each value except the first, so a row of 1, no value and "a" is written
    // as 1, tab, \N, tab, a.
    if (m_rowStarted)
        m_buffer += '\t';
    m_rowStarted = true;
}

void ServerCopyIn::addNull() {
    separate();
    // Appended raw: sent through the text overload, its backslash would be doubled and the server
    // would store the two characters instead of no value.
    m_buffer += "\\N";
}

void ServerCopyIn::add(qint64 value) {
    separate();
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, end - digits);
}

void ServerCopyIn::add(double value) {
    separate();
    if (std::isnan(value))
        m_buffer += "NaN";
    else if (std::isinf(value))
        m_buffer += value > 0 ? "Infinity" : "-Infinity";
    else
        m_buffer += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void ServerCopyIn::add(QByteArrayView utf8) {
    if (utf8.isNull()) {
        addNull();
        return;
    }
    separate();
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    // Start of the stretch not yet copied. For a, tab, b the loop appends "a" and the escape,
    // moves `plain` to b, and the append after the loop adds "b". Bytes of a multi-byte UTF-8
    // character are all 0x80 or above, so none is mistaken for a character to escape.
    const char* plain = p;
    for (; p < end; ++p) {
        const char c = *p;
        const char* escaped = c == '\\'   ? "\\\\"
                              : c == '\n' ? "\\n"
                              : c == '\r' ? "\\r"
                              : c == '\t' ? "\\t"
                                          : nullptr;
        if (!escaped)
            continue;
        m_buffer.append(plain, p - plain);
        m_buffer.append(escaped, 2);
        plain = p + 1;
    }
    m_buffer.append(plain, end - plain);
}

void ServerCopyIn::add(const QVariant& value) {
    if (value.isNull()) {
        addNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        add(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        add(value.toDouble());
        return;
    case QMetaType::QByteArray:
        add(QByteArrayView(value.toByteArray()));
        return;
    // Unsigned 64-bit numbers also come this way, as their digits, so one above the range of
    // qint64 does not wrap to a negative number.
    default:
        add(QByteArrayView(value.toString().toUtf8()));
        return;
    }
}

void ServerCopyIn::endRow() {
    m_buffer += '\n';
    m_rowStarted = false;
    if (m_buffer.size() >= kSendAt)
        send();
}

void ServerCopyIn::send() {
    if (m_buffer.isEmpty())
        return;
    // libpq takes its own copy of the bytes, so the buffer can be emptied straight after the call.
    if (PQputCopyData(m_conn, m_buffer.constData(), static_cast<int>(m_buffer.size())) != 1)
        throw serverError(m_conn, nullptr);
    m_buffer.clear();
}

qint64 ServerCopyIn::finish() {
    // If this throws, m_copying is still true and the destructor abandons the copy. After it the
    // flag is cleared, so that the copy is not ended twice.
    send();
    m_copying = false;
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        throw serverError(m_conn, nullptr);
    qint64 rows = 0;
    std::optional<DbError> failure;
    // Bad values and broken constraints may be reported only here, after rows were accepted for
    // sending, so the import has succeeded only once this loop ends without a failure. The results
    // are read to the end before the throw, to leave the connection free.
    while (PGresult* r = PQgetResult(m_conn)) {
        const Result result(r);
        if (result.status() == PGRES_COMMAND_OK)
            rows += std::atoll(PQcmdTuples(r));
        else if (!failure)
            failure = serverError(m_conn, r);
        if (PQstatus(m_conn) != CONNECTION_OK)
            break;
    }
    if (failure)
        throw *failure;
    return rows;
}

} // namespace tobrin
