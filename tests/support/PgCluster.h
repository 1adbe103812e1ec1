#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

namespace tobrin::test {

// A throw-away PostgreSQL cluster for the tests of results kept on a server.
//
// It lives in a new temporary folder: `initdb` makes the cluster there and `pg_ctl` starts it
// listening only on a Unix socket in that same folder (no TCP port), with trust authentication
// for the superuser role `postgres`. The server is stopped and the folder removed when the
// object dies. When the test process dies first (killed, or stopped by a timeout), a watcher
// process of its own stops the server and removes the folder.
//
// PostgreSQL refuses to run as root. When the tests run as root (as in CI) the server programs
// run as the `postgres` system user that the server package creates, and the folder belongs to
// that user; otherwise they run as the current user.
//
// What is missing (the server programs, the `postgres` user, the Qt SQL driver) is a failure
// that names the package to install, never a quiet skip.
class PgCluster {
public:
    struct Setup {
        // Holds one folder per installed server version, each with its `bin/`.
        QString serverRoot = QStringLiteral("/usr/lib/postgresql");
        QString driver = QStringLiteral("QPSQL");
    };

    // One named Qt SQL connection to the cluster's database, removed when it dies.
    class Connection {
    public:
        explicit Connection(QString name) : m_name(std::move(name)) {}
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        QString name() const { return m_name; }
        QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
        bool isOpen() const { return db().isOpen(); }
        QString error() const;

    private:
        QString m_name;
    };

    // Makes and starts a cluster with its database. On failure returns null and puts the
    // reason in `why`.
    static std::unique_ptr<PgCluster> start(QString* why, const Setup& setup);
    static std::unique_ptr<PgCluster> start(QString* why);

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // The folder that holds the cluster (`data/`), the server's log and its socket.
    QString folder() const { return m_dir.path(); }
    QString socketDir() const { return m_dir.path(); }
    QString databaseName() const { return QStringLiteral("tobrin_test"); }
    QString userName() const { return QStringLiteral("postgres"); }
    int port() const { return 5432; }
    // The server's version folder, such as "15".
    QString version() const { return m_version; }

    // The connection string that libpq reads: `host=<socket folder> port=... dbname=... user=...`.
    QString connectionString() const;

    // A new connection through the Qt SQL driver, already opened when the server is up
    // (`isOpen()` and `error()` say how it went).
    std::unique_ptr<Connection> connect() const;

    // Stops the server (fast shutdown: sessions are cut) and starts it again on the same
    // folder, or either half alone. They return false and say why in `why`.
    bool stop(QString* why);
    bool startAgain(QString* why);
    bool restart(QString* why) { return stop(why) && startAgain(why); }
    bool isRunning() const { return m_running; }

    // The process id of the running server, from its pid file; 0 when it has none.
    pid_t serverPid() const;

private:
    PgCluster(const Setup& setup, QString version, QString bin, const QString& base);

    std::unique_ptr<Connection> connectTo(const QString& database) const;
    bool run(const QString& program, const QStringList& args, QString* why) const;
    // pg_ctl on this cluster's data, waiting for the action to finish.
    bool pgCtl(const QString& action, const QStringList& options, QString* why) const;
    bool initialise(QString* why);
    bool createDatabase(QString* why);
    // Starts the process that stops the server and removes the folder once this
    // process has gone without doing so (killed, or ended by a timeout).
    bool watchOverTheCluster(QString* why);
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    QString logFile() const { return m_dir.filePath(QStringLiteral("server.log")); }
    QString logTail() const;

    Setup m_setup;
    QString m_version;
    QString m_bin;
    QTemporaryDir m_dir;
    bool m_asPostgresUser = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_running = false;
    // Holds the write end of the watcher's input: it closes when this process ends.
    std::unique_ptr<QProcess> m_watcher;
};

} // namespace tobrin::test
