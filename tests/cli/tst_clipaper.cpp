// tobrin-cli paper and review: a printed set's letters recorded with their
// score or refused whole; the typed answers of a question listed, graded a
// group at a time, and added to the question.
#include "data/Database.h"
#include "support/AppFixture.h"
#include "support/CliRun.h"
#include "support/TakingData.h"
#include "support/TestingData.h"

#include <QtTest>

using namespace tobrin;
using test::CliRun;
using test::TestingData;

namespace {

// "Unit 1": multiple choice (B), true/false (true) and a short answer
// ([Paris]); by R1 set 2 prints them as 2, 3, 1.
struct Fixture : test::AppFixture {
    // A fresh bank for each fixture. The tests hand this path both to the command line and to
    // questionbank::open, so both work on the same file.
    QString bank = newBank();
    Fixture() {
        Database db = questionbank::open(bank);
        TestingData::question(db, 1, "mc", "B", {"Unit 1"});
        TestingData::question(db, 2, "tf", "A", {"Unit 1"});
        TestingData::question(db, 3, "sa", "s", {"Unit 1"}, "[Paris]");
        // Set 2 follows ascending R1: 10 for question 2, 20 for question 3, 30 for question 1. Set
        // 1 keeps the bank order 1, 2, 3, which is why the rows below write "B T -" for it.
        db.exec("UPDATE Question SET R1 = CASE DBQ WHEN 1 THEN 30 WHEN 2 THEN 10 ELSE 20 END");
        Database results = this->results();
        TestingData::student(results, "js", "Smith", "Jonathan");
    }
    Database results() const { return Database::open(state.paths.resultsDb(), DbKind::Shared); }
    CliRun paper(const QStringList& more) const {
        return CliRun::of(QStringList{"paper", bank, "--data-dir", state.paths.dataDir} + more);
    }
    CliRun review(const QStringList& more) const {
        return CliRun::of(QStringList{"review", "Unit 1", "--data-dir", state.paths.dataDir} +
                          more);
    }
    // A finished taking of one question whose typed answer is `typed`.
    void typed(int seq, const QString& typed, const QString& isRight = {}) {
        // Each taking is stored with a score that counts nothing right, so a later --accept has
        // something to raise. The caller gives each taking its own seq, because all of them belong
        // to the same student and test.
        Database db = results();
        test::TakingData::taking(db, "js", "Unit 1", seq, 0, 1, bank);
        // The typed text goes into Answer, not Response. An empty isRight is stored as NULL,
        // meaning not graded yet, and shows as an empty middle column in the review list.
        db.exec("INSERT INTO response (ID, TestName, TestSeq, DBQ, QNbr, Response, Answer, "
                "IsRight) VALUES ('js', 'Unit 1', ?, 3, 3, 'T', ?, ?)",
                {seq, typed, isRight.isEmpty() ? QVariant() : QVariant(isRight)});
    }
};

} // namespace

class TestCliPaper : public QObject {
    Q_OBJECT
private slots:
    // The test name and the letters are given in lower case and with spaces between them, and both
    // are still matched. The hyphen holds the place of the short answer, which has no letter to
    // read from paper.
    void paperRecordsTheSetAndItsScore() {
        Fixture f;
        // Set 2: question 2 (T, right), 3 (words), 1 (B, right).
        const CliRun r =
            f.paper({"--test", "unit 1", "--set", "2", "--student", "js", "--letters", "t - b"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // The hyphen's question stays in the total but earns nothing: 2 right of 3 is 66.67.
        QCOMPARE(r.out, QStringLiteral("Score = 66.67  Total Number of Questions = 3  Number of "
                                       "Correct Answers = 2\n"));
        Database db = f.results();
        QCOMPARE(db.scalar("SELECT printset FROM test").toInt(), 2);
        // Three rows for three printed questions: the one passed over with a hyphen gets its
        // response row too.
        QCOMPARE(db.scalar("SELECT count(*) FROM response").toInt(), 3);
    }

    void paperRefusesTheWholeRow_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // the start of the error output; empty for none
        // The message counts by printed place, not by bank number: question 1 of set 2 is bank
        // question 2, the true/false one.
        QTest::newRow("A for true/false") << QStringList{"--set", "2", "--letters", "A - B"} << 1
                                          << "Question 1 is true/false: write T or F for it";
        QTest::newRow("too few letters") << QStringList{"--set", "1", "--letters", "B T"} << 1
                                         << "The row holds 2 answers, but set 1 has 3 questions";
        // The letters fit set 1 exactly, so the student is the sole reason for the refusal.
        QTest::newRow("unknown student")
            << QStringList{"--set", "1", "--letters", "B T -", "--student", "zz"} << 1
            << "Student Record not Found for Student zz";
        QTest::newRow("a count with set 2")
            << QStringList{"--set", "2", "--count", "2", "--letters", "T -"} << 1
            << "Sets Option Available only when printing full test";
        QTest::newRow("no set") << QStringList{"--letters", "B T -"} << 2 << "";
    }
    void paperRefusesTheWholeRow() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        Fixture f;
        // Student js is in the fixture's results; a row that tests the student names its own.
        if (!args.contains("--student"))
            args << "--student"
                 << "js";
        const CliRun r = f.paper(QStringList{"--test", "Unit 1"} + args);
        QCOMPARE(r.exitCode, code);
        QVERIFY2(message.isEmpty() ? r.err.isEmpty() : r.err.startsWith(message),
                 qPrintable(r.err));
        // The fixture stores a student but no takings, so any row found here was written by the
        // refused run.
        QCOMPARE(f.results().scalar("SELECT count(*) FROM test").toInt(), 0);
        QCOMPARE(f.results().scalar("SELECT count(*) FROM response").toInt(), 0);
    }

    // The steps build on one another: each listing or count depends on the marks the earlier runs
    // left in the results.
    void reviewListsGradesAndAdds() {
        Fixture f;
        f.typed(1, "Paris");
        f.typed(2, " paris ");
        f.typed(3, "Lyon", "N");
        CliRun r = f.review({"--question", "3"});
        QCOMPARE(r.err, QString());
        // The columns are count, mark and text. "Paris" and " paris " fall into one group, since
        // case and outer spaces do not count, and the group shows the text as "Paris".
        QCOMPARE(r.out, QStringLiteral("2\t\tParis\n1\tN\tLyon\n"));

        r = f.review({"--question", "3", "--accept", "PARIS"});
        QCOMPARE(r.out, QStringLiteral("changed\t2\n"));
        // The two Paris takings rise to 100 each and the Lyon one stays at 0, so the sum is 200.
        QCOMPARE(f.results().scalar("SELECT sum(score) FROM test").toDouble(), 200.0);
        QCOMPARE(f.review({"--question", "3"}).out, QStringLiteral("2\tY\tParis\n1\tN\tLyon\n"));
        // Marked wrong already and scored so: no score changes.
        QCOMPARE(f.review({"--question", "3", "--reject", "lyon"}).out,
                 QStringLiteral("changed\t0\n"));

        // Naming the bank with --accept also adds the answer to the question, as a further
        // bracketed entry behind [Paris].
        r = f.review({"--question", "3", "--accept", "Lyon", "--bank", f.bank});
        QCOMPARE(r.out, QStringLiteral("changed\t1\n"));
        QCOMPARE(questionbank::open(f.bank)
                     .scalar("SELECT ReqComp FROM Question WHERE DBQ = 3")
                     .toString(),
                 QStringLiteral("[Paris][Lyon]"));

        r = f.review({"--question", "3", "--accept", "Marseille"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral(
                            "No typed answer to question 3 of \"Unit 1\" reads \"Marseille\"."));
        // Wrong combinations of options are usage errors with code 2, unlike the unmatched text
        // above with code 1: --bank needs a grading to go with it, and --accept and --reject
        // exclude each other.
        QCOMPARE(f.review({"--question", "3", "--bank", f.bank}).exitCode, 2);
        QCOMPARE(f.review({"--question", "3", "--accept", "a", "--reject", "b"}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliPaper)
#include "tst_clipaper.moc"
