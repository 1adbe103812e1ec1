// tobrin-cli results-server: init makes the tables only in an empty database,
// import copies the files once and prints what it copied, export writes new
// files the utilities read, and what each refuses.
#include "data/Database.h"
#include "support/CliRun.h"
#include "support/EmptyServerDatabase.h"
#include "support/ResultsData.h"
#include "support/TestDirs.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace tobrin;
using tobrin::test::CliRun;

namespace {

CliRun serverJob(const QStringList& args, const QString& server) {
    return CliRun::of(QStringList{"results-server"} + args +
                      QStringList{"--results-server", server});
}

// The table names and row counts of import's or export's lines; fails on a
// line that is not "table TAB rows TAB 16 hex digits".
QStringList counts(const QString& printed) {
    static const QRegularExpression line(QStringLiteral("^(\\w+)\\t(\\d+)\\t[0-9a-f]{16}$"));
    QStringList out;
    for (const QString& l : printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l);
        out << (m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2)
                             : QStringLiteral("bad line: ") + l);
    }
    return out;
}

} // namespace

class TestCliResultsServer : public QObject {
    Q_OBJECT

private slots:
    void initOnServer_data() {
        QTest::addColumn<QString>("already");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("empty database")
            << QString() << 0
            << "created student\ncreated test\ncreated response\ncreated fileopts\n"
            << QStringList{"fileopts", "response", "student", "test"};
        QTest::newRow("another program's table")
            << "CREATE TABLE grades (pupil TEXT)" << 1 << QString() << QStringList{"grades"};
    }
    void initOnServer() {
        QFETCH(QString, already);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(QStringList, tables);
        const QString server = test::emptyServerDatabase();
        if (!already.isEmpty())
            Database::openServer(server).exec(already);
        const CliRun run = serverJob({"init"}, server);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, printed);
        if (exitCode != 0)
            QVERIFY2(run.err.contains(QLatin1String("grades")), qPrintable(run.err));
        QCOMPARE(Database::openServer(server).tables(), tables);
    }

    // The files of ResultsData (3 students, 5 takings, 5 responses) and one
    // row of file options go to the server once; the export gives them back
    // with the same checksums, and the statistics read the exported file.
    void importAndExport() {
        test::TempAppDirs dirs;
        QCOMPARE(CliRun::of({"init", "--data-dir", dirs.paths.dataDir}).exitCode, 0);
        {
            Database results = Database::open(dirs.paths.resultsDb(), DbKind::Shared);
            test::ResultsData::fill(results);
            Database options = Database::open(dirs.paths.fileOptionsDb(), DbKind::Shared);
            options.exec(QStringLiteral("INSERT INTO FileOpts (FName, SSeconds, RanOpt) "
                                        "VALUES (?, ?, ?)"),
                         {QStringLiteral("/banks/bio.tbd"), 1, QStringLiteral("N")});
        }
        const QString server = test::emptyServerDatabase();
        QCOMPARE(serverJob({"init"}, server).exitCode, 0);

        const CliRun imported = serverJob({"import", "--data-dir", dirs.paths.dataDir}, server);
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.exitCode, 0);
        const QStringList expected{"student 3", "test 5", "response 5", "FileOpts 1"};
        QCOMPARE(counts(imported.out), expected);

        const CliRun again = serverJob({"import", "--data-dir", dirs.paths.dataDir}, server);
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.out, QString());
        QVERIFY2(again.err.contains(QLatin1String("already holds results")), qPrintable(again.err));
        QCOMPARE(Database::openServer(server).scalar(QStringLiteral("SELECT count(*) FROM test")),
                 QVariant(5));

        const QString target = dirs.file(QStringLiteral("backup"));
        const CliRun exported = serverJob({"export", target}, server);
        QCOMPARE(exported.err, QString());
        QCOMPARE(exported.exitCode, 0);
        QCOMPARE(exported.out, imported.out);

        // Unit 1: js 66.67 and an unfinished taking without a score, ab 100:
        // three takings, total 166.67, mean 55.56.
        const CliRun stats = CliRun::of({"stats", "Unit 1", "--data-dir", target});
        QCOMPARE(stats.exitCode, 0);
        QCOMPARE(stats.out, QStringLiteral("count\t3\ntotal\t166.67\nlowest\t66.67\n"
                                           "highest\t100\nmean\t55.56\nmean time used\t\n"));

        // Never over files that are there.
        const CliRun over = serverJob({"export", target}, server);
        QCOMPARE(over.exitCode, 1);
        QVERIFY2(over.err.contains(target + QLatin1String("/tbstudnt.sdb")), qPrintable(over.err));
    }

    // Refusals that leave everything as it was, each naming what is wrong.
    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server named") << QStringList{"init"} << false << "--results-server";
        QTest::newRow("no results file")
            << QStringList{"import", "--data-dir", "DIR"} << true << "DIR/tbstudnt.sdb";
        QTest::newRow("tables not made")
            << QStringList{"export", "DIR/out"} << true << "has no table student";
    }
    void refused() {
        QFETCH(QStringList, args);
        QFETCH(bool, named);
        QFETCH(QString, message);
        test::TempAppDirs dirs;
        QVERIFY(QDir().mkpath(dirs.paths.configDir));
        args.replaceInStrings(QStringLiteral("DIR"), dirs.paths.dataDir);
        message.replace(QStringLiteral("DIR"), dirs.paths.dataDir);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No settings file names a server.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dirs.paths.configDir);
        p.setProcessEnvironment(env);
        QStringList all = QStringList{"results-server"} + args;
        if (named)
            all << "--results-server" << test::emptyServerDatabase();
        p.start(QStringLiteral(TOBRIN_CLI), all);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(dirs.paths.dataDir + QLatin1String("/out/tbstudnt.sdb")));
    }
};

QTEST_GUILESS_MAIN(TestCliResultsServer)
#include "tst_cliresultsserver.moc"
