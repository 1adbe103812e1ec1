// --results-server and the [results] server setting in the jobs of tobrin-cli
// that read the results or the file options, and in backup and compact, which
// leave the results files alone when the results live on a server.
#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"

#include <QtTest>

using namespace tobrin;

namespace {

// An unreadable file gives empty bytes, so a file with content that a run deletes also differs
// from its earlier copy.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCliServerOption : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    void initTestCase() {
        // The settings file the runs read: $XDG_CONFIG_HOME/tobrin/Tobrin.ini.
        QVERIFY(m_config.isValid());
        // Set once in this process for the runs that follow. The folder belongs to the test object
        // and is removed with it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // jobs() opens the settings file for writing, and QFile does not create missing folders.
        QVERIFY(QDir().mkpath(m_config.path() + QStringLiteral("/tobrin")));
    }

    void jobs_data() {
        QTest::addColumn<QStringList>("args"); // @D: the application directory, @S: the server
        QTest::addColumn<bool>("inSettings");  // @S comes from Tobrin.ini, not the option
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says"); // in the error output; @S and @D as above
        QTest::addColumn<QString>("kept"); // a file of @D that stays as it was

        // The refusal has to quote the server it tried, which shows that the name came through
        // from the option or from the settings.
        const QString named = QStringLiteral("\"@S\"");
        // For backup and compact the message must instead give the command that saves a server's
        // results, with the same server filled in.
        const QString advice = QStringLiteral("pg_dump \"@S\" > results.sql");
        QTest::newRow("stats, server down")
            << QStringList{"stats", "Unit 1", "--data-dir", "@D", "--results-server", "@S"} << false
            << 1 << named << "tbstudnt.sdb";
        QTest::newRow("export-test, server down")
            << QStringList{"export-test", "Unit 1",           "@D/out.txt", "--data-dir",
                           "@D",          "--results-server", "@S"}
            << false << 1 << named << "tbstudnt.sdb";
        QTest::newRow("export-student, server down")
            << QStringList{"export-student",   "amy", "@D/out.txt", "--data-dir", "@D",
                           "--results-server", "@S"}
            << false << 1 << named << "tbstudnt.sdb";
        QTest::newRow("analyze, server down")
            << QStringList{"analyze", "Unit 1", "--data-dir", "@D", "--results-server", "@S"}
            << false << 1 << named << "tbstudnt.sdb";
        // Taking a test needs the file options as well as the results, so here the options file is
        // the one watched for changes.
        QTest::newRow("take, server down")
            << QStringList{"take",      "@D/bank.tbd", "--test",           "Unit 1",
                           "--student", "amy",         "--data-dir",       "@D",
                           "--answer",  "A",           "--results-server", "@S"}
            << false << 1 << named << "FOpt.sdb";
        QTest::newRow("stats, server from the settings")
            << QStringList{"stats", "Unit 1", "--data-dir", "@D"} << true << 1 << named
            << "tbstudnt.sdb";
        // A password on the command line is refused with a pointer to .pgpass. This row gives its
        // own server text instead of @S, and jobs() checks that the password is not repeated in
        // the message.
        QTest::newRow("a password in the option")
            << QStringList{"stats", "Unit 1",           "--data-dir",
                           "@D",    "--results-server", "host=db password=secret"}
            << false << 1 << ".pgpass"
            << "tbstudnt.sdb";
        // The file exists and could be compacted, but with a server named it does not hold the
        // results in use, so the job is refused.
        QTest::newRow("compact of the results file")
            << QStringList{"compact", "@D/tbstudnt.sdb",  "--data-dir",
                           "@D",      "--results-server", "@S"}
            << false << 1 << advice << "tbstudnt.sdb";
        QTest::newRow("backup of the file options, server from the settings")
            << QStringList{"backup", "@D/FOpt.sdb", "@D/copy.sdb", "--data-dir", "@D"} << true << 1
            << advice << "FOpt.sdb";
        // A job that reads no results does not know the option: it answers with its usage and code
        // 2, not with a connection failure.
        QTest::newRow("import takes no server")
            << QStringList{"import", "@D/q.csv",         "Bio", "--data-dir",
                           "@D",     "--results-server", "@S"}
            << false << 2 << "usage: tobrin-cli import"
            << "tbstudnt.sdb";
    }

    // Each row runs one command against a server that cannot be reached or is not accepted, then
    // checks the code, the message and that the local file was not touched in its place.
    void jobs() {
        QFETCH(QStringList, args);
        QFETCH(bool, inSettings);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QFETCH(QString, kept);
        test::AppFixture f;
        const QString dir = f.state.paths.dataDir;
        // Made for the take row, which needs a real bank to get as far as the server.
        questionbank::createFromShell(f.state.paths.templateShell(), dir + "/bank.tbd");
        // A server whose socket folder does not exist: refused at once.
        const QString server =
            QStringLiteral("host=%1 dbname=tobrin user=room12").arg(f.dirs.file("no-server-here"));
        // Takes its text by value, so the arguments and the expected message are filled in the
        // same way and can be compared.
        const auto fill = [&](QString s) {
            return s.replace(QLatin1String("@D"), dir).replace(QLatin1String("@S"), server);
        };
        for (QString& a : args)
            a = fill(a);
        QFile ini(m_config.path() + QStringLiteral("/tobrin/Tobrin.ini"));
        // Truncated for each row, even when nothing is written, so that a server set by one row
        // does not reach the next.
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (inSettings)
            ini.write("[results]\nserver=" + server.toUtf8() + "\n");
        // Closing writes the text out before the command reads the file.
        ini.close();
        // Read after the fixture is complete and just before the run, so any difference later
        // comes from the command.
        const QByteArray before = bytes(dir + u'/' + kept);

        const test::CliRun r = test::CliRun::of(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(fill(says)), qPrintable(r.err));
        QVERIFY(!r.err.contains(QLatin1String("secret")));
        QCOMPARE(bytes(dir + u'/' + kept), before);
        // A refused backup must not leave a copy behind, not even a partial one.
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/copy.sdb")));
    }
};

QTEST_GUILESS_MAIN(TestCliServerOption)
#include "tst_cliserveroption.moc"
