/*
 * Starts a private PostgreSQL server through PgCluster and checks what a caller relies on: values
 * bound through Qt SQL come back unchanged, the server is reached through a Unix socket in its own
 * folder, and stopping, restarting or destroying it shows in processes and files. One cluster is
 * started before the first test and shared by the rest, so tests leave it running and keep their
 * tables apart. The tests of teardown and of failed starts call start() for themselves.
 */
#include "support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using tobrin::test::PgCluster;

namespace {

// Gives the first column of the first row. A failed query and a result without rows both give an
// invalid QVariant, which converts to false, 0 or an empty string.
QVariant scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// Gone, or a zombie that nobody has reaped yet: either way no longer serving.
bool processGone(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name sits in parentheses and may itself hold spaces or ')', so the search runs
    // from the end. In "123 (postgres) Z 1" the last ')' is at index 13 and the state letter two
    // further on, at 15. An empty read gives -1 and counts as still running, so a polling caller
    // asks again.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// Answers uid_t(-1) when the path can't be examined, a value that matches neither root nor the
// user a test expects.
uid_t ownerOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

} // namespace

// m_cluster is set by initTestCase() and used by the tests without a null check: Qt Test runs none
// of them when initTestCase() fails.
class TestPgCluster : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> m_cluster;

private slots:
    void initTestCase() {
        QString why;
        m_cluster = PgCluster::start(&why);
        QVERIFY2(m_cluster, qPrintable(why));
        QVERIFY(m_cluster->isRunning());
    }

    void boundValuesComeBackAsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("score");
        QTest::addColumn<int>("length");

        QTest::newRow("plain") << QStringLiteral("Smith") << QVariant(42) << 5;
        // Spliced into the statement instead of bound, this would end it early.
        QTest::newRow("quotes, backslash and a second statement")
            << QStringLiteral("O'Brien \\ 'x'); DROP TABLE roster; --") << QVariant(-7) << 37;
        // The server's length counts characters: the text travels as UTF-8 both ways.
        QTest::newRow("letters beyond ASCII")
            << QStringLiteral("Zoë Ångström 漢字") << QVariant(0) << 15;
        // An empty string that isn't null must be stored as text of length 0, while the typed
        // QVariant without a value must become SQL NULL rather than 0.
        QTest::newRow("empty text and no score")
            << QStringLiteral("") << QVariant(QMetaType::fromType<int>()) << 0;
    }

    void boundValuesComeBackAsWritten() {
        QFETCH(QString, name);
        QFETCH(QVariant, score);
        QFETCH(int, length);

        const auto c = m_cluster->connect();
        QVERIFY2(c->isOpen(), qPrintable(c->error()));
        QSqlQuery q(c->db());
        // A temporary table belongs to its session, so each data row can create roster afresh on a
        // connection of its own.
        QVERIFY2(q.exec(QStringLiteral("CREATE TEMPORARY TABLE roster "
                                       "(id serial PRIMARY KEY, name text, score integer)")),
                 qPrintable(q.lastError().text()));

        QVERIFY(q.prepare(QStringLiteral("INSERT INTO roster (name, score) VALUES (?, ?) "
                                         "RETURNING id")));
        q.addBindValue(name);
        q.addBindValue(score);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        const int id = q.value(0).toInt();

        QVERIFY(q.prepare(QStringLiteral("SELECT name, name IS NULL, length(name), score, "
                                         "score IS NULL FROM roster WHERE id = ?")));
        q.addBindValue(id);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), name);
        QCOMPARE(q.value(1).toBool(), false);
        QCOMPARE(q.value(2).toInt(), length);
        // toInt() turns NULL into 0, so this flag is what separates the row with score 0 from the
        // one without a score.
        QCOMPARE(q.value(4).toBool(), score.isNull());
        if (!score.isNull())
            QCOMPARE(q.value(3).toInt(), score.toInt());
        QVERIFY(!q.next());
        // The table is still there: nothing in the text ran as a statement.
        QVERIFY(
            scalar(c->db(), QStringLiteral("SELECT to_regclass('roster') IS NOT NULL")).toBool());
    }

    void listensOnlyOnTheSocketInItsFolder() {
        const auto c = m_cluster->connect();
        QVERIFY2(c->isOpen(), qPrintable(c->error()));
        QCOMPARE(scalar(c->db(), QStringLiteral("SHOW listen_addresses")).toString(), QString());
        QCOMPARE(scalar(c->db(), QStringLiteral("SHOW unix_socket_directories")).toString(),
                 m_cluster->socketDir());
        // A session over a Unix socket has no server address.
        QCOMPARE(scalar(c->db(), QStringLiteral("SELECT inet_server_addr() IS NULL")).toBool(),
                 true);
        // The number in the file name is the port, which names the socket even with TCP off.
        // Clusters can share it because their folders differ.
        QVERIFY(QFileInfo::exists(m_cluster->socketDir() + QStringLiteral("/.s.PGSQL.5432")));
    }

    // The string that libpq reads reaches the same database, outside Qt SQL.
    void connectionStringReachesTheDatabase() {
        const QString psql =
            QStringLiteral("/usr/lib/postgresql/%1/bin/psql").arg(m_cluster->version());
        QVERIFY2(QFileInfo(psql).isExecutable(), qPrintable(psql));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // -X skips the user's psqlrc, -A drops column padding and -t drops headers and the row
        // count, leaving just the value to compare.
        p.start(psql, {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"),
                       QStringLiteral("-d"), m_cluster->connectionString(), QStringLiteral("-c"),
                       QStringLiteral("SELECT current_database() || ' ' || current_user")});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
        QVERIFY2(p.exitCode() == 0, qPrintable(out));
        QCOMPARE(out, QStringLiteral("tobrin_test postgres"));
    }

    void serverRunsAsAnUnprivilegedUser() {
        const pid_t pid = m_cluster->serverPid();
        QVERIFY(pid > 0);
        uid_t expected = ::getuid();
        // PostgreSQL refuses to run as root, so under root the server is expected to belong to the
        // postgres account instead of the caller.
        if (::geteuid() == 0) {
            const struct passwd* pw = ::getpwnam("postgres");
            QVERIFY(pw);
            expected = pw->pw_uid;
        }
        QVERIFY(expected != 0);
        // The owner of a process's /proc entry is the user it runs as. The data folder must belong
        // to the same user, since the server won't start on one owned by somebody else.
        QCOMPARE(ownerOf(QStringLiteral("/proc/%1").arg(pid)), expected);
        QCOMPARE(ownerOf(m_cluster->folder() + QStringLiteral("/data")), expected);
    }

    void restartKeepsDataAndCutsSessions_data() {
        QTest::addColumn<bool>("inTwoSteps");
        QTest::newRow("restart") << false;
        QTest::newRow("stop, then start again") << true;
    }

    void restartKeepsDataAndCutsSessions() {
        QFETCH(bool, inTwoSteps);
        // Both data rows run on the same cluster and their tables outlive the restart, so a shared
        // name would make the second CREATE TABLE fail.
        const QString table = inTwoSteps ? QStringLiteral("kept_b") : QStringLiteral("kept_a");

        const auto before = m_cluster->connect();
        QVERIFY2(before->isOpen(), qPrintable(before->error()));
        {
            QSqlQuery q(before->db());
            QVERIFY2(q.exec(QStringLiteral("CREATE TABLE %1 (n integer)").arg(table)),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO %1 (n) VALUES (?)").arg(table)));
            q.addBindValue(17);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        const pid_t oldPid = m_cluster->serverPid();
        QVERIFY(oldPid > 0);

        QString why;
        if (inTwoSteps) {
            QVERIFY2(m_cluster->stop(&why), qPrintable(why));
            QVERIFY(!m_cluster->isRunning());
            QVERIFY(!QFileInfo::exists(m_cluster->socketDir() + QStringLiteral("/.s.PGSQL.5432")));
            // connect() hands back an object even when the server is down; isOpen() and error()
            // carry the outcome.
            const auto refused = m_cluster->connect();
            QVERIFY(!refused->isOpen());
            QVERIFY(!refused->error().isEmpty());
            QVERIFY2(m_cluster->startAgain(&why), qPrintable(why));
        } else {
            QVERIFY2(m_cluster->restart(&why), qPrintable(why));
        }
        QVERIFY(m_cluster->isRunning());

        const pid_t newPid = m_cluster->serverPid();
        QVERIFY(newPid > 0);
        QVERIFY(newPid != oldPid);
        // Polled, since the old process may take a moment to vanish from the process table.
        QTRY_VERIFY(processGone(oldPid));

        // The session from before the restart was cut.
        QSqlQuery stale(before->db());
        QVERIFY(!stale.exec(QStringLiteral("SELECT 1")));

        const auto after = m_cluster->connect();
        QVERIFY2(after->isOpen(), qPrintable(after->error()));
        QCOMPARE(scalar(after->db(), QStringLiteral("SELECT n FROM %1").arg(table)).toInt(), 17);
        QCOMPARE(scalar(after->db(), QStringLiteral("SHOW listen_addresses")).toString(),
                 QString());
    }

    void destructionStopsTheServerAndRemovesTheFolder() {
        QString why;
        // A second cluster beside the first: each keeps to its own folder and socket.
        auto second = PgCluster::start(&why);
        QVERIFY2(second, qPrintable(why));
        QVERIFY(second->folder() != m_cluster->folder());
        const QString folder = second->folder();
        const pid_t pid = second->serverPid();
        QVERIFY(pid > 0);
        QVERIFY(pid != m_cluster->serverPid());

        second.reset();
        // Checked once, without polling: the destructor must have removed the folder by the time
        // it returns.
        QVERIFY(!QFileInfo::exists(folder));
        QTRY_VERIFY(processGone(pid));

        const auto c = m_cluster->connect();
        QVERIFY2(c->isOpen(), qPrintable(c->error()));
    }

    void missingPartsFailNamingThePackage_data() {
        QTest::addColumn<QString>("serverRoot");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("package");

        QTest::newRow("no server versions")
            << QStringLiteral("empty") << QStringLiteral("QPSQL") << QStringLiteral("postgresql");
        QTest::newRow("a version without its programs")
            << QStringLiteral("programless") << QStringLiteral("QPSQL")
            << QStringLiteral("postgresql");
        // An empty serverRoot leaves the default in place, so this row changes nothing but the
        // driver name.
        QTest::newRow("no Qt driver") << QString() << QStringLiteral("QPSQL_NOT_INSTALLED")
                                      << QStringLiteral("libqt6sql6-psql");
    }

    void missingPartsFailNamingThePackage() {
        QFETCH(QString, serverRoot);
        QFETCH(QString, driver);
        QFETCH(QString, package);

        QTemporaryDir roots;
        QVERIFY(roots.isValid());
        QVERIFY(QDir(roots.path()).mkpath(QStringLiteral("empty")));
        // A version folder whose bin/ holds a server but no initdb or pg_ctl.
        QVERIFY(QDir(roots.path()).mkpath(QStringLiteral("programless/15/bin")));
        QFile server(roots.filePath(QStringLiteral("programless/15/bin/postgres")));
        QVERIFY(server.open(QIODevice::WriteOnly));
        server.close();
        // The file is empty but marked executable, so a check that looks at the server program
        // alone would accept this version.
        QVERIFY(server.setPermissions(server.permissions() | QFileDevice::ExeOwner));

        PgCluster::Setup setup;
        if (!serverRoot.isEmpty())
            setup.serverRoot = roots.filePath(serverRoot);
        setup.driver = driver;
        QString why;
        const auto cluster = PgCluster::start(&why, setup);
        QVERIFY(!cluster);
        // The space after %1 ends the name: "postgresql " isn't found in a message asking for
        // "postgresql-15".
        QVERIFY2(why.contains(QStringLiteral("install the package %1 ").arg(package)),
                 qPrintable(why));
    }

    // Qt Test calls this even after initTestCase() has failed, when there is no cluster to
    // destroy.
    void cleanupTestCase() {
        if (!m_cluster)
            return;
        const QString folder = m_cluster->folder();
        m_cluster.reset();
        QVERIFY(!QFileInfo::exists(folder));
    }
};

QTEST_GUILESS_MAIN(TestPgCluster)
#include "tst_pgcluster.moc"
