// tobrin-cli take: a whole taking from the command line, its refusals (which
// leave nothing behind), the first question's row, a hidden score, and answers
// that survive the process being killed.
#include "data/Database.h"
#include "support/AppFixture.h"
#include "support/TestingData.h"
#include "testing/FileOptions.h"
#include "testing/TimeLimit.h"

#include <QProcess>
#include <QtTest>

using namespace tobrin;
using test::TestingData;

// Each test builds its own Fixture, runs the real program as a child process through run() or a
// QProcess of its own, and then reads the results database the child left behind. What is checked
// is therefore what reached the file, not what a process held in memory.
class TestTake : public QObject {
    Q_OBJECT

    struct Fixture : test::AppFixture {
        // Set before the constructor body runs, so the path is ready when the bank is opened
        // there.
        QString bank = newBank();
        Fixture() {
            // Both handles are locals of the constructor, gone before a test starts the child on
            // the same files.
            Database db = questionbank::open(bank);
            // Unit 1 gets eight questions in all, 1 to 8, so one right answer is worth 100 / 8 =
            // 12.5. The scores expected below (12.5, 25, 37.5) rest on that count; adding a
            // question here changes them.
            TestingData::question(db, 1, "mc", "B", {"Unit 1"});
            TestingData::question(db, 2, "tf", "A", {"Unit 1"});
            TestingData::question(db, 3, "sa", "", {"Unit 1"}, "[Paris]");
            // The key is C, so "4=A" is a wrong answer and "5=C" a right one.
            for (int q = 4; q <= 8; ++q)
                TestingData::question(db, q, "mc", "C", {"Unit 1"});
            // In the bank but outside Unit 1, so that refusing it shows the test's own question
            // set is consulted, not just the bank.
            TestingData::question(db, 9, "mc", "A", {"Unit 2"});
            Database results = Database::open(state.paths.resultsDb(), DbKind::Shared);
            TestingData::student(results, "js", "Smith", "Jonathan");
        }
        // The data directory is passed on each call, which keeps the child on the fixture's
        // results and options instead of the user's own.
        QStringList args(const QStringList& more) const {
            return QStringList{"take", bank, "--data-dir", state.paths.dataDir} + more;
        }
        Database results() const { return Database::open(state.paths.resultsDb(), DbKind::Shared); }
    };

    // The code stays -1 when the child did not start or finish in time. The tests expect 0 or 1,
    // so such a run cannot pass for a success or a refusal.
    struct Run {
        int code = -1;
        QStringList out;
        QString err;
    };

    static Run run(const QStringList& args) {
        QProcess p;
        // TOBRIN_CLI has to expand to a string literal, since QStringLiteral accepts nothing else.
        p.start(QStringLiteral(TOBRIN_CLI), args);
        Run r;
        // False both on a timeout and when the program could not be started. Leaving then destroys
        // the QProcess, which kills a child still running.
        if (!p.waitForFinished(60000))
            return r;
        r.code = p.exitCode();
        // Splitting leaves an empty piece after the last newline; skipping it lets tests compare
        // the list line for line. Blank lines in the output disappear too.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Trimming takes off the final newline, so a message can be compared whole.
        r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return r;
    }

private slots:
    void recordsAWholeTaking() {
        Fixture f;
        // Test name, student and first answer are given in another case than stored. Question 1 is
        // answered twice, to show that a repeat is printed again but counted once.
        const Run r = run(
            f.args({"--test", "unit 1", "--student", "JS", "--exam", "--answer", "1=b", "--answer",
                    "2=True", "--answer", "3=Paris", "--answer", "4=A", "--answer", "1=B"}));
        // Compared before the exit code because a failed QCOMPARE leaves the test: this way the
        // report shows the child's own message.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // Answers are printed as stored: "True" becomes A, and a right short answer becomes T.
        // Questions 1, 2 and 3 are right and 4 is wrong, so the score is 3 / 8 * 100 = 37.5;
        // questions never answered count in the 8.
        QCOMPARE(
            r.out,
            (QStringList{"answer DBQ=1 Response=B IsRight=Y", "answer DBQ=2 Response=A IsRight=Y",
                         "answer DBQ=3 Response=T IsRight=Y", "answer DBQ=4 Response=A IsRight=N",
                         "answer DBQ=1 Response=B IsRight=Y",
                         "Score = 37.5  Total Number of Questions = 8  "
                         "Number of Correct Answers = 3"}));
        Database db = f.results();
        QSqlQuery q = db.exec("SELECT testname, typetest, nbrquest, nbrcorrect, score FROM test");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Unit 1")); // as the file spells it
        QCOMPARE(q.value(1).toString(), QStringLiteral("Exam"));
        QCOMPARE(q.value(2).toInt(), 8);
        QCOMPARE(q.value(3).toInt(), 3);
        QCOMPARE(q.value(4).toDouble(), 37.5);
        // Five answers but four rows, because the second answer to question 1 reuses its row.
        QCOMPARE(db.scalar("SELECT count(*) FROM response").toInt(), 4);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown student") << QStringList{"--test", "Unit 1", "--student", "zz"}
                                         << "Student Record not Found for Student zz";
        QTest::newRow("no identification") << QStringList{"--test", "Unit 1", "--student", " "}
                                           << "No Student ID has been entered";
        QTest::newRow("unknown test") << QStringList{"--test", "Unit 9", "--student", "js"}
                                      << "No Test has been selected, please select a test";
        // The test and the student are valid in this row and the two after it, so only the answer
        // can cause the refusal.
        QTest::newRow("question of another test")
            << QStringList{"--test", "Unit 1", "--student", "js", "--answer", "9=A"}
            << "Question 9 is not in this test.";
        QTest::newRow("value that fits no answer")
            << QStringList{"--test", "Unit 1", "--student", "js", "--answer", "2=Maybe"}
            << "\"Maybe\" is not an answer to question 2.";
        // Without "=" there is no question number to look up.
        QTest::newRow("not an answer")
            << QStringList{"--test", "Unit 1", "--student", "js", "--answer", "A"}
            << "Not an answer: \"A\" (expected DBQ=VALUE).";
    }

    void refusals() {
        QFETCH(QStringList, args);
        Fixture f;
        const Run r = run(f.args(args));
        QCOMPARE(r.code, 1);
        // QTEST compares with the current row's "message" column, so the wording must match
        // exactly.
        QTEST(r.err, "message");
        // Refused before the taking was opened: no history row, no response.
        Database db = f.results();
        QCOMPARE(db.scalar("SELECT count(*) FROM test").toInt(), 0);
        QCOMPARE(db.scalar("SELECT count(*) FROM response").toInt(), 0);
    }

    // As in the test window, the first question shown has its row even when it
    // is never answered.
    void firstQuestionHasItsRowWithoutAnAnswer_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("rows");
        // Each expected entry is "DBQ|Response"; a null response reads as empty text, so "1|" is a
        // row without an answer.
        QTest::newRow("no answers") << QStringList{} << QStringList{"1|"};
        QTest::newRow("another question answered")
            << QStringList{"--answer", "5=C"} << QStringList{"1|", "5|C"};
    }

    void firstQuestionHasItsRowWithoutAnAnswer() {
        QFETCH(QStringList, answers);
        Fixture f;
        const Run r = run(f.args(QStringList{"--test", "Unit 1", "--student", "js"} + answers));
        QCOMPARE(r.code, 0);
        Database db = f.results();
        // The rowid order stands for the order of writing: question 1's row must come before that
        // of the question answered.
        QSqlQuery q = db.exec("SELECT DBQ, Response FROM response ORDER BY rowid");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + "|" + q.value(1).toString();
        QTEST(rows, "rows");
    }

    // The file's options hide the score: neither the score nor whether each
    // answer was right is printed; the taking is recorded and scored all the same.
    void hiddenScoreIsNotPrinted() {
        Fixture f;
        {
            // The block ends this handle's life before the child opens the same options file.
            Database fopt = Database::open(f.state.paths.fileOptionsDb(), DbKind::Shared);
            testing::addFileOptions(fopt, f.bank);
            testing::FileOptsRow row;
            row.fName = f.bank;
            // Here true means that the score is hidden, as the expected output below shows.
            row.sScore = true;
            row.ranOpt = QStringLiteral("n");
            testing::saveFileOptions(fopt, row);
        }
        const Run r = run(f.args(
            {"--test", "Unit 1", "--student", "js", "--answer", "1=B", "--answer", "2=False"}));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // Neither IsRight nor a Score line may appear. Question 2 has the key A and "False" is
        // stored as B, so only question 1 is right: 1 / 8 * 100 = 12.5 in the history row.
        QCOMPARE(r.out, (QStringList{"answer DBQ=1 Response=B", "answer DBQ=2 Response=B"}));
        Database db = f.results();
        QSqlQuery q = db.exec("SELECT nbrquest, nbrcorrect, score FROM test");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 8);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toDouble(), 12.5);
    }

    void foreignAndReservedFilesAreRefused() {
        Fixture f;
        // Named like a bank, so the refusal has to come from the content.
        const QString text = f.dirs.file("notes.tbd");
        QFile out(text);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a database\n");
        // Closing flushes the buffered text; the child would otherwise find an incomplete file.
        out.close();
        // Built by hand because Fixture::args() would put the fixture's bank in the place of the
        // file under test.
        const QStringList rest{"--data-dir", f.state.paths.dataDir, "--test",
                               "Unit 1",     "--student",           "js"};
        Run r = run(QStringList{"take", text} + rest);
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        r = run(QStringList{"take", f.state.paths.templateShell()} + rest);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, test::text(questionbank::kReservedNameMessage));
        r = run(QStringList{"take", f.dirs.file("missing.tbd")} + rest);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QLatin1String("does not exist")));
    }

    void killedAfterKAnswersKeepsExactlyThose() {
        Fixture f;
        QProcess p;
        p.start(QStringLiteral(TOBRIN_CLI),
                f.args({"--test", "Unit 1", "--student", "js", "--answers-stdin"}));
        QVERIFY(p.waitForStarted());
        // Question 1 comes last although its row is written first, so its answer has to reach a
        // row that already exists.
        const QStringList given{"4=A", "5=C", "6=E", "1=B"};
        QStringList printed;
        for (const QString& a : given) {
            // The next answer goes out only after the line for this one has come back. A printed
            // line thus acts as a receipt: once it is seen, the answer must survive a kill.
            p.write((a + u'\n').toUtf8());
            // One read may bring only part of a line, hence the loop. No event loop runs here, so
            // the blocking wait is what moves the data.
            while (!p.canReadLine())
                QVERIFY2(p.waitForReadyRead(30000), "no answer line in time");
            printed << QString::fromUtf8(p.readLine()).trimmed();
        }
        // The child now waits for more input: kill it without any warning.
        p.kill();
        // kill() does not wait; the exit status is settled and the child has let go of the
        // database only after this.
        QVERIFY(p.waitForFinished(30000));
        // Shows that the child was still running and did not end by itself, which could have saved
        // the answers on the way out.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QCOMPARE(printed.size(), given.size());

        Database db = f.results();
        // Rows are rebuilt in the format of the printed lines, so file and output can be compared
        // as text.
        QSqlQuery q = db.exec("SELECT DBQ, Response, IsRight FROM response "
                              "WHERE Response IS NOT NULL ORDER BY rowid");
        QStringList stored;
        while (q.next())
            stored << QStringLiteral("answer DBQ=%1 Response=%2 IsRight=%3")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // The first question's row was written when it was shown, before the
        // others: compare without regard to order.
        stored.sort();
        printed.sort();
        QCOMPARE(stored, printed);
        // The taking was never finished.
        QVERIFY(db.scalar("SELECT nbrquest FROM test").isNull());
    }

    // Under a time limit a take begun again carries on with the student's
    // unfinished taking; one whose time has run out is finished with what it
    // had recorded, and nothing given this time is recorded.
    void underALimitTheUnfinishedTakingGoesOnOrEnds() {
        Fixture f;
        {
            Database fopt = Database::open(f.state.paths.fileOptionsDb(), DbKind::Shared);
            testing::addFileOptions(fopt, f.bank);
            testing::FileOptsRow row;
            row.fName = f.bank;
            // In minutes: the checks below expect at most 10 * 60 = 600 seconds.
            row.timeLimit = 10;
            testing::saveFileOptions(fopt, row);
        }
        // A take that dies after its first answer (question 1, right).
        const auto killedAfterOneAnswer = [&] {
            QProcess p;
            p.start(QStringLiteral(TOBRIN_CLI),
                    f.args({"--test", "Unit 1", "--student", "js", "--exam", "--answers-stdin"}));
            QVERIFY(p.waitForStarted());
            p.write("1=B\n");
            while (!p.canReadLine())
                QVERIFY2(p.waitForReadyRead(30000), "no answer line in time");
            p.kill();
            QVERIFY(p.waitForFinished(30000));
        };
        // Answers question 2, which the killed run never touched, so what each run contributed can
        // be told apart.
        const QStringList second{"--test", "Unit 1",   "--student", "js",
                                 "--exam", "--answer", "2=True"};
        killedAfterOneAnswer();
        Database db = f.results();
        // With a limit all eight rows are there after a single answer; without one, rows appear as
        // questions are shown or answered.
        QCOMPARE(db.scalar("SELECT count(*) FROM response").toInt(), 8); // the whole set

        Run r = run(f.args(second));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.size(), 3);
        QVERIFY2(r.out[0].startsWith("resumed taking 1, seconds left "), qPrintable(r.out[0]));
        // The last word of the line is the number of seconds.
        const int left = r.out[0].section(' ', -1).toInt();
        // The margin of 100 seconds allows for a slow machine.
        QVERIFY2(left > 500 && left <= 600, qPrintable(r.out[0]));
        QCOMPARE(r.out[1], QStringLiteral("answer DBQ=2 Response=A IsRight=Y"));
        // Question 1 from the killed run and question 2 from this one: 2 / 8 * 100 = 25.
        QCOMPARE(r.out[2], QStringLiteral("Score = 25  Total Number of Questions = 8  "
                                          "Number of Correct Answers = 2"));
        // Still one history row, so resuming opened no second taking.
        QCOMPARE(db.scalar("SELECT count(*) FROM test").toInt(), 1);

        // Taking 2 dies too, and its start is put 20 minutes back: its time is up.
        killedAfterOneAnswer();
        // Moving the stored start replaces a real wait; 20 minutes is well past the limit of 10.
        // Taking 1 is finished by now, which is why the second killed run got number 2.
        db.exec("UPDATE test SET datetime = ? WHERE testseq = 2",
                {QDateTime::currentDateTime().addSecs(-20 * 60).toString(Qt::ISODate)});
        r = run(f.args(second));
        // The run fails because its answer was turned down, yet the old taking's score is still
        // printed.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("Taking 2: " + test::text(testing::kTimeWasUp)),
                 qPrintable(r.err));
        // Only question 1 counts, 1 / 8 * 100 = 12.5; "2=True" would have made it 25.
        QCOMPARE(r.out, QStringList{"Score = 12.5  Total Number of Questions = 8  "
                                    "Number of Correct Answers = 1"});
        // The time used is held to the limit of 600 seconds, not the 1200 that passed.
        QCOMPARE(db.scalar("SELECT timeused FROM test WHERE testseq = 2").toInt(), 600);
        QCOMPARE(db.scalar("SELECT count(*) FROM test").toInt(), 2);
        QVERIFY(db.scalar("SELECT Response FROM response WHERE TestSeq = 2 AND DBQ = 2")
                    .toString()
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTake)
#include "tst_take.moc"
