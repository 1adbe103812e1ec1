// tobrin-cli analyze: what it prints, the CSV file it writes, and how it fails.
#include "data/Database.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"
#include "support/ItemAnalysisData.h"

#include <QFile>
#include <QtTest>

using namespace tobrin;

class TestCliAnalyze : public QObject {
    Q_OBJECT

    struct Fixture : test::AppFixture {
        // Creates the bank from the template shell, then fills the results database with takings
        // of that bank. The handle ends with the constructor, before run() is called.
        Fixture() {
            const QString bank = dirs.file(QStringLiteral("quiz.tbd"));
            test::ItemAnalysisData::bank(bank, dirs.paths.templateShell());
            Database db = Database::open(state.paths.resultsDb(), DbKind::Shared);
            test::ItemAnalysisData::fill(db, bank);
        }
        // Adds the fixture's data folder to the arguments, so the program reads these results and
        // not those of an installed copy.
        test::CliRun run(const QStringList& args) const {
            return test::CliRun::of(QStringList{"analyze"} + args +
                                    QStringList{"--data-dir", state.paths.dataDir});
        }
    };

private slots:
    // The figures of the test support's "Quiz", worked out apart from the program
    // from the scores its history rows record.
    void printed_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("printed");
        // The name is given as "quiz" and must still find "Quiz". In the question rows, 0.625 for
        // 101 is 5 right out of 8, with sd sqrt(0.625 * 0.375 * 8/7) = 0.518. Question 106 was
        // right in all 8 takings: its sd is 0, so no correlation exists and that field stays empty
        // between two tabs.
        QTest::newRow("exams") << QStringList{"quiz", "--takings", "exams"}
                               << "takings\t8\nmean\t56.25\nmedian\t58.335\nsd\t23.464\n"
                                  "skewness\t-0.48\nkurtosis\t-0.565\nkr20\t0.368\nsem\t18.66\n"
                                  "101\t8\t0.625\t0.518\t0.6\t1\tdistractor never chosen\n"
                                  "102\t8\t0.375\t0.518\t-0.516\t-0.5\tnegative discrimination; "
                                  "distractor beats key\n"
                                  "103\t8\t0.5\t0.535\t0.356\t1\t\n"
                                  "104\t8\t0.375\t0.518\t0.516\t1\t\n"
                                  "105\t8\t0.5\t0.535\t0.356\t1\t\n"
                                  "106\t8\t1\t0\t\t0\ttoo easy; distractor never chosen\n";
        // A test without takings is not an error: it prints a count of 0, a reason for each figure
        // and no question rows, and exits with 0.
        QTest::newRow("never taken")
            << QStringList{"Nobody"}
            << "takings\t0\nmean\tnot enough takings\nmedian\tnot enough takings\n"
               "sd\tnot enough takings\nskewness\tnot enough takings\nkurtosis\tnot enough "
               "takings\nkr20\tnot enough takings\nsem\tnot enough takings\n";
        // p1 saw and got 300 and 301 right, p2 302 and 303; both record 100.
        // A question not shown counts as not right: each has facility 1/2, sd
        // sqrt(1/4 * 2/1) = 0.707, and against the rest (1, 2 for 300) r = -1.
        // Equal scores keep the takings' order: p1 upper, p2 lower.
        QTest::newRow("no question in common")
            << QStringList{"Apart"}
            << "takings\t2\nmean\t100\nmedian\t100\nsd\t0\nskewness\tnot enough takings\n"
               "kurtosis\tnot enough takings\n"
               "kr20\tnot available: every taking has the same score\n"
               "sem\tnot available: every taking has the same score\n"
               "300\t1\t0.5\t0.707\t-1\t1\tnegative discrimination\n"
               "301\t1\t0.5\t0.707\t-1\t1\tnegative discrimination\n"
               "302\t1\t0.5\t0.707\t-1\t-1\tnegative discrimination\n"
               "303\t1\t0.5\t0.707\t-1\t-1\tnegative discrimination\n";
    }
    void printed() {
        QFETCH(QStringList, args);
        Fixture f;
        const test::CliRun r = f.run(args);
        // Compared before the exit code, so a failing run shows its error text in the test log.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QTEST(r.out, "printed");
    }

    void takingsCounted() {
        Fixture f;
        const test::CliRun all = f.run({"Quiz"});
        const test::CliRun last = f.run({"Quiz", "--takings", "last"});
        // Without --takings all nine takings count: their scores add up to 550, and 550 / 9 =
        // 61.111.
        QVERIFY(all.out.startsWith("takings\t9\nmean\t61.111\n"));
        // s1's last taking records 100 instead of 83.33: 466.67 / 8.
        QVERIFY(last.out.startsWith("takings\t8\nmean\t58.334\n"));
    }

    void csvFile() {
        Fixture f;
        const QString path = f.dirs.file(QStringLiteral("items.csv"));
        const test::CliRun r = f.run({"Quiz", "--takings", "first", "--csv", path});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file begins with the UTF-8 byte order mark, and its lines end in CR LF. The fields
        // are those of the printed question rows, separated by commas.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "DBQ,seen,facility,sd,discrimination,upper_lower,flags\r\n"
                                 "101,8,0.625,0.518,0.6,1,distractor never chosen\r\n"
                                 "102,8,0.375,0.518,-0.516,-0.5,negative discrimination; "
                                 "distractor beats key\r\n"));
        // One header and six questions make seven lines, so the summary figures are not written to
        // the file.
        QCOMPARE(bytes.count('\n'), 7);

        // An existing file is left alone.
        const test::CliRun again = f.run({"Quiz", "--csv", path});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.err, QStringLiteral("This file already exists, select another name"));
        // A refused CSV name stops the run before the analysis is printed.
        QCOMPARE(again.out, QString());
        // Goes back to the start, as the first readAll left the position at the end.
        QVERIFY(file.seek(0));
        QCOMPARE(file.readAll(), bytes);
    }

    // Code 2 is for a command line that cannot be understood, code 1 for a request that is well
    // formed but cannot be met. An empty name still counts as one argument, so it gets past the
    // command line check and fails with 1.
    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no test") << QStringList{} << 2;
        QTest::newRow("two tests") << QStringList{"Quiz", "Mixed"} << 2;
        QTest::newRow("unknown takings") << QStringList{"Quiz", "--takings", "best"} << 2;
        QTest::newRow("empty test name") << QStringList{""} << 1;
    }
    void refused() {
        QFETCH(QStringList, args);
        Fixture f;
        const test::CliRun r = f.run(args);
        QTEST(r.exitCode, "exitCode");
        // An error text is required with code 1; with code 2 it may be missing from standard
        // error.
        QVERIFY(!r.err.isEmpty() || r.exitCode == 2);
        QVERIFY(!r.out.startsWith("takings"));
    }

    // A missing database must be reported as a failure and not pass for a test with no takings,
    // which would print a count of 0 and succeed.
    void missingResultsDatabase() {
        Fixture f;
        QVERIFY(QFile::remove(f.state.paths.resultsDb()));
        const test::CliRun r = f.run({"Quiz"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(r.out, QString());
    }
};

QTEST_MAIN(TestCliAnalyze)
#include "tst_clianalyze.moc"
