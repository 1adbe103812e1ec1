#include "data/Database.h"
#include "data/DbError.h"
#include "data/Schema.h"
#include "support/PgCluster.h"
#include "support/ResultsEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::PgCluster;

namespace {

PgCluster& cluster() {
    return test::sharedCluster();
}

// A new empty database on the cluster (no tables: the schema is what some
// tests make); returns its connection string.
QString freshDatabase() {
    static int n = 0;
    const QString name = QStringLiteral("results_%1").arg(++n);
    Database admin = Database::openServer(cluster().connectionString());
    admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    QString conn = cluster().connectionString();
    conn.replace(QStringLiteral("dbname=") + cluster().databaseName(),
                 QStringLiteral("dbname=") + name);
    return conn;
}

// The results tables on either engine: a new file, or a new server database.
struct Results {
    QTemporaryDir dir;
    Database db;

    explicit Results(Engine engine) : db(open(engine)) {}

    Database open(Engine engine) {
        if (engine == Engine::Sqlite) {
            const QString path = dir.filePath(QStringLiteral("tbstudnt.sdb"));
            createDatabaseFile(path, SchemaKind::Results);
            return Database::open(path, DbKind::Shared);
        }
        Database server = Database::openServer(freshDatabase());
        createServerSchema(server);
        return server;
    }
};

} // namespace

class TestResultsServer : public QObject {
    Q_OBJECT

    // The body of sameRulesOnBothEngines, which turns a DbError into a failure.
    void sameRules(Engine engine) {
        Results r(engine);
        Database& db = r.db;

        // A new row's rowid comes back from the insert itself.
        qint64 first = 0;
        db.write([&] {
            first = db.scalar(QStringLiteral("INSERT INTO student (id, lastname) VALUES (?, ?) "
                                             "RETURNING rowid"),
                              {QStringLiteral("JSmith"), QStringLiteral("Smith")})
                        .toLongLong();
        });
        QVERIFY(first > 0);

        // Letter case: one student, found and sorted whatever the case.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM student WHERE id = ?"),
                           {QStringLiteral("jsmith")})
                     .toInt(),
                 1);
        db.exec(QStringLiteral("INSERT INTO student (id, lastname) VALUES ('adams', 'b'), "
                               "('Baker', 'a'), ('carter', 'c')"));
        QStringList order;
        QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM student ORDER BY id"));
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, (QStringList{"adams", "Baker", "carter", "JSmith"}));

        // The same length checks: 25 characters fit an identification, 26 do not.
        db.exec(QStringLiteral("INSERT INTO student (id) VALUES (?)"), {QString(25, u'x')});
        QVERIFY_THROWS_EXCEPTION(
            DbError, db.exec(QStringLiteral("INSERT INTO student (id) VALUES (?)"),
                             {QString(26, u'y')}));

        // ISO dates sort as text.
        int seq = 0;
        for (const char* when : {"2026-12-01T09:00:00", "2025-01-31T23:59:59",
                                 "2026-02-10T08:30:00"})
            db.exec(QStringLiteral("INSERT INTO test (id, testname, datetime, testseq) "
                                   "VALUES ('js', 'Unit 1', ?, ?)"),
                    {QString::fromLatin1(when), ++seq});
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(datetime) FROM test")).toString(),
                 QStringLiteral("2026-12-01T09:00:00"));
        QCOMPARE(db.tables().contains(QStringLiteral("response"), Qt::CaseInsensitive), true);
        QCOMPARE(db.columns(QStringLiteral("Response")).contains(QStringLiteral("isright"),
                                                                  Qt::CaseInsensitive),
                 true);
    }


private slots:
    void initTestCase() { cluster(); }

    // The server keeps what the results file promises, so that the same
    // statements give the same answers on both.
    void sameRulesOnBothEngines_data() {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("file") << Engine::Sqlite;
        QTest::newRow("server") << Engine::Postgres;
    }
    void sameRulesOnBothEngines() {
        QFETCH(Engine, engine);
        try {
            sameRules(engine);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    // The schema goes only into an empty database; what is there is named.
    void schemaOnlyIntoAnEmptyDatabase() {
        Database server = Database::openServer(freshDatabase());
        createServerSchema(server);
        QStringList made = server.tables();
        for (QString& t : made)
            t = t.toLower();
        made.sort();
        QStringList expected = serverTables();
        expected.sort();
        QCOMPARE(made, expected);
        try {
            createServerSchema(server);
            QFAIL("the schema was made twice");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(u"not empty") && e.message().contains(u"student"),
                     qPrintable(e.message()));
        }

        Database other = Database::openServer(freshDatabase());
        other.exec(QStringLiteral("CREATE TABLE ledger (x integer)"));
        try {
            createServerSchema(other);
            QFAIL("a database of another program was used");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(u"ledger"), qPrintable(e.message()));
        }
        QCOMPARE(other.tables(), QStringList{QStringLiteral("ledger")});
    }

    // A connection string is refused, with a message naming the server and
    // saying what to do, when it holds a password or leads nowhere.
    void refusedConnections_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("a password in the string")
            << "host=exams.school.lan dbname=tobrin user=room12 password=secret"
            << QStringList{"without a password", ".pgpass"};
        QTest::newRow("a URI with a password")
            << "postgresql://room12:secret@exams.school.lan/tobrin"
            << QStringList{"without a password"};
        QTest::newRow("no server there")
            << "host=/nonexistent-socket-folder dbname=tobrin user=room12"
            << QStringList{"Cannot connect to the results server",
                           "host=/nonexistent-socket-folder dbname=tobrin user=room12"};
    }
    void refusedConnections() {
        QFETCH(QString, connection);
        QFETCH(QStringList, said);
        try {
            Database::openServer(connection);
            QFAIL("the connection was made");
        } catch (const DbError& e) {
            for (const QString& part : said)
                QVERIFY2(e.message().contains(part), qPrintable(e.message()));
            QVERIFY(!e.message().contains(u"secret"));
        }
    }

    // A role whose server asks for a password that none of libpq's places
    // gives: the message says where a password goes, and that Tobrin keeps none.
    void passwordNobodyGaveIsExplained() {
        Database admin = Database::openServer(cluster().connectionString());
        admin.exec(QStringLiteral("CREATE ROLE room12 LOGIN PASSWORD 'secret-from-pgpass'"));
        const QString hba = cluster().folder() + QStringLiteral("/data/pg_hba.conf");
        QFile f(hba);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray old = f.readAll();
        f.close();
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("local all room12 scram-sha-256\n" + old);
        f.close();
        QString why;
        QVERIFY2(cluster().restart(&why), qPrintable(why));

        QString conn = cluster().connectionString();
        conn.replace(QStringLiteral("user=postgres"), QStringLiteral("user=room12"));
        // No password file and no variable: nothing gives it.
        qputenv("PGPASSFILE", QByteArray("/nonexistent/pgpass"));
        qunsetenv("PGPASSWORD");
        try {
            Database::openServer(conn);
            QFAIL("a connection was made without the password");
        } catch (const DbError& e) {
            for (const char* part : {"asks for a password", ".pgpass", "PGPASSWORD", "never"})
                QVERIFY2(e.message().contains(QLatin1String(part)), qPrintable(e.message()));
            QVERIFY(e.message().contains(conn.simplified()));
        }
        qunsetenv("PGPASSFILE");
    }

    // A server restarted between two changes: the next change is made on a
    // new connection, once; so is a plain read.
    void changeAfterARestartIsMadeOnce() {
        const QString conn = freshDatabase();
        Database db = Database::openServer(conn);
        createServerSchema(db);
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO student (id) VALUES ('before')"));
        });
        QString why;
        QVERIFY2(cluster().restart(&why), qPrintable(why));
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO student (id) VALUES ('after')"));
        });
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM student")).toInt(), 2);
        QVERIFY2(cluster().restart(&why), qPrintable(why));
        QCOMPARE(db.scalar(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY rowid) "
                                          "FROM student"))
                     .toString(),
                 QStringLiteral("before,after"));
    }

    // A server that stays away: the change is not made and the message names
    // the server.
    void serverThatStaysAwayIsNamed() {
        const QString conn = freshDatabase();
        Database db = Database::openServer(conn);
        createServerSchema(db);
        db.setLockWaitLimit(std::chrono::milliseconds(600));
        QString why;
        QVERIFY2(cluster().stop(&why), qPrintable(why));
        QString message;
        try {
            db.write([&] { db.exec(QStringLiteral("INSERT INTO student (id) VALUES ('x')")); });
        } catch (const DbError& e) {
            message = e.message();
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message() + QStringLiteral(" / ") + e.nativeCode()));
        }
        QVERIFY2(cluster().startAgain(&why), qPrintable(why));
        QVERIFY2(message.contains(u"cannot be reached") && message.contains(conn.simplified()),
                 qPrintable(message));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM student")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestResultsServer)
#include "tst_resultsserver.moc"
