#pragma once

#include "data/DbError.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <utility>

namespace tobrin {

class FileHold;

// How a file is opened. Question-bank files travel between machines and are
// kept as one self-contained file (rollback journal). The results and options
// databases live in the application directory and may be shared by several
// stations: they use WAL on a local disk and a rollback journal on a network
// filesystem, where WAL does not work.
enum class DbKind { QuestionBank, Shared };

// The engine behind a Database: a file of the embedded engine, or a PostgreSQL
// server that holds the results and file options of a whole school.
enum class Engine { Sqlite, Postgres };

// One open database file with its own named connection. The connection is
// closed and removed when the object goes away. Not copyable; movable.
class Database {
public:
    // Opens an existing file (never creates one). Throws DbError with the engine's
    // text when the file is missing, is not a database, or cannot be set up.
    //
    // A file that this process cannot write (its permissions, its folder's, or a
    // read-only mount) is opened read-only, and isReadOnly() says so.
    //
    // A journal left by a program that stopped in the middle of a change is
    // rolled back by the engine when the file is first read. A read-only open
    // cannot do that, so when the file can be written it is read once with a
    // connection that may write; when the change cannot be rolled back the open
    // fails with kUnfinishedChangeCode.
    //
    // `verify`, when given, runs on the open file before anything is written to
    // it (the journal mode is set after it); what it throws is passed on.
    static Database open(const QString& path, DbKind kind, bool readOnly = false,
                         const std::function<void(Database&)>& verify = {});
    // Connects to a PostgreSQL server named by a libpq connection string
    // ("host=exams.school.lan dbname=tobrin user=room12", "service=tobrin").
    // A password never comes from the program: libpq finds it in ~/.pgpass, a
    // service file or the PG* environment. A string that holds one, a server
    // that cannot be reached and one that asks for a password none of those
    // places gives are refused with a message naming the server (DbError).
    static Database openServer(const QString& connection);
    // The engine's code for a journal that could not be rolled back.
    static constexpr const char* kUnfinishedChangeCode = "776";

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // The file's path, or the server's connection string.
    const QString& path() const { return m_path; }
    DbKind kind() const { return m_kind; }
    Engine engine() const { return m_engine; }
    bool isOpen() const { return !m_connection.isEmpty(); }
    // True when changes cannot be saved: opened read-only or found unwritable.
    bool isReadOnly() const { return m_readOnly; }
    void close();

    QSqlDatabase connection() const;

    // Runs one statement with bound positional parameters and returns the
    // active query (positioned before its first row). Throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT. A busy database is waited
    // for and the whole transaction retried, for at most lockWaitLimit() over all
    // attempts; then it throws DbError (isBusy()) saying that another user or
    // station is writing to the file. Any exception rolls back and is passed on.
    // Nested calls join the outer transaction. On a server, a transaction that
    // lost to another (serialization, deadlock) or whose connection was cut is
    // retried the same way, on a new connection when the old one is gone; when
    // the server stays away it throws DbError (isConnectionLost()). When the
    // connection broke after COMMIT was sent, the server is asked whether the
    // transaction committed before anything is done again, so `work` is never
    // done twice.
    void write(const std::function<void()>& work);
    bool inTransaction() const { return m_txDepth > 0; }

    static constexpr std::chrono::milliseconds kDefaultLockWait{5000};
    std::chrono::milliseconds lockWaitLimit() const { return m_lockWait; }
    void setLockWaitLimit(std::chrono::milliseconds limit) { m_lockWait = limit; }

    // Serializes the choice of the next taking number of (id, testName) until
    // the transaction ends, on any number of stations. Call inside write().
    void lockTakingNumbers(const QString& id, const QString& testName) const;

    // Keeps every other writer of `tables` out until the transaction ends, so
    // that a check of what they hold stays true while the transaction fills
    // them. Call inside write(); a file's write transaction already does it.
    void lockTables(const QStringList& tables) const;

    bool hasTable(const QString& table) const;
    // The names of the tables of the database (on a server: of its schema).
    QStringList tables() const;
    // Column names of a table in table order.
    QStringList columns(const QString& table) const;

    // Journal mode in force ("delete", "wal", ...), as the engine reports it.
    QString journalMode() const;

    // Writes a compacted copy of `sourcePath` to `targetPath`, which must not exist.
    // The copy is made beside the target under a scratch name (ScratchFiles.h),
    // synced, checked and renamed into place, so the final name never holds a
    // partial file. Scratch files abandoned in the target's folder are removed first.
    // `afterCopy`, when given, runs on the finished copy (its path) before the
    // check, so that tests can damage it there; what it throws is passed on.
    static void compactInto(const QString& sourcePath, const QString& targetPath,
                            const std::function<void(const QString& copy)>& afterCopy = {});

    // Holds an existing file for a job that replaces it (a compaction in place, a
    // backup written over it) for as long as the FileHold lives. Refused with a
    // message naming `path` (DbError) when a Database of this process has the
    // file open, by any spelling of its path, and when another process, on this
    // machine or another station, has it open through Database; nothing is
    // changed then. While the hold lasts no other process opens the file, and
    // in this process only the holding thread does (the job's own reads).
    static FileHold holdForReplacing(const QString& path);
    // True when a Database of this process has the file open (any spelling of its path).
    static bool isOpenHere(const QString& path);

    // True when `path` lies on a network filesystem (NFS, CIFS/SMB).
    static bool isOnNetworkFilesystem(const QString& path);
    // Sets the connection up for reading the whole file at once (a copy, a
    // check): the file is memory-mapped where that is safe.
    void readInBulk();
    // Sets the connection up for building a scratch file that is discarded
    // unless it is finished: no sync (the finished file is synced once as a
    // whole before it is put in place) and the journal kept in memory.
    void buildScratch();

private:
    Database() = default;
    // Connects again after the server cut the connection; throws DbError.
    void reconnect();
    // After a connection that broke once COMMIT was sent: connects again and
    // asks the server whether `transaction` committed. Waits while it is still
    // in progress or the server is away; past `deadline` throws DbError
    // (isConnectionLost()) saying that the outcome is not known.
    bool committedAfterAll(qint64 transaction, const QDeadlineTimer& deadline);
    // Ends the transaction in progress without its changes; never throws.
    void rollBack() const;
    // Opens the connection and reads the schema; throws DbError.
    static Database connect(const QString& absolutePath, DbKind kind, bool readOnly);
    void configure();
    // Sets the engine's wait for a lock held elsewhere; never throws.
    void setBusyTimeout(qint64 ms) const noexcept;

    QString m_connection;
    QString m_path;
    DbKind m_kind = DbKind::QuestionBank;
    Engine m_engine = Engine::Sqlite;
    bool m_readOnly = false;
    int m_txDepth = 0;
    std::chrono::milliseconds m_lockWait = kDefaultLockWait;
    QString m_useKey; // this object's share of the file's use lock; empty when none
};

// A file held by Database::holdForReplacing(); released when it goes away.
class FileHold {
public:
    FileHold() = default;
    FileHold(FileHold&& other) noexcept : m_key(std::exchange(other.m_key, QString())) {}
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    ~FileHold() { release(); }

    bool isHeld() const { return !m_key.isEmpty(); }
    void release() noexcept;

private:
    friend class Database;
    explicit FileHold(QString key) : m_key(std::move(key)) {}
    QString m_key;
};

// Throws DbError carrying the query's engine text, prefixed by nothing.
[[noreturn]] void throwQueryError(const QSqlQuery& query);

} // namespace tobrin
