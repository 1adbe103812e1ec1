#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "results/ServerUpkeep.h"
#include "support/TestDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace tobrin;

namespace {

// Writes the settings file; a null text leaves the folder without one.
void writeSettings(const AppPaths& paths, const QByteArray& text) {
    QVERIFY(QDir().mkpath(paths.configDir));
    if (text.isNull())
        return;
    QFile f(paths.settingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestResultsDatabase : public QObject {
    Q_OBJECT

private slots:
    // Where the results live for one run: --results-server, else Tobrin.ini's
    // [results] server, else the files; a connection string with a password
    // is refused wherever it comes from.
    void serverIsChosen_data() {
        QTest::addColumn<QByteArray>("settings"); // null: no Tobrin.ini at all
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("server"); // empty: the files
        QTest::addColumn<bool>("refused");

        const QByteArray school = "[results]\nserver=host=exams.school.lan dbname=tobrin "
                                  "user=room12\n";
        QTest::newRow("no settings file") << QByteArray() << ""
                                          << "" << false;
        QTest::newRow("settings without a results section")
            << QByteArray("[filesec]\n 0=/home/ann/Biology.tbd\n") << ""
            << "" << false;
        QTest::newRow("empty setting is the files") << QByteArray("[results]\nserver=\n") << ""
                                                    << "" << false;
        QTest::newRow("blank setting is the files") << QByteArray("[results]\nserver=   \n") << ""
                                                    << "" << false;
        QTest::newRow("setting names the server")
            << school << ""
            << "host=exams.school.lan dbname=tobrin user=room12" << false;
        QTest::newRow("section and key in other letter case")
            << QByteArray("[Results]\nSERVER=service=tobrin\n") << ""
            << "service=tobrin" << false;
        QTest::newRow("option wins over the setting") << school << "host=/run/pg dbname=exams"
                                                      << "host=/run/pg dbname=exams" << false;
        QTest::newRow("option without settings file") << QByteArray() << "  service=tobrin "
                                                      << "service=tobrin" << false;
        QTest::newRow("blank option leaves the setting")
            << school << "   "
            << "host=exams.school.lan dbname=tobrin user=room12" << false;
        QTest::newRow("a user called password is no password")
            << QByteArray("[results]\nserver=host=db user=password\n") << ""
            << "host=db user=password" << false;
        QTest::newRow("password in the setting")
            << QByteArray("[results]\nserver=host=db dbname=tobrin password=secret\n") << ""
            << "" << true;
        QTest::newRow("password key in capitals, spaced")
            << QByteArray("[results]\nserver=host=db PASSWORD = secret\n") << ""
            << "" << true;
        QTest::newRow("password first in the option") << QByteArray() << "password=secret host=db"
                                                      << "" << true;
        QTest::newRow("URI with a password")
            << QByteArray("[results]\nserver=postgresql://room12:secret@db/tobrin\n") << ""
            << "" << true;
    }

    void serverIsChosen() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, option);
        QFETCH(QString, server);
        QFETCH(bool, refused);
        test::TempAppDirs dirs;
        writeSettings(dirs.paths, settings);
        AppPaths paths = dirs.paths;

        try {
            chooseResultsServer(paths, option);
            QVERIFY2(!refused, "a connection string with a password was taken");
        } catch (const DbError& e) {
            QVERIFY2(refused, qPrintable(e.message()));
            // Says where a password belongs, and keeps none of it.
            QVERIFY2(e.message().contains(QLatin1String(".pgpass")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("secret")));
            QVERIFY(paths.resultsServer.isEmpty());
            return;
        }
        QCOMPARE(paths.resultsServer, server);
        QCOMPARE(resultsOnServer(paths), !server.isEmpty());
        QCOMPARE(resultsPlace(paths), server.isEmpty() ? dirs.paths.resultsDb() : server);
    }

    // A server that cannot be reached is named in the message of every
    // opening, so a window says which server is down rather than showing an
    // empty list; nothing falls back to the files quietly.
    void unreachableServerIsNamed() {
        test::TempAppDirs dirs;
        writeSettings(dirs.paths, QByteArray());
        bootstrapAppDirectory(dirs.paths);
        AppPaths paths = dirs.paths;
        const QString server =
            QStringLiteral("host=%1 dbname=tobrin user=room12").arg(dirs.file("no-server-here"));
        chooseResultsServer(paths, server);

        for (const bool fileOptions : {false, true}) {
            try {
                Database db = fileOptions ? openFileOptions(paths) : openResults(paths);
                QFAIL("opened results on a server that is not there");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(QLatin1Char('"') + server + QLatin1Char('"')),
                         qPrintable(e.message()));
            }
        }
    }

    // With the results on a server, the results and file-options files of the
    // application directory are told apart from any other file, by any
    // spelling; with the results in files, none is.
    void resultsFilesOffServer_data() {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("name"); // relative to the application directory
        QTest::addColumn<bool>("offServer");

        QTest::newRow("results file") << true << "tbstudnt.sdb" << true;
        QTest::newRow("file options") << true << "FOpt.sdb" << true;
        QTest::newRow("roundabout spelling") << true << "../data/./tbstudnt.sdb" << true;
        QTest::newRow("question bank") << true << "Biology.tbd" << false;
        QTest::newRow("results file of another folder") << true << "../tbstudnt.sdb" << false;
        QTest::newRow("results in files") << false << "tbstudnt.sdb" << false;
    }

    void resultsFilesOffServer() {
        QFETCH(bool, onServer);
        QFETCH(QString, name);
        QFETCH(bool, offServer);
        test::TempAppDirs dirs;
        writeSettings(dirs.paths, QByteArray());
        bootstrapAppDirectory(dirs.paths);
        AppPaths paths = dirs.paths;
        chooseResultsServer(paths, onServer ? QStringLiteral("service=tobrin") : QString());

        QCOMPARE(results::isResultsFileOffServer(paths, paths.dataDir + QLatin1Char('/') + name),
                 offServer);
    }

    // The advice names the server's own backup with a command that can be
    // pasted into a shell as it stands.
    void backupAdviceNamesTheCommand_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("command");

        QTest::newRow("plain") << "host=exams.school.lan dbname=tobrin user=room12"
                               << "pg_dump \"host=exams.school.lan dbname=tobrin user=room12\" "
                                  "> results.sql";
        QTest::newRow("service") << "service=tobrin"
                                 << "pg_dump \"service=tobrin\" > results.sql";
        QTest::newRow("quoted value and a dollar")
            << "dbname='room \"12\"' user=$ann"
            << "pg_dump \"dbname='room \\\"12\\\"' user=\\$ann\" > results.sql";
    }

    void backupAdviceNamesTheCommand() {
        QFETCH(QString, server);
        QFETCH(QString, command);
        AppPaths paths;
        paths.resultsServer = server;
        const QString advice = results::serverBackupAdvice(paths);
        QVERIFY2(advice.split(QLatin1Char('\n')).contains(command), qPrintable(advice));
        QVERIFY2(advice.contains(QLatin1Char('"') + server + QLatin1Char('"')), qPrintable(advice));
    }
};

QTEST_GUILESS_MAIN(TestResultsDatabase)
#include "tst_resultsdatabase.moc"
