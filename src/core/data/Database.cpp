#include "data/Database.h"

#include "data/ResultsDatabase.h"
#include "data/Schema.h"
#include "data/ScratchFiles.h"
#include "data/WriteFailure.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrin {

namespace {

constexpr int kBusyTimeoutMs = 5000;

QString nextConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("tobrin-db-%1").arg(++counter);
}

QString engineText(const QSqlError& e) {
    QString text = e.driverText();
    const QString db = e.databaseText();
    if (!db.isEmpty() && db != text)
        text = text.isEmpty() ? db : text + QStringLiteral(": ") + db;
    return text.isEmpty() ? e.text() : text;
}

// True when this process may change the file: the file and its folder (where
// the journal is made) are writable for the process's own identity.
bool canWrite(const QString& absolutePath) {
    const QByteArray file = QFile::encodeName(absolutePath);
    const QByteArray folder = QFile::encodeName(QFileInfo(absolutePath).absolutePath());
    return ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// True when a journal lies beside the file: possibly a change left unfinished.
bool hasJournal(const QString& absolutePath) {
    return QFileInfo(absolutePath + QStringLiteral("-journal")).size() > 0 ||
           QFileInfo(absolutePath + QStringLiteral("-wal")).size() > 0;
}

constexpr int kReadOnlyCode = 8;      // SQLITE_READONLY
constexpr int kNotADatabaseCode = 26; // SQLITE_NOTADB

DbError unfinishedChange(const QString& path, const QString& engineText) {
    return DbError(
        QStringLiteral("Cannot open \"%1\": a change that a program left unfinished when "
                       "it stopped could not be rolled back (a hot journal): %2")
            .arg(path, engineText),
        QLatin1String(Database::kUnfinishedChangeCode));
}

// ---- Use lock ---------------------------------------------------------------------------
//
// The engine locks a file only while a transaction runs, so between changes it
// cannot tell that the file is open elsewhere. Every Database therefore holds a
// shared lock on one byte of its file for as long as it is open, and a job that
// replaces the file (a compaction in place, a backup written over it) takes that
// byte exclusively: the job is refused while anybody has the file open, and
// nobody opens it while the job runs, whatever the journal mode.
//
// The locks are open-file-description locks on a descriptor of their own, one
// per file and process, kept in a registry keyed by the file's canonical path
// (so that a link or another spelling finds the same entry). They reach other
// processes and, through the network filesystem, other stations. The descriptor
// is closed only when no Database of this process has the file open any more:
// closing any descriptor of a file drops the process's record locks on it,
// the engine's included.

// Next to the scratch builders' byte (ScratchFiles.cpp), beyond the engine's.
constexpr off_t kUseByte = 0x40001001;

struct UseEntry {
    int fd = -1;
    int users = 0; // Database objects of this process on the file
    int holds = 0; // FileHold objects of the holding thread
    Qt::HANDLE holder = nullptr;
};

struct UseRegistry {
    QMutex mutex;
    QHash<QString, UseEntry> files;
};

UseRegistry& registry() {
    static UseRegistry r;
    return r;
}

QString useKey(const QString& absolutePath) {
    const QString canonical = QFileInfo(absolutePath).canonicalFilePath();
    return canonical.isEmpty() ? absolutePath : canonical;
}

enum class Locking { Taken, Conflict, Unsupported };

Locking lockUseByte(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kUseByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return Locking::Taken;
    return errno == EAGAIN || errno == EACCES ? Locking::Conflict : Locking::Unsupported;
}

// For a descriptor that cannot take a write lock (a file this process may not
// write): whether another description holds the byte.
bool useByteTaken(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kUseByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// True when `path` still names the file open on `fd` (it was not replaced in between).
bool stillNamed(int fd, const QString& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int openDescriptor(const QString& path, int mode) {
    return ::open(QFile::encodeName(path).constData(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// Takes a Database's share of the file's use lock and returns its registry key.
// A job replacing the file (in another process, or on another thread of this
// one) is waited for as the engine waits for a lock; then the open is refused.
QString takeUse(const QString& absolutePath, const QString& shownPath) {
    UseRegistry& r = registry();
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        {
            QMutexLocker lock(&r.mutex);
            const QString key = useKey(absolutePath);
            const auto it = r.files.find(key);
            if (it != r.files.end()) {
                if (it->holds == 0 || it->holder == QThread::currentThreadId()) {
                    ++it->users;
                    return key;
                }
            } else {
                const int fd = openDescriptor(absolutePath, O_RDONLY);
                if (fd < 0) {
                    // The engine says what is wrong with the file; the use still counts here.
                    r.files.insert(key, UseEntry{-1, 1, 0, nullptr});
                    return key;
                }
                if (lockUseByte(fd, F_RDLCK) != Locking::Conflict && stillNamed(fd, absolutePath)) {
                    r.files.insert(key, UseEntry{fd, 1, 0, nullptr});
                    return key;
                }
                ::close(fd);
            }
        }
        if (deadline.hasExpired())
            throw DbError(QStringLiteral("Cannot open \"%1\": it is being compacted or backed up "
                                         "right now. Try again in a moment.")
                              .arg(shownPath));
        QThread::msleep(50);
    }
}

void releaseUse(const QString& key) noexcept {
    UseRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.files.find(key);
    if (it == r.files.end() || --it->users > 0 || it->holds > 0)
        return;
    if (it->fd >= 0)
        ::close(it->fd);
    r.files.erase(it);
}

} // namespace

namespace {

// The engine's code of a failure. A server connection that broke without
// the server saying so gets a code of its own, so that it is retried.
QString errorCode(const QSqlError& e) {
    if (!e.nativeErrorCode().isEmpty())
        return e.nativeErrorCode();
    const QString text = e.databaseText() + u' ' + e.driverText();
    for (const char* lost :
         {"server closed the connection", "no connection to the server", "terminating connection",
          "could not connect to server", "connection to server", "Connection refused"}) {
        if (text.contains(QLatin1String(lost), Qt::CaseInsensitive))
            return QLatin1String(DbError::kConnectionLost);
    }
    return {};
}

} // namespace

[[noreturn]] void throwQueryError(const QSqlQuery& query) {
    const QSqlError e = query.lastError();
    throw DbError(engineText(e), errorCode(e));
}

Database Database::connect(const QString& absolutePath, DbKind kind, bool readOnly) {
    Database db;
    db.m_connection = nextConnectionName();
    db.m_path = absolutePath;
    db.m_kind = kind;
    db.m_readOnly = readOnly;

    QString openError;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db.m_connection);
        // A URI with mode=rw opens an existing file and never creates one.
        QUrl url = QUrl::fromLocalFile(db.m_path);
        url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
        conn.setDatabaseName(url.toString(QUrl::FullyEncoded));
        QString options =
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        conn.setConnectOptions(options);
        if (!conn.open())
            openError = engineText(conn.lastError());
    }
    if (!openError.isEmpty()) {
        db.close();
        throw DbError(openError);
    }
    db.configure(); // the destructor closes the connection when this throws
    return db;
}

Database Database::open(const QString& path, DbKind kind, bool readOnly,
                        const std::function<void(Database&)>& verify) {
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(QStringLiteral("Cannot open \"%1\": the file does not exist.").arg(path));
    if (!info.isFile())
        throw DbError(QStringLiteral("Cannot open \"%1\": it is not a file.").arg(path));
    const QString absolutePath = info.absoluteFilePath();
    struct UseShare {
        QString key;
        ~UseShare() {
            if (!key.isEmpty())
                releaseUse(key);
        }
    } use{takeUse(absolutePath, path)};
    const bool writable = canWrite(absolutePath);
    const bool journal = hasJournal(absolutePath);

    auto cannotOpen = [&](const DbError& e) {
        return DbError(QStringLiteral("Cannot open \"%1\": %2").arg(path, e.message()),
                       e.nativeCode());
    };

    if (readOnly && writable && journal) {
        // Reading on a connection that may write lets the engine roll back a
        // change left unfinished; the read-only connection then finds the file
        // whole. A busy file is being changed by another program right now: its
        // journal is not left over.
        try {
            connect(absolutePath, kind, false);
        } catch (const DbError& e) {
            if (e.hasEngineCode(kNotADatabaseCode))
                throw cannotOpen(e);
            if (!e.isBusy())
                throw unfinishedChange(path, e.message());
        }
    }
    Database db;
    try {
        db = connect(absolutePath, kind, readOnly || !writable);
    } catch (const DbError& e) {
        if (journal && e.hasEngineCode(kReadOnlyCode))
            throw unfinishedChange(path, e.message());
        throw cannotOpen(e);
    }
    db.m_useKey = std::exchange(use.key, QString());
    if (verify)
        verify(db);
    if (!db.m_readOnly) {
        const bool network = isOnNetworkFilesystem(db.m_path);
        const bool wal = kind == DbKind::Shared && !network;
        try {
            db.exec(wal ? QStringLiteral("PRAGMA journal_mode=WAL")
                        : QStringLiteral("PRAGMA journal_mode=DELETE"));
        } catch (const DbError& e) {
            throw cannotOpen(e);
        }
    }
    return db;
}

Database Database::openServer(const QString& connection) {
    const QString shown = connection.simplified();
    refuseServerPassword(connection);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw DbError(QStringLiteral("Cannot connect to the results server \"%1\": the "
                                     "PostgreSQL driver of Qt is not installed "
                                     "(package libqt6sql6-psql).")
                          .arg(shown));
    Database db;
    db.m_connection = nextConnectionName();
    db.m_path = shown;
    db.m_kind = DbKind::Shared;
    db.m_engine = Engine::Postgres;
    QString openError;
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db.m_connection);
        // The whole libpq string goes to the driver as its options.
        conn.setConnectOptions(connection.simplified());
        if (!conn.open())
            openError = engineText(conn.lastError());
    }
    if (!openError.isEmpty()) {
        db.close();
        if (openError.contains(QLatin1String("no password supplied")) ||
            openError.contains(QLatin1String("password authentication failed")))
            throw DbError(
                QStringLiteral("The results server \"%1\" asks for a password, and none was "
                               "found. Tobrin never stores one: put it in ~/.pgpass "
                               "(host:port:database:user:password, readable by you alone), "
                               "in a service file, or in the PGPASSWORD environment variable.")
                    .arg(shown));
        throw DbError(QStringLiteral("Cannot connect to the results server \"%1\": %2")
                          .arg(shown, openError.trimmed()),
                      QLatin1String(DbError::kConnectionLost));
    }
    // Dates are kept as text; the session speaks UTF-8 whatever the server's locale.
    db.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
    return db;
}

void Database::reconnect() {
    QSqlDatabase conn = connection();
    conn.close();
    if (!conn.open())
        throw DbError(QStringLiteral("The results server \"%1\" cannot be reached: %2")
                          .arg(m_path, engineText(conn.lastError()).trimmed()),
                      QLatin1String(DbError::kConnectionLost));
    QSqlQuery(conn).exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
}

void Database::configure() {
    // Files come from anywhere: functions in their schema must not run.
    exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    // Reading the schema is what finds out that a file is not a database.
    scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

Database::Database(Database&& other) noexcept
    : m_connection(std::exchange(other.m_connection, QString())), m_path(std::move(other.m_path)),
      m_kind(other.m_kind), m_engine(other.m_engine), m_readOnly(other.m_readOnly),
      m_txDepth(std::exchange(other.m_txDepth, 0)), m_lockWait(other.m_lockWait),
      m_useKey(std::exchange(other.m_useKey, QString())) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        m_connection = std::exchange(other.m_connection, QString());
        m_path = std::move(other.m_path);
        m_kind = other.m_kind;
        m_engine = other.m_engine;
        m_readOnly = other.m_readOnly;
        m_txDepth = std::exchange(other.m_txDepth, 0);
        m_lockWait = other.m_lockWait;
        m_useKey = std::exchange(other.m_useKey, QString());
    }
    return *this;
}

Database::~Database() {
    close();
}

void Database::close() {
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase conn = QSqlDatabase::database(m_connection, false);
        if (conn.isOpen()) {
            if (m_txDepth > 0)
                QSqlQuery(conn).exec(QStringLiteral("ROLLBACK"));
            conn.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    m_txDepth = 0;
    // Only now that the engine has let go of the file.
    if (!m_useKey.isEmpty())
        releaseUse(std::exchange(m_useKey, QString()));
}

QSqlDatabase Database::connection() const {
    if (m_connection.isEmpty())
        throw DbError(QStringLiteral("The database is not open."));
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params) const {
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (m_engine == Engine::Postgres && params.isEmpty()) {
            // The server prepares only queries and changes of rows: a statement
            // without values (BEGIN, SET, CREATE) runs as it is.
            if (q.exec(sql))
                return q;
        } else if (q.prepare(sql)) {
            for (const QVariant& p : params)
                q.addBindValue(p);
            if (q.exec())
                return q;
        }
        // A statement on its own, outside a transaction, runs again once on a
        // new connection when the server cut the old one; inside a transaction
        // the whole transaction is retried (write()).
        const QSqlError e = q.lastError();
        QString text = engineText(e);
        QString code = errorCode(e);
        if (m_engine == Engine::Postgres && code.isEmpty() &&
            !QSqlQuery(connection()).exec(QStringLiteral("SELECT 1"))) {
            // A broken connection does not always say so: one that cannot
            // answer the simplest query is gone.
            code = QLatin1String(DbError::kConnectionLost);
            if (text.trimmed().isEmpty())
                text = QStringLiteral("The results server \"%1\" cannot be reached.").arg(m_path);
        }
        const DbError error(text, code);
        if (m_engine != Engine::Postgres || m_txDepth > 0 || attempt > 0 ||
            !error.isConnectionLost())
            throw error;
        const_cast<Database*>(this)->reconnect();
    }
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void Database::setBusyTimeout(qint64 ms) const noexcept {
    if (m_connection.isEmpty() || m_engine != Engine::Sqlite)
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max<qint64>(ms, 0)));
}

void Database::write(const std::function<void()>& work) {
    if (m_txDepth > 0) {
        work();
        return;
    }
    // One deadline over every attempt: the engine waits at most what is left of
    // it, and its usual wait comes back for the statements that follow.
    const QDeadlineTimer deadline(m_lockWait);
    struct RestoreWait {
        const Database& db;
        ~RestoreWait() { db.setBusyTimeout(kBusyTimeoutMs); }
    } restoreWait{*this};
    const auto givenUp = [&](const DbError& e) {
        if (e.isConnectionLost())
            return DbError(QStringLiteral("The results server \"%1\" cannot be reached, so "
                                          "the change was not made. Please try again in a "
                                          "moment, or tell your instructor.")
                               .arg(m_path),
                           e.nativeCode());
        return DbError(QStringLiteral("Another user or station is writing to \"%1\" right now, "
                                      "so the change was not made. Please try again in a moment.")
                           .arg(m_path),
                       e.nativeCode());
    };
    const auto pause = [&] {
        const qint64 left = deadline.remainingTime();
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(left, 50 + QRandomGenerator::global()->bounded(200))));
    };
    const bool server = m_engine == Engine::Postgres;
    // Worth another attempt: a busy file, a transaction that lost on the
    // server, or a server connection that was cut (made again first).
    const auto retry = [&](const DbError& e) {
        if (!e.isBusy() && !(server && e.isConnectionLost()))
            return false;
        if (deadline.hasExpired())
            throw givenUp(e);
        pause();
        if (e.isConnectionLost()) {
            try {
                reconnect();
            } catch (const DbError&) {
                // Tried again after the next pause, until the deadline.
            }
        }
        return true;
    };
    for (;;) {
        setBusyTimeout(deadline.remainingTime());
        try {
            exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const DbError& e) {
            if (!retry(e))
                throw;
            continue;
        }
        m_txDepth = 1;
        // The server's number of this transaction, taken just before COMMIT.
        qint64 transaction = 0;
        try {
            work();
            if (server)
                transaction = scalar(QStringLiteral("SELECT txid_current()")).toLongLong();
            setBusyTimeout(deadline.remainingTime());
            exec(QStringLiteral("COMMIT"));
            m_txDepth = 0;
            return;
        } catch (const DbError& e) {
            rollBack();
            m_txDepth = 0;
            if (transaction != 0 && e.isConnectionLost()) {
                // The connection broke after COMMIT was sent: the server may
                // have made the change and only its answer was lost. Doing the
                // work again would then do it twice (a second taking, a
                // student refused as already there), so ask the server first.
                if (committedAfterAll(transaction, deadline))
                    return;
                continue; // on the new connection, the change was not made
            }
            if (!retry(e))
                throw;
        } catch (...) {
            rollBack();
            m_txDepth = 0;
            throw;
        }
    }
}

void Database::rollBack() const {
    // A connection the server cut has nothing left to roll back.
    QSqlDatabase conn = connection();
    if (conn.isOpen())
        QSqlQuery(conn).exec(QStringLiteral("ROLLBACK"));
}

bool Database::committedAfterAll(qint64 transaction, const QDeadlineTimer& deadline) {
    for (;;) {
        QString status;
        bool asked = false;
        try {
            reconnect();
            status = scalar(QStringLiteral("SELECT txid_status(?)"), {transaction}).toString();
            asked = true;
        } catch (const DbError& e) {
            if (!e.isConnectionLost())
                throw;
        }
        if (asked && status == QLatin1String("committed"))
            return true;
        // Aborted, or too old to be known (which a transaction of a moment
        // ago is not): the change was not made.
        if (asked && status != QLatin1String("in progress"))
            return false;
        if (deadline.hasExpired())
            throw DbError(QStringLiteral("The results server \"%1\" stopped answering while a "
                                         "change was being saved, so Tobrin cannot tell whether "
                                         "it was saved. Please try again in a moment, or tell "
                                         "your instructor.")
                              .arg(m_path),
                          QLatin1String(DbError::kConnectionLost));
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(
            deadline.remainingTime(), 50 + QRandomGenerator::global()->bounded(200))));
    }
}

void Database::lockTakingNumbers(const QString& id, const QString& testName) const {
    // The file's write transaction already serializes its writers.
    if (m_engine != Engine::Postgres)
        return;
    scalar(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(lower(?) || chr(9) || "
                          "lower(?), 0))"),
           {id, testName});
}

void Database::lockTables(const QStringList& tables) const {
    if (m_engine != Engine::Postgres || tables.isEmpty())
        return;
    // Names come from the program, never from a user: they cannot be bound.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString& t : tables) {
        if (!plainName.match(t).hasMatch())
            throw DbError(QStringLiteral("\"%1\" is not a table name.").arg(t));
    }
    exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", "))));
}

QStringList Database::tables() const {
    QSqlQuery q = exec(m_engine == Engine::Postgres
                           ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                            "WHERE table_schema = current_schema() ORDER BY 1")
                           : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                            "('table','view') AND name NOT LIKE 'sqlite_%' "
                                            "ORDER BY 1"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool Database::hasTable(const QString& table) const {
    if (m_engine == Engine::Postgres)
        return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                     "table_schema = current_schema() AND lower(table_name) = "
                                     "lower(?)"),
                      {table})
                   .toInt() > 0;
    return scalar(
               QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                              "AND name = ? COLLATE NOCASE"),
               {table})
               .toInt() > 0;
}

QStringList Database::columns(const QString& table) const {
    QSqlQuery q = exec(
        m_engine == Engine::Postgres
            ? QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                             "table_schema = current_schema() AND lower(table_name) = lower(?) "
                             "ORDER BY ordinal_position")
            : QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
        {table});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString Database::journalMode() const {
    if (m_engine == Engine::Postgres)
        return {};
    return scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

void Database::readInBulk() {
    // A memory-mapped file is read without a copy per page. Not over a
    // network, where the mapping may not see another station's changes.
    if (m_engine == Engine::Sqlite && !isOnNetworkFilesystem(m_path))
        exec(QStringLiteral("PRAGMA mmap_size=268435456"));
}

void Database::buildScratch() {
    exec(QStringLiteral("PRAGMA synchronous=OFF"));
    exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
}

FileHold Database::holdForReplacing(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {}; // nothing to hold; the job itself reports the missing file
    const QString absolutePath = info.absoluteFilePath();
    UseRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const QString key = useKey(absolutePath);
    const auto it = r.files.find(key);
    if (it != r.files.end()) {
        if (it->holds > 0 && it->holder == QThread::currentThreadId()) {
            ++it->holds; // a step of the same job
            return FileHold(key);
        }
        throw DbError(
            QStringLiteral("\"%1\" is open in Tobrin. Close it first, then try again.").arg(path));
    }
    int fd = openDescriptor(absolutePath, O_RDWR);
    const bool writable = fd >= 0;
    if (!writable)
        fd = openDescriptor(absolutePath, O_RDONLY);
    if (fd >= 0) {
        const bool taken =
            writable ? lockUseByte(fd, F_WRLCK) == Locking::Conflict : useByteTaken(fd);
        if (taken || !stillNamed(fd, absolutePath)) {
            ::close(fd);
            throw DbError(QStringLiteral("\"%1\" is open in another copy of Tobrin or on another "
                                         "station. Close it there first, then try again.")
                              .arg(path));
        }
    }
    r.files.insert(key, UseEntry{fd, 0, 1, QThread::currentThreadId()});
    return FileHold(key);
}

bool Database::isOpenHere(const QString& path) {
    const QFileInfo info(path);
    UseRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.files.constFind(useKey(info.absoluteFilePath()));
    return it != r.files.cend() && it->users > 0;
}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        release();
        m_key = std::exchange(other.m_key, QString());
    }
    return *this;
}

void FileHold::release() noexcept {
    if (m_key.isEmpty())
        return;
    UseRegistry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.files.find(std::exchange(m_key, QString()));
    if (it == r.files.end() || --it->holds > 0)
        return;
    if (it->users > 0) {
        // A Database the job opened outlives it: it keeps an ordinary share.
        if (it->fd >= 0)
            lockUseByte(it->fd, F_RDLCK);
        it->holder = nullptr;
        return;
    }
    if (it->fd >= 0)
        ::close(it->fd);
    r.files.erase(it);
}

bool Database::isOnNetworkFilesystem(const QString& path) {
    QFileInfo info(path);
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QByteArray type = QStorageInfo(dir).fileSystemType().toLower();
    return type.startsWith("nfs") || type.startsWith("cifs") || type.startsWith("smb") ||
           type == "fuse.sshfs" || type == "9p";
}

void Database::compactInto(const QString& sourcePath, const QString& targetPath,
                           const std::function<void(const QString& copy)>& afterCopy) {
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the file already exists.").arg(targetPath));
    if (!target.absoluteDir().exists())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the folder does not exist.").arg(targetPath));
    if (!QFileInfo(target.absolutePath()).isWritable())
        throw DbError(QStringLiteral("Cannot create \"%1\": Permission denied").arg(targetPath));

    removeAbandonedScratchFiles(target.absolutePath());
    ScratchFile scratch(targetPath, ScratchFile::Kind::Compaction);
    Database source = open(sourcePath, DbKind::QuestionBank, true);
    // Whatever goes wrong from here on is told by the target's name: the user
    // knows nothing of the scratch copy.
    try {
        source.readInBulk();
        // The copy takes its sync setting from the source's connection: it
        // is synced once, below, while it is checked.
        source.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        try {
            source.exec(QStringLiteral("VACUUM INTO ?"), {scratch.path()});
        } catch (const DbError& e) {
            if (isDiskFailure(e))
                throw;
            throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(targetPath, e.message()),
                          e.nativeCode());
        }
        source.close();
        if (afterCopy)
            afterCopy(scratch.path());
        // Opening the copy sets its journal mode; quick_check proves it whole.
        // The copy keeps the source's application id; a bank made before the
        // program marked its files gets the mark here, before the sync starts.
        Database copy = open(scratch.path(), DbKind::QuestionBank);
        markAsOurs(copy);
        scratch.syncInBackground();
        copy.readInBulk();
        const QString check = copy.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            throw DbError(QStringLiteral("The compacted copy failed its check: %1").arg(check));
    } catch (const DbError& e) {
        rethrowAsFailureOf(e, targetPath, scratch.path());
    }
    scratch.putInPlace();
}

} // namespace tobrin
