/*
 * Checks how the command-line tool picks an import format and what it exports in each of several
 * formats. Import rows write a small input file, run the tool and look for one question in the new
 * bank, or for no bank at all. The export test fills a bank through SQL and then runs a series of
 * exports whose order matters, since later calls rely on the output file left by the first. Bad
 * command lines are split between exit code 2, answered with the usage text, and exit code 1,
 * answered with an error about the format.
 */
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"

#include <QtTest>

using namespace tobrin;

namespace {

using Run = test::CliRun;
constexpr auto cli = test::runCli;

// Stops the whole run with qFatal when the input cannot be written, because QVERIFY returns no
// value and so cannot be used in a function that returns a path. The file is closed on return,
// which flushes it before the tool reads it.
QString write(const test::AppFixture& f, const QString& name, const QByteArray& bytes) {
    const QString path = f.dirs.file(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the input");
    return path;
}

} // namespace

class TestCliInterchange : public QObject {
    Q_OBJECT
private slots:
    void importsByExtensionOrNamedFormat_data();
    void importsByExtensionOrNamedFormat();
    void exportsABankOrATest();
    void refusesBadUse_data();
    void refusesBadUse();
};

// Texts in "said" must appear on standard output. A row that leaves the list empty and expects
// exit code 1 must explain itself on the error stream instead.
void TestCliInterchange::importsByExtensionOrNamedFormat_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    const QByteArray gift = "::One::Pick B{~A =B}\n\n::Two::Match{=a -> b =c -> d =e -> f}\n";
    const QByteArray aiken = "Pick B\nA. A\nB. B\nANSWER: B\n";
    QTest::newRow("GIFT by extension")
        << "in.gift" << gift << QStringList() << 0
        << QStringList{"imported 1 questions into ",
                       "skipped: line 3: Matching questions cannot be held."};
    QTest::newRow("Aiken named") << "in.txt" << aiken << QStringList{"--format", "aiken"} << 0
                                 << QStringList{"imported 1 questions into "};
    QTest::newRow("CSV by extension")
        << "in.csv" << QByteArray("q,a,b,,,,a,,,,mc,,,,\n") << QStringList() << 0
        << QStringList{"imported 1 questions into "};
    // The one question is skipped, which leaves nothing to import: exit code 1, with the reason in
    // the summary on standard output.
    QTest::newRow("nothing importable")
        << "in.gift" << QByteArray("How many?{#3}\n") << QStringList() << 1
        << QStringList{"imported no questions", "skipped: line 1: Numerical"};
    // The same text and file name succeed above with --format aiken, so the missing format is the
    // one difference.
    QTest::newRow("format not told") << "in.txt" << aiken << QStringList() << 1 << QStringList();
    QTest::newRow("XML bomb") << "in.xml"
                              << QByteArray("<!DOCTYPE quiz [<!ENTITY a \"a\">]><quiz>&a;</quiz>")
                              << QStringList() << 1 << QStringList();
}

void TestCliInterchange::importsByExtensionOrNamedFormat() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    test::AppFixture f;
    const QString in = write(f, file, contents);
    const QString made = f.dirs.paths.dataDir + QStringLiteral("/exam.tbd");
    const Run r = cli(QStringList{QStringLiteral("import"),
                                  QStringLiteral("--data-dir=") + f.dirs.paths.dataDir, in,
                                  QStringLiteral("exam")} +
                      options);
    QCOMPARE(r.exitCode, exitCode);
    for (const QString& s : said)
        QVERIFY2(r.out.contains(s), qPrintable(r.out));
    if (exitCode == 0) {
        // Skipped questions do not count as errors: they are listed on standard output, and the
        // error stream stays empty.
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.contains(made));
        QCOMPARE(questionbank::open(made).scalar(QStringLiteral("SELECT count(*) FROM Question")),
                 QVariant(1));
    } else {
        QVERIFY(!QFileInfo::exists(made));
        // Either the summary says why, or the error does.
        QVERIFY(!said.isEmpty() || !r.err.isEmpty());
    }
}

void TestCliInterchange::exportsABankOrATest() {
    test::AppFixture f;
    const QString bank = f.newBank();
    // DBQ 2 is a true-false question whose options A and B hold True and False, so Correct 'A'
    // means that the statement is true.
    questionbank::open(bank).exec(QStringLiteral(
        "INSERT INTO Question (DBQ, Question, A, B, C, Correct, QType) VALUES "
        "(1, 'Pick C', 'x', 'y', 'z', 'C', 'mc'), (2, 'Sky is blue', 'True', 'False', NULL, 'A', "
        "'tf')"));
    questionbank::open(bank).exec(
        QStringLiteral("INSERT INTO Test (Testname) VALUES ('Unit 1'), ('Empty')"));
    // Unit 1 gets DBQ 2 alone, so an export of that test writes 1 question where the whole bank
    // gives 2.
    questionbank::open(bank).exec(
        QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (2, 'Unit 1')"));
    const QString out = f.dirs.file(QStringLiteral("out.xml"));

    // Without --test the whole bank is exported. The file made here is the one that the next call
    // must refuse to replace.
    const Run whole = cli({"export", bank, out, "--format", "moodle-xml"});
    QCOMPARE(whole.err, QString());
    QCOMPARE(whole.exitCode, 0);
    QVERIFY(whole.out.contains(QStringLiteral("wrote 2 questions to ") + out));

    // An existing file is replaced only when asked.
    const Run again = cli({"export", bank, out, "--format", "gift", "--test", "Unit 1"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(again.err.contains(QStringLiteral("--overwrite")));
    const Run replaced =
        cli({"export", bank, out, "--format", "gift", "--test", "Unit 1", "--overwrite"});
    QCOMPARE(replaced.exitCode, 0);
    QVERIFY(replaced.out.contains(QStringLiteral("wrote 1 questions")));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Shows that the earlier XML was replaced by GIFT, and that answer A of the true-false
    // question was turned into TRUE.
    QVERIFY(file.readAll().contains("Sky is blue {TRUE}"));

    // Aiken cannot hold the test's single question, so nothing is left to write: the job fails,
    // lists the question as left out and makes no file.
    const Run aiken = cli({"export", bank, f.dirs.file(QStringLiteral("a.txt")), "--format",
                           "aiken", "--test", "Unit 1"});
    QCOMPARE(aiken.exitCode, 1);
    QVERIFY(aiken.out.contains(QStringLiteral("wrote no questions")));
    QVERIFY(aiken.out.contains(
        QStringLiteral("left out: DBQ 2: Aiken holds only multiple-choice questions.")));
    QVERIFY(!QFileInfo::exists(f.dirs.file(QStringLiteral("a.txt"))));

    // With --overwrite given, the existing file is no reason to refuse, so the error has to be
    // about the unknown test name.
    const Run unknown =
        cli({"export", bank, out, "--format", "gift", "--test", "None", "--overwrite"});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.err.contains(QStringLiteral("None")));
}

// A missing or misplaced option gives 2. A well-formed command with a format the job does not take
// gives 1: CSV can be imported but not exported.
void TestCliInterchange::refusesBadUse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("export without a format") << QStringList{"export", "a.tbd", "out.gift"} << 2;
    QTest::newRow("export as CSV") << QStringList{"export", "a.tbd", "o", "--format", "csv"} << 1;
    QTest::newRow("import of an unknown format")
        << QStringList{"import", "a.gift", "x", "--format", "qti"} << 1;
    QTest::newRow("test option on import")
        << QStringList{"import", "a.gift", "x", "--test", "T"} << 2;
}

void TestCliInterchange::refusesBadUse() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    // The test creates none of the named files, and an error that merely named a.tbd or a.gift
    // would not pass here: the message must point at the format.
    if (exitCode == 2)
        QVERIFY(r.err.startsWith(QStringLiteral("usage: tobrin-cli ") + args.first()));
    else
        QVERIFY(r.err.contains(QStringLiteral("--format")) ||
                r.err.contains(QStringLiteral("csv")));
}

QTEST_GUILESS_MAIN(TestCliInterchange)
#include "tst_cliinterchange.moc"
