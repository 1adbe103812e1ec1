/*
 * Runs the command-line tool's import, backup, compact and copy-test jobs on real files and checks
 * the exit code, the printed text and what is left on disk. Tests that need files build an
 * AppFixture, lay out their input through it, call cli and then read the outcome back from the
 * files themselves. Exit code 0 means a finished job, 1 a refused one and 2 a malformed command
 * line. A bank must not stay open in the test while the tool works on it, since compact and an
 * overwriting backup refuse a file that is held open.
 */
#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "fileutil/TestCopy.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"
#include "support/TestBank.h"

#include <QtTest>

#include <sys/stat.h>

using namespace tobrin;

namespace {

using Run = test::CliRun;
constexpr auto cli = test::runCli;

// A file that cannot be opened reads as empty, so compare the result with content known to be
// there.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The opened bank is a temporary that ends with the return statement, so counting leaves no handle
// behind to disturb the next command.
int questions(const QString& bank) {
    return questionbank::open(bank).scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt();
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, and the partner is not run as a
// test itself. Fixtures are local to a slot, so no files pass from one test or row to the next.
class TestCliFiles : public QObject {
    Q_OBJECT
private slots:
    void imports();
    void backsUp();
    void compacts();
    void copiesATest();
    void refusesAFileHeldOpen_data();
    void refusesAFileHeldOpen();
    void refusesBadUse_data();
    void refusesBadUse();
    void importMakesNothingOfNoQuestions_data();
    void importMakesNothingOfNoQuestions();
};

void TestCliFiles::imports() {
    test::AppFixture f;
    const QString csv = f.dirs.file(QStringLiteral("in.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first two rows have 15 fields, with the answer in the seventh and the type in the
    // eleventh. The last row has a single field: it still counts towards the 3 imported questions,
    // but the output must mention that it is short.
    file.write("q1,a,b,,,,b,,,,mc,,,,\nq2,a,b,,,,a,,,,tf,,,,\nq3\n");
    file.close();
    const QString dataDir = QStringLiteral("--data-dir=") + f.dirs.paths.dataDir;
    const Run r = cli({QStringLiteral("import"), dataDir, csv, QStringLiteral("exam")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString made = f.dirs.paths.dataDir + QStringLiteral("/exam.tbd");
    QVERIFY(r.out.contains(QStringLiteral("imported 3 questions into ") + made));
    QVERIFY(r.out.contains(QStringLiteral("values dropped as too long: 0\n")));
    QVERIFY(r.out.contains(QStringLiteral("short")));
    // Counts the rows in the new bank itself, so the printed number is not taken on trust.
    QCOMPARE(questions(made), 3);

    // A picture is not read as values: refused, naming it, and nothing made.
    const QString picture = f.dirs.file(QStringLiteral("photo.png"));
    QFile png(picture);
    QVERIFY(png.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes, at which a plain C string would end:
    // 8 signature bytes, 4 of length, 4 of IHDR and 4 more make 20.
    png.write(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20));
    png.close();
    // Naming the format keeps the .png extension from deciding the outcome, so the refusal has to
    // come from the content.
    const Run refusedPicture = cli({QStringLiteral("import"), dataDir, QStringLiteral("--format"),
                                    QStringLiteral("csv"), picture, QStringLiteral("photo")});
    QCOMPARE(refusedPicture.exitCode, 1);
    QVERIFY2(refusedPicture.err.contains(picture), qPrintable(refusedPicture.err));
    QVERIFY(!QFileInfo::exists(f.dirs.paths.dataDir + QStringLiteral("/photo.tbd")));

    // The same name again: refused, the file kept.
    const Run again = cli({QStringLiteral("import"), dataDir, csv, QStringLiteral("exam")});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(again.err.contains(QStringLiteral("already exists")));
    // Still 3: a second import that added to the bank would give 6.
    QCOMPARE(questions(made), 3);
    const Run reserved =
        cli({QStringLiteral("import"), dataDir, csv, QStringLiteral("tmshell.tpl")});
    QCOMPARE(reserved.exitCode, 1);
    QCOMPARE(reserved.err.trimmed(), test::text(questionbank::kReservedNameMessage));
}

void TestCliFiles::backsUp() {
    test::AppFixture f;
    const QString bank = f.newBank();
    // Four questions and no test, so the first copy has an empty test list to tell it apart from
    // later ones.
    test::fillBank(bank, 4, {});
    const QString target = f.dirs.file(QStringLiteral("copy.tbd"));
    const Run first = cli({QStringLiteral("backup"), bank, target});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out.trimmed(), test::text(fileutil::kBackupComplete));
    QCOMPARE(questions(target), 4);

    // Adds a test to the source after the first backup. From here the target's test list shows
    // which state it holds: empty for the old copy, Unit 1 for the new one.
    test::fillBank(bank, 0, {{"Unit 1", {}}});
    const Run refused = cli({QStringLiteral("backup"), bank, target});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.err.contains(QStringLiteral("--overwrite")));
    QCOMPARE(fileutil::listTests(target), QStringList());

    const Run replaced =
        cli({QStringLiteral("backup"), QStringLiteral("--overwrite"), bank, target});
    QCOMPARE(replaced.exitCode, 0);
    QCOMPARE(fileutil::listTests(target), QStringList{"Unit 1"});
}

void TestCliFiles::compacts() {
    test::AppFixture f;
    const QString bank = f.newBank();
    test::fillBank(bank, 30, {{"Unit 1", {1, 2}}});
    // Run before the rows are recorded, so compact works on a bank that has already lost content.
    // DBQ 1 and 2, the numbers given for Unit 1, are among the rows kept.
    questionbank::open(bank).exec(QStringLiteral("DELETE FROM Question WHERE DBQ > 5"));
    // Taken between the deletion and the compact: compaction may rearrange the file but must give
    // back the same rows.
    const QStringList before = test::bankRows(bank);
    const Run r = cli({QStringLiteral("compact"), bank});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), test::text(fileutil::kCompactComplete));
    QCOMPARE(test::bankRows(bank), before);

    const Run missing = cli({QStringLiteral("compact"), f.dirs.file(QStringLiteral("none.tbd"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains(QStringLiteral("does not exist")));
}

void TestCliFiles::copiesATest() {
    test::AppFixture f;
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 5, {{"Unit 1", {2, 3}}});
    const QString dest = f.dirs.file(QStringLiteral("dest.tbd"));
    // Passed to the first call, which has to make the destination; the second call finds the file
    // there and does without it.
    const QString dataDir = QStringLiteral("--data-dir=") + f.dirs.paths.dataDir;

    // A missing destination is made from the template shell.
    const Run made =
        cli({QStringLiteral("copy-test"), dataDir, source, QStringLiteral("Unit 1"), dest});
    QCOMPARE(made.err, QString());
    QCOMPARE(made.exitCode, 0);
    // The questions are renumbered on the way: DBQ 2 and 3 of the source become 1 and 2 in the new
    // bank.
    QVERIFY(made.out.contains(QStringLiteral("copied 2 questions (DBQ 1 to 2)")));
    QCOMPARE(fileutil::listTests(dest), QStringList{"Unit 1"});

    // Into it again: the test is there already.
    const Run twice = cli({QStringLiteral("copy-test"), source, QStringLiteral("Unit 1"), dest});
    QCOMPARE(twice.exitCode, 1);
    QCOMPARE(twice.err.trimmed(), test::text(fileutil::kTestExists));
    // The refused copy added nothing; a repeat that went through would leave 4 questions.
    QCOMPARE(questions(dest), 2);
}

void TestCliFiles::refusesAFileHeldOpen_data() {
    QTest::addColumn<QString>("job");  // "compact", or "backup" over the file
    QTest::addColumn<bool>("results"); // the results database (WAL), else a bank
    QTest::newRow("compact a bank") << "compact" << false;
    QTest::newRow("compact the results database") << "compact" << true;
    QTest::newRow("backup over a bank") << "backup" << false;
}

void TestCliFiles::refusesAFileHeldOpen() {
    // This test's process has the file open, as another station would.
    QFETCH(QString, job);
    QFETCH(bool, results);
    test::AppFixture f;
    const QString file = results ? f.dirs.paths.resultsDb() : f.newBank();
    if (!results)
        test::fillBank(file, 3, {});
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 2, {});
    // The backup row passes --overwrite, so the existing target is not itself a reason to refuse
    // and the open handle is what gets tested.
    const QStringList args = job == QLatin1String("compact")
                                 ? QStringList{job, file}
                                 : QStringList{job, QStringLiteral("--overwrite"), source, file};
    // Must stay open until the refused call has returned, because the handle is what causes the
    // refusal.
    Database held = Database::open(file, results ? DbKind::Shared : DbKind::QuestionBank);
    // Read after the open, so that anything opening the file writes is not mistaken for a change
    // made by the tool.
    const QByteArray before = bytes(file);
    const Run refused = cli(args);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(file) && refused.err.contains(QStringLiteral("another station")),
             qPrintable(refused.err));
    QCOMPARE(bytes(file), before);

    // The same arguments must work once the handle is closed, which shows that nothing else about
    // the command was at fault.
    held.close();
    const Run done = cli(args);
    QCOMPARE(done.err, QString());
    QCOMPARE(done.exitCode, 0);
}

void TestCliFiles::refusesBadUse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("import without a name") << QStringList{"import", "x.csv"};
    QTest::newRow("copy-test without a destination") << QStringList{"copy-test", "a.tbd", "T"};
    QTest::newRow("overwrite on compact") << QStringList{"compact", "--overwrite", "a.tbd"};
}

// The first argument is the job name, and the usage text must be the one for that job. It goes to
// the error stream, with standard output left empty.
void TestCliFiles::refusesBadUse() {
    QFETCH(QStringList, args);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.startsWith(QStringLiteral("usage: tobrin-cli ") + args.first()));
    QCOMPARE(r.out, QString());
}

void TestCliFiles::importMakesNothingOfNoQuestions_data() {
    QTest::addColumn<QString>("input"); // "empty.csv", "pipe.gift", "folder.csv" or a device
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty CSV") << "empty.csv"
                               << ""
                               << "holds no questions";
    QTest::newRow("named pipe") << "pipe.gift"
                                << ""
                                << "a named pipe";
    QTest::newRow("folder") << "folder.csv"
                            << ""
                            << "a folder";
    // The path has no extension to tell the format, so this row names one; otherwise the import
    // could fail for that reason instead.
    QTest::newRow("device") << "/dev/null"
                            << "aiken"
                            << "a device";
}

void TestCliFiles::importMakesNothingOfNoQuestions() {
    QFETCH(QString, input);
    QFETCH(QString, format);
    QFETCH(QString, said);
    test::AppFixture f;
    // The device path is used as it stands; the other inputs are created under the fixture's
    // folder below.
    QString path = input;
    if (input == QLatin1String("empty.csv")) {
        path = f.dirs.file(input);
        QFile empty(path);
        // Opening for writing creates the file, and nothing is written, so it stays at zero bytes.
        // It closes at the end of this branch.
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else if (input == QLatin1String("pipe.gift")) {
        path = f.dirs.file(input);
        // No process opens the writing end, so an import that simply opened the pipe to read would
        // wait for a writer instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (input == QLatin1String("folder.csv")) {
        path = f.dirs.file(input);
        QVERIFY(QDir().mkpath(path));
    }
    QStringList args{QStringLiteral("import"), QStringLiteral("--data-dir=") + f.dirs.paths.dataDir,
                     path, QStringLiteral("exam")};
    if (!format.isEmpty())
        args << QStringLiteral("--format") << format;
    const Run r = cli(args);
    QCOMPARE(r.exitCode, 1);
    // The error must give both the path and the kind of thing found there, so a general read error
    // does not pass.
    QVERIFY2(r.err.contains(path) && r.err.contains(said), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(f.dirs.paths.dataDir + QStringLiteral("/exam.tbd")));
}

// Starts a QCoreApplication, so the tests need no display. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
