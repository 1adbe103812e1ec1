// tobrin-cli stats, export-test and export-student: what they print and write,
// and how they fail.
#include "data/Database.h"
#include "results/Exports.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"
#include "support/ResultsData.h"

#include <QFile>
#include <QtTest>

using namespace tobrin;

namespace {

using Run = test::CliRun;

Run cli(const QStringList& args) {
    return Run::of(args);
}

// A file that cannot be opened reads as empty. Two unreadable files would therefore compare equal,
// so a comparison needs a second check on the content, as exports() makes.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCliResults : public QObject {
    Q_OBJECT

    struct Fixture : test::AppFixture {
        // The database is a local of the constructor, so it is closed again before a test starts
        // the command.
        Fixture() {
            Database db = Database::open(state.paths.resultsDb(), DbKind::Shared);
            test::ResultsData::fill(db);
        }
        // Puts --data-dir behind the given arguments, so the command's own name stays first.
        QStringList args(const QStringList& more) const {
            return more + QStringList{"--data-dir", state.paths.dataDir};
        }
    };

private slots:
    void stats_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("timed"); // a change that gives takings their time used
        QTest::addColumn<QString>("printed");
        // The unfinished taking has no score, yet it is in the count and in the divisor: 166.67 /
        // 3 = 55.56. It does not pull the lowest score down to 0, which stays 66.67.
        QTest::newRow("with an unfinished taking")
            << "unit 1" << QString()
            << "count\t3\ntotal\t166.67\nlowest\t66.67\nhighest\t100\nmean\t55.56\n"
               "mean time used\t\n";
        // 25 and 36 minutes 1 second: the mean is 30 minutes 30.5 seconds, up to 31.
        QTest::newRow("with times used")
            << "unit 1"
            << "UPDATE test SET timeused = CASE id WHEN 'js' THEN 1500 ELSE 2161 END "
               "WHERE testname = 'Unit 1' AND score IS NOT NULL"
            << "count\t3\ntotal\t166.67\nlowest\t66.67\nhighest\t100\nmean\t55.56\n"
               "mean time used\t0:30:31\n";
        // A test without takings is no error: the run ends with 0, the lowest score reads 100 and
        // the highest 0, and the time is left blank.
        QTest::newRow("never taken")
            << "Unit 9" << QString()
            << "count\t0\ntotal\t0\nlowest\t100\nhighest\t0\nmean\t0\nmean time used\t\n";
    }
    void stats() {
        QFETCH(QString, test);
        QFETCH(QString, timed);
        Fixture f;
        // The temporary connection ends with this statement, so the change is complete before the
        // command opens the file.
        if (!timed.isEmpty())
            Database::open(f.state.paths.resultsDb(), DbKind::Shared).exec(timed);
        const Run r = cli(f.args({"stats", test}));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QTEST(r.out, "printed");
    }

    // The files are those the windows write: the same bytes as the core's export.
    void exports_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("student");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("csv");
        QTest::newRow("test") << QStringList{"export-test", "Unit 1"} << false << "Unit 1" << false;
        QTest::newRow("test as CSV")
            << QStringList{"export-test", "Unit 1", "--csv"} << false << "Unit 1" << true;
        QTest::newRow("student") << QStringList{"export-student", "js"} << true << "js" << false;
        QTest::newRow("student as CSV")
            << QStringList{"export-student", "js", "--csv"} << true << "js" << true;
    }
    // The command and the core export write from the same database to two files, which must then
    // match byte for byte. A change of format in one path alone fails here.
    void exports() {
        QFETCH(QStringList, args);
        QFETCH(bool, student);
        QFETCH(QString, subject);
        QFETCH(bool, csv);
        Fixture f;
        // The space in the name checks that the path arrives as one argument.
        const QString out = f.dirs.file(QStringLiteral("out file.txt"));
        const Run r = cli(f.args(args << out));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, results::createdMessage(out) + QLatin1Char('\n'));

        const QString reference = f.dirs.file(QStringLiteral("reference.txt"));
        Database db = Database::open(f.state.paths.resultsDb(), DbKind::Shared);
        const auto format = csv ? results::ExportFormat::Csv : results::ExportFormat::TabDelimited;
        if (student)
            results::writeStudentExport(db, subject, reference, format);
        else
            results::writeTestExport(db, subject, reference, format);
        QCOMPARE(read(out), read(reference));
        // CSV keeps the line break and the tab inside a field. The tab-delimited form must not, so
        // CR, LF and tab each become a space: "one\r\nLine\ttwo" turns into "one  Line two" with
        // two spaces and then one.
        QVERIFY(read(out).contains(csv ? "Line one\r\nLine\ttwo" : "Line one  Line two"));
    }

    // An argument starting with @ stands for a path in the fixture's folder, which does not exist
    // yet when these rows are built; failures() fills it in.
    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // empty: any text
        QTest::newRow("existing file") << QStringList{"export-test", "Unit 1", "@existing"} << 1
                                       << "This file already exists, select another name";
        QTest::newRow("no test") << QStringList{"export-test", "", "@new"} << 1
                                 << "Please Select a Test";
        QTest::newRow("folder missing")
            << QStringList{"export-student", "js", "@missing/x.txt"} << 1 << "";
        // Brings its own --data-dir, so failures() does not add the fixture's, which does have a
        // database.
        QTest::newRow("no results database")
            << QStringList{"stats", "Unit 1", "--data-dir", "@nowhere"} << 1 << "";
        QTest::newRow("missing argument") << QStringList{"export-test", "Unit 1"} << 2 << "";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Fixture f;
        const QString existing = f.dirs.file(QStringLiteral("existing.txt"));
        {
            // The inner block closes the file, so its text is on disk before the command meets it.
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        // "@existing" becomes existing.txt, the file made above; "@new" becomes a file named new,
        // which must not appear. The rest of an argument such as "@missing/x.txt" is kept as
        // written.
        for (QString& a : args)
            if (a.startsWith(QLatin1Char('@')))
                a = f.dirs.file(a.mid(1) + (a == "@existing" ? ".txt" : ""));
        const Run r = cli(args.contains("--data-dir") ? args : f.args(args));
        QTEST(r.exitCode, "exitCode");
        // Code 2 is a usage error, for which the error text may be empty; other failures have to
        // say something.
        QVERIFY(!r.err.isEmpty() || r.exitCode == 2);
        if (!message.isEmpty())
            QCOMPARE(r.err, message);
        // Checked for every row, not just the one that names this file: no failure may overwrite
        // it.
        QCOMPARE(read(existing), QByteArray("keep"));
        QVERIFY(!QFile::exists(f.dirs.file(QStringLiteral("new"))));
    }
};

QTEST_GUILESS_MAIN(TestCliResults)
#include "tst_cliresults.moc"
