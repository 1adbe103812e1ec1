/*
 * Runs a throwaway PostgreSQL server for tests, in a temporary folder that goes away with it.
 * start() picks the server programs and the system user, then prepares the data folder, starts a
 * watcher process, starts the server and creates the database; each of these steps needs the ones
 * before it. Every server program is launched through run(), which cleans the environment,
 * switches the user where needed and turns a failure into a message in `why`. The watcher covers
 * the case where this process ends without running the destructor. Tests reach the server through
 * its socket folder, by connect() or by connectionString().
 */
#include "support/PgCluster.h"

#include <QAtomicInt>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrin::test {

namespace {

// Handed to pg_ctl as its own time limit; run() waits 30 seconds longer than this.
constexpr int kWaitSeconds = 60;

QString installHint(const char* package) {
    return QStringLiteral("install the package %1 (scripts/install-deps.sh)")
        .arg(QLatin1String(package));
}

// The `bin/` folder of the newest server version under `root` that has both initdb and pg_ctl.
QString newestServerBin(const QString& root, QString* version) {
    QStringList versions = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric mode compares runs of digits as numbers, so 16 comes before 9 in this descending
    // order; plain text order would put 9 first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        const QString bin = root + QLatin1Char('/') + v + QStringLiteral("/bin");
        // A version folder may hold only part of the programs, so the search goes on to the next
        // older one. `version` is written only when a folder is accepted.
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable()) {
            *version = v;
            return bin;
        }
    }
    return {};
}

// True when every folder from `path` up to the root lets other users pass through.
bool othersCanReach(const QString& path) {
    // For /tmp/x this checks /tmp/x, /tmp and then /, where the loop ends. A folder that cannot be
    // examined counts as closed.
    QDir dir(QFileInfo(path).absoluteFilePath());
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir.path()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (dir.isRoot())
            return true;
        dir.cdUp();
    }
}

// Where the cluster's folder goes. A socket's path has room for about 107 bytes, and when the
// server runs as another user that user must reach the folder: else /tmp.
QString baseFolder(bool forOtherUser) {
    const QString temp = QDir::tempPath();
    // The folder's template adds 17 characters, so 60 one-byte characters become 77, which leaves
    // 30 of the 107 for the rest of the socket's path.
    if (temp.size() > 60 || (forOtherUser && !othersCanReach(temp)))
        return QStringLiteral("/tmp");
    return temp;
}

// A single quote inside the value is doubled, as the configuration file expects: it's becomes
// 'it''s'. The copy is needed because replace() changes the string in place.
QString quoted(const QString& value) {
    QString v = value;
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

// The inner block ends the handle's life before removeDatabase(), since Qt warns that a connection
// is still in use while a handle to it exists. The `false` keeps the lookup from opening a closed
// connection. Queries and handles taken from this connection must be gone by now too.
PgCluster::Connection::~Connection() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString PgCluster::Connection::error() const {
    return db().lastError().text();
}

PgCluster::PgCluster(const Setup& setup, QString version, QString bin, const QString& base)
    : m_setup(setup), m_version(std::move(version)), m_bin(std::move(bin)),
      m_dir(base + QStringLiteral("/tobrin-pg-XXXXXX")) {}

// Returns null with the reason in `why` when a step fails. From the moment the cluster object
// exists, an early return destroys it, and its destructor clears up what was begun.
std::unique_ptr<PgCluster> PgCluster::start(QString* why, const Setup& setup) {
    if (!QSqlDatabase::isDriverAvailable(setup.driver)) {
        *why = QStringLiteral("The Qt SQL driver %1 for PostgreSQL is not available: %2.")
                   .arg(setup.driver, installHint("libqt6sql6-psql"));
        return nullptr;
    }
    QString version;
    const QString bin = newestServerBin(setup.serverRoot, &version);
    if (bin.isEmpty()) {
        *why = QStringLiteral("No PostgreSQL server programs (initdb, pg_ctl) under %1: %2.")
                   .arg(setup.serverRoot, installHint("postgresql"));
        return nullptr;
    }
    const bool asRoot = ::geteuid() == 0;
    // The entry lives in storage owned by the C library, so its ids are copied into the cluster
    // below instead of keeping the pointer.
    const struct passwd* pw = asRoot ? ::getpwnam("postgres") : nullptr;
    if (asRoot && !pw) {
        *why = QStringLiteral("The PostgreSQL server does not run as root, and there is no "
                              "postgres system user to run it as: %1.")
                   .arg(installHint("postgresql"));
        return nullptr;
    }

    std::unique_ptr<PgCluster> cluster(new PgCluster(setup, version, bin, baseFolder(asRoot)));
    if (!cluster->m_dir.isValid()) {
        *why = QStringLiteral("Could not make a temporary folder for the cluster: %1")
                   .arg(cluster->m_dir.errorString());
        return nullptr;
    }
    // The temporary folder is made by root and open to its owner only, so without the change of
    // owner the postgres user could not work in it.
    if (asRoot) {
        cluster->m_asPostgresUser = true;
        cluster->m_uid = pw->pw_uid;
        cluster->m_gid = pw->pw_gid;
        if (::chown(QFile::encodeName(cluster->folder()).constData(), pw->pw_uid, pw->pw_gid) !=
            0) {
            *why = QStringLiteral("Could not give the folder %1 to the postgres user: %2")
                       .arg(cluster->folder(), QString::fromLocal8Bit(strerror(errno)));
            return nullptr;
        }
    }
    // The order matters: initdb makes the configuration that the server reads, the watcher stands
    // ready before there is a server to leave behind, and creating the database needs a running
    // server. The first failure skips the rest.
    if (!cluster->initialise(why) || !cluster->watchOverTheCluster(why) ||
        !cluster->startAgain(why) || !cluster->createDatabase(why))
        return nullptr;
    return cluster;
}

std::unique_ptr<PgCluster> PgCluster::start(QString* why) {
    return start(why, Setup());
}

PgCluster::~PgCluster() {
    // The watcher is not needed for an orderly end; it goes first.
    if (m_watcher) {
        // Killing the shell keeps it from reaching its own stop and delete commands, which merely
        // closing its input would set off.
        m_watcher->kill();
        m_watcher->waitForFinished();
    }
    QString ignored;
    // A server already stopped through stop() is left alone. The immediate stop is tried only when
    // the fast one fails.
    if (m_running && !stop(&ignored))
        pgCtl(QStringLiteral("stop"), {QStringLiteral("-m"), QStringLiteral("immediate")},
              &ignored);
    // m_dir removes the folder.
}

// Succeeds only on a normal exit with code 0. Otherwise `why` gets the command, its output and the
// end of the server log.
bool PgCluster::run(const QString& program, const QStringList& args, QString* why) const {
    QProcess p;
    p.setProgram(m_bin + QLatin1Char('/') + program);
    p.setArguments(args);
    // The program may run as another user, who can enter this folder but perhaps not the caller's
    // current one.
    p.setWorkingDirectory(folder());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The caller's PG* variables (PGDATA, PGPORT, PGHOST...) must not steer the programs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("PG")))
            env.remove(key);
    }
    p.setProcessEnvironment(env);
    if (m_asPostgresUser) {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        // Runs in the child between fork and exec, so it makes only plain system calls on values
        // copied beforehand. The groups must change before the user id, because after setuid() the
        // process no longer has the right to change them. Exit code 126 is recognised below as a
        // failed switch.
        p.setChildProcessModifier([uid, gid] {
            if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }
    p.start();
    // This is 90 seconds: pg_ctl gives up after 60 and can still report that itself before it is
    // killed here.
    const bool finished = p.waitForFinished((kWaitSeconds + 30) * 1000);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    QString detail = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A program that never started has no output, so the reason comes from QProcess instead.
    if (p.error() == QProcess::FailedToStart)
        detail = p.errorString();
    else if (p.exitCode() == 126 && m_asPostgresUser)
        detail = QStringLiteral("could not switch to the postgres user");
    *why = QStringLiteral("%1 %2 failed: %3\n%4")
               .arg(program, args.join(QLatin1Char(' ')), detail, logTail())
               .trimmed();
    return false;
}

bool PgCluster::watchOverTheCluster(QString* why) {
    // It waits for the end of its input, which comes when this process ends in
    // any way; in a session of its own, so that a signal to this process's
    // group does not end it too.
    m_watcher = std::make_unique<QProcess>();
    m_watcher->setProgram(QStringLiteral("/bin/sh"));
    // With sh -c the arguments after the script become $0, $1 and $2: the program folder, the data
    // folder and the whole cluster folder. Passing them this way spares quoting the paths inside
    // the script. The semicolons let the folder be removed even when the stop fails.
    m_watcher->setArguments({QStringLiteral("-c"),
                             QStringLiteral("while read -r _; do :; done; "
                                            "\"$0/pg_ctl\" -D \"$1\" stop -m immediate -w "
                                            ">/dev/null 2>&1; rm -rf \"$2\""),
                             m_bin, dataDir(), folder()});
    m_watcher->setStandardOutputFile(QProcess::nullDevice());
    m_watcher->setStandardErrorFile(QProcess::nullDevice());
    const bool switchUser = m_asPostgresUser;
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    m_watcher->setChildProcessModifier([switchUser, uid, gid] {
        ::setsid();
        if (switchUser && (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
    });
    // Opening for writing gives the shell a pipe as its input. The system closes this process's
    // end when the process dies, even by a crash, and then `read` fails and the loop ends.
    m_watcher->start(QIODevice::WriteOnly);
    if (!m_watcher->waitForStarted()) {
        *why = QStringLiteral("Could not start the watcher of the cluster: %1")
                   .arg(m_watcher->errorString());
        return false;
    }
    return true;
}

bool PgCluster::initialise(QString* why) {
    // The trust setting lets the connections below do without a password. The C locale keeps
    // sorting independent of the machine, and --no-sync saves time on data that is thrown away
    // anyway.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), userName(),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             why))
        return false;
    // The last setting in the file wins; these keep the server off the network.
    QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::Append | QIODevice::Text)) {
        *why = QStringLiteral("Could not add to %1: %2").arg(conf.fileName(), conf.errorString());
        return false;
    }
    // The leading line break keeps the first setting apart from whatever the file ends with.
    const QString lines = QStringLiteral("\nlisten_addresses = ''\n"
                                         "unix_socket_directories = %1\n"
                                         "port = %2\n")
                              .arg(quoted(socketDir()))
                              .arg(port());
    // QFile buffers what is written, so a disk error may show only at the flush.
    if (conf.write(lines.toUtf8()) < 0 || !conf.flush()) {
        *why = QStringLiteral("Could not add to %1: %2").arg(conf.fileName(), conf.errorString());
        return false;
    }
    return true;
}

// With -w pg_ctl returns only when the server is up or down, or the time is over, so callers can
// rely on the new state after a success.
bool PgCluster::pgCtl(const QString& action, const QStringList& options, QString* why) const {
    return run(QStringLiteral("pg_ctl"),
               QStringList{QStringLiteral("-D"), dataDir(), QStringLiteral("-w"),
                           QStringLiteral("-t"), QString::number(kWaitSeconds)} +
                   options + QStringList{action},
               why);
}

// Also brings the server back after stop(), with the same data folder, port and socket.
bool PgCluster::startAgain(QString* why) {
    if (!pgCtl(QStringLiteral("start"), {QStringLiteral("-l"), logFile()}, why))
        return false;
    m_running = true;
    return true;
}

bool PgCluster::stop(QString* why) {
    // The fast mode disconnects clients instead of waiting for them to leave. After a failure
    // m_running stays true, so the destructor tries again.
    if (!pgCtl(QStringLiteral("stop"), {QStringLiteral("-m"), QStringLiteral("fast")}, why))
        return false;
    m_running = false;
    return true;
}

bool PgCluster::createDatabase(QString* why) {
    // The cluster's own database does not exist yet, so this connects to the one that initdb
    // makes.
    const auto c = connectTo(QStringLiteral("postgres"));
    if (!c->isOpen()) {
        *why = QStringLiteral("Could not connect to the new cluster in %1: %2")
                   .arg(folder(), c->error());
        return false;
    }
    // A name cannot be a bound parameter; this one is the fixed databaseName().
    QSqlQuery q(c->db());
    if (q.exec(QStringLiteral("CREATE DATABASE ") + databaseName()))
        return true;
    *why = QStringLiteral("Could not create the database %1: %2")
               .arg(databaseName(), q.lastError().text());
    return false;
}

// emptyServerDatabase() finds and replaces the text "dbname=" followed by databaseName() in this
// string, so that part must keep its form.
QString PgCluster::connectionString() const {
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(socketDir())
        .arg(port())
        .arg(databaseName(), userName());
}

std::unique_ptr<PgCluster::Connection> PgCluster::connect() const {
    return connectTo(databaseName());
}

std::unique_ptr<PgCluster::Connection> PgCluster::connectTo(const QString& database) const {
    // Shared by all clusters of the process: Qt replaces an existing connection when its name is
    // used again, so each gets a new number.
    static QAtomicInt serial;
    auto c = std::make_unique<Connection>(
        QStringLiteral("pgcluster-%1").arg(serial.fetchAndAddRelaxed(1)));
    QSqlDatabase db = QSqlDatabase::addDatabase(m_setup.driver, c->name());
    db.setHostName(socketDir());
    db.setPort(port());
    db.setUserName(userName());
    db.setDatabaseName(database);
    // A failure is not reported here; the caller must check isOpen() and can read error().
    db.open();
    return c;
}

// The server writes its process id on the first line of this file and removes the file at an
// orderly stop. The result is 0 when the file cannot be read.
pid_t PgCluster::serverPid() const {
    QFile f(dataDir() + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(f.readLine().trimmed().toLong());
}

QString PgCluster::logTail() const {
    QFile f(logFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 keep = 2000;
    // Keeps an error message short: of a 5000-byte log only the bytes from 3000 on are read, so
    // the first line shown may be cut.
    if (f.size() > keep)
        f.seek(f.size() - keep);
    return QStringLiteral("server log %1:\n%2")
        .arg(f.fileName(), QString::fromLocal8Bit(f.readAll()));
}

} // namespace tobrin::test
