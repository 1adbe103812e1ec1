#include "data/Database.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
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

void syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeWithSidecars(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

[[noreturn]] void throwQueryError(const QSqlQuery& query) {
    const QSqlError e = query.lastError();
    throw DbError(engineText(e), e.nativeErrorCode());
}

Database Database::open(const QString& path, DbKind kind, bool readOnly) {
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(QStringLiteral("Cannot open \"%1\": the file does not exist.").arg(path));
    if (!info.isFile())
        throw DbError(QStringLiteral("Cannot open \"%1\": it is not a file.").arg(path));

    Database db;
    db.m_connection = nextConnectionName();
    db.m_path = info.absoluteFilePath();
    db.m_kind = kind;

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
        throw DbError(QStringLiteral("Cannot open \"%1\": %2").arg(path, openError));
    }
    try {
        db.configure();
        if (!readOnly) {
            const bool network = isOnNetworkFilesystem(db.m_path);
            const bool wal = kind == DbKind::Shared && !network;
            db.exec(wal ? QStringLiteral("PRAGMA journal_mode=WAL")
                        : QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
    } catch (const DbError& e) {
        db.close();
        throw DbError(QStringLiteral("Cannot open \"%1\": %2").arg(path, e.message()),
                      e.nativeCode());
    }
    return db;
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
      m_kind(other.m_kind), m_txDepth(std::exchange(other.m_txDepth, 0)),
      m_lockWait(other.m_lockWait) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        m_connection = std::exchange(other.m_connection, QString());
        m_path = std::move(other.m_path);
        m_kind = other.m_kind;
        m_txDepth = std::exchange(other.m_txDepth, 0);
        m_lockWait = other.m_lockWait;
    }
    return *this;
}

Database::~Database() { close(); }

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
}

QSqlDatabase Database::connection() const {
    if (m_connection.isEmpty())
        throw DbError(QStringLiteral("The database is not open."));
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params) const {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throwQueryError(q);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throwQueryError(q);
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void Database::setBusyTimeout(qint64 ms) const noexcept {
    if (m_connection.isEmpty())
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
    for (;;) {
        setBusyTimeout(deadline.remainingTime());
        try {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const DbError& e) {
            if (!e.isBusy())
                throw;
            if (deadline.hasExpired())
                throw givenUp(e);
            pause();
            continue;
        }
        m_txDepth = 1;
        try {
            work();
            setBusyTimeout(deadline.remainingTime());
            exec(QStringLiteral("COMMIT"));
            m_txDepth = 0;
            return;
        } catch (const DbError& e) {
            QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
            m_txDepth = 0;
            if (!e.isBusy())
                throw;
            if (deadline.hasExpired())
                throw givenUp(e);
            pause();
        } catch (...) {
            QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
            m_txDepth = 0;
            throw;
        }
    }
}

bool Database::hasTable(const QString& table) const {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                                 "AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Database::columns(const QString& table) const {
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString Database::journalMode() const {
    return scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

bool Database::isOnNetworkFilesystem(const QString& path) {
    QFileInfo info(path);
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QByteArray type = QStorageInfo(dir).fileSystemType().toLower();
    return type.startsWith("nfs") || type.startsWith("cifs") || type.startsWith("smb") ||
           type == "fuse.sshfs" || type == "9p";
}

void Database::compactInto(const QString& sourcePath, const QString& targetPath) {
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink())
        throw DbError(QStringLiteral("Cannot compact into \"%1\": the file already exists.")
                          .arg(targetPath));
    if (!target.absoluteDir().exists())
        throw DbError(QStringLiteral("Cannot create \"%1\": the folder does not exist.")
                          .arg(targetPath));
    if (!QFileInfo(target.absolutePath()).isWritable())
        throw DbError(QStringLiteral("Cannot create \"%1\": Permission denied").arg(targetPath));

    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate(), 8,
                                                        16, QLatin1Char('0'));
    try {
        {
            Database source = open(sourcePath, DbKind::QuestionBank, true);
            try {
                source.exec(QStringLiteral("VACUUM INTO ?"), {temp});
            } catch (const DbError& e) {
                // The engine names the scratch file; the user knows only the target.
                QString text = e.message();
                text.replace(temp, targetPath);
                throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(targetPath, text),
                              e.nativeCode());
            }
        }
        {
            // Opening the copy sets its journal mode; quick_check proves it whole.
            Database copy = open(temp, DbKind::QuestionBank);
            const QString check = copy.scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok"))
                throw DbError(QStringLiteral("The compacted copy failed its check: %1").arg(check));
        }
        syncPath(temp);
        QFile tempFile(temp);
        if (!tempFile.rename(targetPath))
            throw DbError(QStringLiteral("Cannot create \"%1\": %2")
                              .arg(targetPath, tempFile.errorString()));
        syncPath(target.absolutePath());
    } catch (...) {
        removeWithSidecars(temp);
        throw;
    }
}

} // namespace tobrin
