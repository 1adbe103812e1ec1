// Answers from paper: a printed set's letters recorded as a taking give what
// the same answers on screen give; letters that do not fit are refused with
// nothing recorded; the answer key; results made before the set column.
#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/ResultsDatabase.h"
#include "data/Schema.h"
#include "exams/AnswerKey.h"
#include "exams/PrintRun.h"
#include "results/PaperAnswers.h"
#include "results/ServerTransfer.h"
#include "support/AppFixture.h"
#include "support/PageSurfaceFake.h"
#include "support/TestingData.h"
#include "testing/Taking.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tobrin;
using results::PaperRefused;
using results::PaperSet;

namespace {

// Ten questions in "Unit 1" of every kind, with their scramble keys, and one
// question outside the test.
struct Printed : test::AppFixture {
    // Set before the constructor body runs, because that body opens this path to fill the bank.
    QString bank = newBank();

    // One line of the question table below. The two scramble keys go into R1 and R2, which decide
    // the order of sets 2 and 3.
    struct Row {
        qint64 dbq;
        const char* qtype;
        // Left at 0 for "tf" and "sa" rows: true/false texts are filled in by kind, and a short
        // answer stores no choices.
        int answers; // multiple choice: A .. as many
        // The stored form of the right answer. True/false is stored as A or B, although the paper
        // and the key use T and F.
        const char* correct;
        // A null pointer becomes a database NULL. Only the "sa" rows carry text here, and the
        // answer key is expected to print it after the dash.
        const char* reqComp;
        int r1, r2;
    };

    Printed() {
        // Within the test the keys in each column are all different, so each set has exactly one
        // order. Sorting by R1 starts with question 2 (10), then 6 (20), then 4 (30); sorting by
        // R2 starts with 5 (10), then 1 (20). Question 11 has 5 in both columns and would come
        // first in sets 2 and 3 if it slipped into the test. Changing a key means changing the
        // expected orders in lettersGradeAsOnScreen_data.
        const Row rows[] = {
            {1, "mc", 5, "B", nullptr, 50, 20},  {2, "mc", 3, "C", nullptr, 10, 90},
            {3, "tf", 0, "A", nullptr, 80, 40},  {4, "sa", 0, "s", "[Paris]", 30, 70},
            {5, "mc", 4, "D", nullptr, 100, 10}, {6, "tf", 0, "B", nullptr, 20, 60},
            {7, "mc", 2, "A", nullptr, 70, 30},  {8, "sa", 0, "s", "Name two stages", 40, 100},
            {9, "mc", 5, "E", nullptr, 90, 50},  {10, "tf", 0, "A", nullptr, 60, 80},
            {11, "mc", 5, "A", nullptr, 5, 5}};
        Database db = questionbank::open(bank);
        db.write([&] {
            for (const Row& r : rows) {
                // The text carries the DBQ so that printedOrder can read it back from the printed
                // page.
                QVariantList v{r.dbq, QStringLiteral("Question %1?").arg(r.dbq)};
                // Always five values, one for each of the columns A to E, with NULL where the
                // question has no such answer. A question with 3 answers gets A, B, C and two
                // NULLs, which is what makes D a letter that does not fit.
                for (int a = 0; a < 5; ++a) {
                    if (QLatin1String(r.qtype) == QLatin1String("tf"))
                        v << (a == 0 ? QVariant("True") : a == 1 ? QVariant("False") : QVariant());
                    else
                        v << (a < r.answers ? QVariant(QStringLiteral("answer %1").arg(a))
                                            : QVariant());
                }
                // These five values must stay in the order of the last five columns of the INSERT,
                // since they are bound by position: 2 + 5 + 5 makes the 12 placeholders.
                v << r.correct << r.qtype
                  << (r.reqComp ? QVariant(QString::fromLatin1(r.reqComp)) : QVariant()) << r.r1
                  << r.r2;
                db.exec("INSERT INTO Question (DBQ, Question, A, B, C, D, E, Correct, QType, "
                        "ReqComp, R1, R2) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                        v);
                // Question 11 is stored in the bank but gets no QTest row, so the test holds ten
                // of the bank's eleven questions.
                if (r.dbq <= 10)
                    db.exec("INSERT INTO QTest (DBQ, TestName) VALUES (?, 'Unit 1')", {r.dbq});
            }
            db.exec("INSERT INTO Test (Testname) VALUES ('Unit 1')");
            // Matches the highest DBQ inserted above; keep the two in step when adding rows.
            db.exec("UPDATE FileCtrl SET Lastdbq = 11");
        });
        Database results = openResults(state.paths);
        // "js" is the student whose letters come from paper and "sc" the one who answers on
        // screen, so the two takings can be compared by ID in one results database.
        test::TestingData::student(results, "js", "Smith", "Jonathan");
        test::TestingData::student(results, "sc", "Screen", "Sam");
    }

    // Opens the results anew on each call, so a check reads what was stored and not the state of
    // an earlier connection.
    Database results() const { return openResults(state.paths); }

    // The question numbers of each set as the print run printed them.
    QList<qint64> printedOrder(int set) {
        // Prints through the real print run onto fake surfaces and reads the order from the drawn
        // text. That keeps the expected order independent of PaperSet, which has to arrive at the
        // same one.
        QuestionSet questions(bank);
        questions.setSource(QStringLiteral("Unit 1"), QString());
        questions.refresh();
        QuestionSetPrintHost host(questions, QLatin1String(kSortOptions[2].description));
        PrintRequest request;
        // Asks for sets 1 up to the wanted one; each set has its own surface, so set 3 is found at
        // index 2.
        request.sets = set;
        request.font = {QStringLiteral("Liberation Sans"), 11};
        FakePrintDocuments docs;
        // A message from the print run marks the test as failed, but QFAIL returns only from this
        // lambda, so printedOrder itself carries on.
        PrintRun run(host, request, [](const QString& m) { QFAIL(qPrintable(m)); });
        run.printSets(docs);
        const QString text =
            docs.surfaces.at(static_cast<size_t>(set - 1))->texts().join(QString());
        // The first group is the printed number and the second the DBQ from the question text. "1.
        // Question 2?" therefore adds 2 to the order.
        static const QRegularExpression numbered(QStringLiteral("(\\d+)\\.\\s+Question (\\d+)\\?"));
        QList<qint64> order;
        for (auto it = numbered.globalMatch(text); it.hasNext();)
            order << it.next().captured(2).toLongLong();
        return order;
    }

    // IsRight and QNbr of each DBQ of a taking.
    QMap<qint64, QString> rows(const QString& id) {
        // Joins the two columns as "IsRight/QNbr" so that whole takings compare in one QCOMPARE.
        // An IsRight of NULL leaves the part before the slash empty. The map keeps one entry for
        // each DBQ, so its size counts distinct questions.
        const Database db = results();
        QSqlQuery q =
            db.exec("SELECT DBQ, IsRight, QNbr FROM response WHERE ID = ? ORDER BY DBQ", {id});
        QMap<qint64, QString> out;
        while (q.next())
            out.insert(q.value(0).toLongLong(),
                       q.value(1).toString() + QLatin1Char('/') + q.value(2).toString());
        return out;
    }
};

// What the student wrote for each question, by DBQ.
const QMap<qint64, QChar> kWritten{{1, u'B'}, {2, u'A'}, {3, u'T'}, {4, u'-'}, {5, u'D'},
                                   {6, u'T'}, {7, u'-'}, {8, u'-'}, {9, u'C'}, {10, u'T'}};

} // namespace

class TestPaperAnswers : public QObject {
    Q_OBJECT
private slots:
    // Each set's letters, typed in the printed order, give the rows and the
    // score that the same answers give on screen.
    void lettersGradeAsOnScreen_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<QList<qint64>>("order"); // worked out from R1 and R2
        QTest::newRow("set 1, as the test opens")
            << 1 << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("set 2, by R1") << 2 << QList<qint64>{2, 6, 4, 8, 1, 10, 7, 3, 9, 5};
        QTest::newRow("set 3, by R2") << 3 << QList<qint64>{5, 1, 7, 3, 9, 6, 4, 10, 2, 8};
    }
    void lettersGradeAsOnScreen() {
        QFETCH(int, set);
        QFETCH(QList<qint64>, order);
        Printed f;
        // The table's order is first confirmed against the printed pages, so the letters below are
        // typed in the order a student would see.
        QCOMPARE(f.printedOrder(set), order);

        // The name is given in small letters on purpose: the set must find the test and report the
        // name as it is stored.
        const PaperSet paper(f.bank, QStringLiteral("unit 1"), set);
        QCOMPARE(paper.testName(), QStringLiteral("Unit 1"));
        QList<qint64> paperOrder;
        QString letters;
        // Looks up each answer by DBQ while walking the set's own order. The same ten answers thus
        // give a different row of letters for each set: set 2 starts "A T - -", for questions 2,
        // 6, 4 and 8.
        for (const results::PaperQuestion& q : paper.questions()) {
            paperOrder << q.question.dbq;
            letters += kWritten.value(q.question.dbq) + QStringLiteral(" ");
        }
        QCOMPARE(paperOrder, order);
        const results::PaperResult r = paper.record(f.state.paths, "js", letters);

        // The same answers on screen, question by question.
        ProgramState screen = f.state;
        screen.currentFile = f.bank;
        screen.testType = QStringLiteral("e");
        testing::Taking taking(screen, QStringLiteral("Unit 1"), "sc");
        // Positions on screen count from 1. Answers are again looked up by DBQ, so the order in
        // which the screen shows the questions does not matter.
        for (int i = 1; i <= taking.setSize(); ++i) {
            const qint64 dbq = taking.show(i).question.dbq;
            const QChar c = kWritten.value(dbq);
            // On screen a true/false answer is given as its stored letter, so T becomes A and F
            // becomes B. A dash gives no answer at all, and the question is only shown.
            if (c == u'T' || c == u'F')
                taking.answerChoice(c == u'T' ? "A" : "B");
            else if (c != u'-')
                taking.answerChoice(QString(c));
        }
        const testing::FinishResult onScreen = taking.finish();

        // This covers QNbr as well as IsRight: whichever set was typed, a paper row must carry the
        // same question number as the screen's row for that DBQ.
        QCOMPARE(f.rows("js"), f.rows("sc"));
        QCOMPARE(f.rows("js").size(), 10);
        // Right: 1 (B), 3 (T), 5 (D), 10 (T); 4 of 10.
        QCOMPARE(r.score.nbrCorrect, 4);
        // Unanswered questions count in the total: 2, 6 and 9 are wrong and 4, 7 and 8 are blank,
        // yet the score is 4 / 10 = 40.
        QCOMPARE(r.score.nbrQuest, 10);
        QCOMPARE(r.score.score, 40.0);
        QCOMPARE(r.score.score, onScreen.score);
        QCOMPARE(r.score.nbrCorrect, onScreen.nbrCorrect);

        const Database db = f.results();
        QSqlQuery h =
            db.exec("SELECT typetest, printset, filename, score FROM test WHERE id = 'js'");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QStringLiteral("Exam"));
        QCOMPARE(h.value(1).toInt(), set);
        QCOMPARE(h.value(2).toString(), f.bank);
        QCOMPARE(h.value(3).toDouble(), 40.0);
        // A taking on screen names no printed set.
        QVERIFY(f.results().scalar("SELECT printset FROM test WHERE id = 'sc'").isNull());
    }

    void lettersAreReadWithOrWithoutBlanks_data() {
        QTest::addColumn<QString>("letters");
        QTest::newRow("one after the other") << "BAT-DT--CT";
        QTest::newRow("blanks between, small letters") << "b a t - d t - - c t";
        QTest::newRow("some blanks, outer blanks") << "  BAT - DT--C T  ";
    }
    void lettersAreReadWithOrWithoutBlanks() {
        QFETCH(QString, letters);
        Printed f;
        const PaperSet paper(f.bank, "Unit 1", 1);
        // The letters come back in stored form: T is read as A and a dash as an empty string. All
        // three spellings must give this same list.
        QCOMPARE(paper.read(letters), (QStringList{"B", "A", "A", "", "D", "A", "", "", "C", "A"}));
    }

    // A letter the question does not offer refuses the whole row, naming the
    // question; nothing is recorded.
    void lettersThatDoNotFitAreRefused_data() {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("question");
        // Counts from 0, unlike the question number: the C in "BAT-DTC-CT" belongs to question 7
        // and stands at position 6. When the number of answers is wrong, no question is to blame,
        // so the question is 0 and the position is the number of answers read.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("message");
        QTest::newRow("D for three answers")
            << "B D T - D T - - C T" << 2 << 2
            << "Question 2 offers A to C: \"D\" is not one of its answers";
        QTest::newRow("C for two answers") << "BAT-DTC-CT" << 7 << 6 << "Question 7 offers A to B";
        // A is the stored right answer of question 3, but it is still refused because the paper
        // offers only T and F.
        QTest::newRow("A for true/false")
            << "BAA-DT--CT" << 3 << 2 << "Question 3 is true/false: write T or F for it";
        QTest::newRow("a letter for a short answer")
            << "BATBDT--CT" << 4 << 3 << "Question 4 is answered in words: write - for it";
        QTest::newRow("a letter for an essay")
            << "BAT-DT-ACT" << 8 << 7 << "Question 8 is answered in words";
        QTest::newRow("no answer letter") << "?AT-DT--CT" << 1 << 0 << "Question 1 offers A to E";
        QTest::newRow("one answer missing")
            << "BAT-DT--C" << 0 << 9 << "The row holds 9 answers, but set 1 has 10 questions";
        QTest::newRow("one answer too many")
            << "BAT-DT--CT T" << 0 << 11 << "The row holds 11 answers, but set 1 has 10 questions";
    }
    void lettersThatDoNotFitAreRefused() {
        QFETCH(QString, letters);
        QFETCH(int, question);
        QFETCH(int, position);
        QFETCH(QString, message);
        Printed f;
        const PaperSet paper(f.bank, "Unit 1", 1);
        try {
            paper.record(f.state.paths, "js", letters);
            QFAIL("the row was recorded");
        } catch (const PaperRefused& e) {
            // Only the start of the message is compared, so the table may leave out its ending.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            QCOMPARE(e.question(), question);
            QCOMPARE(e.position(), position);
        }
        // Both tables must be empty, so a refusal late in the row, such as the one at question 8,
        // may not leave the earlier answers or the taking behind.
        QCOMPARE(f.results().scalar("SELECT count(*) FROM test").toInt(), 0);
        QCOMPARE(f.results().scalar("SELECT count(*) FROM response").toInt(), 0);
    }

    // Set 1 printed with a number of questions gives that many; the print
    // window's own refusals and an unknown student leave nothing behind.
    void countsAndRefusals() {
        Printed f;
        const PaperSet firstFour(f.bank, "Unit 1", 1, "4");
        QCOMPARE(firstFour.count(), 4);
        // The student is stored as "js"; the ID typed in capitals must still find the record.
        const results::PaperResult r = firstFour.record(f.state.paths, "JS", "B C T -");
        QCOMPARE(r.score.nbrQuest, 4);
        QCOMPARE(r.score.nbrCorrect, 3); // 1, 2 and 3; 4 is left for hand grading
        QCOMPARE(r.score.score, 75.0);
        QVERIFY(
            f.results().scalar("SELECT IsRight FROM response WHERE DBQ = 4").toString().isEmpty());
        // A count of "0" stands for the whole test, not for an empty set.
        QCOMPARE(PaperSet(f.bank, "Unit 1", 1, "0").count(), 10);

        // Returns the message of the DbError thrown, or an empty string when nothing is thrown,
        // which then fails the comparison with the expected text. An exception of another type is
        // not caught here.
        const auto refusal = [&](const std::function<void()>& make) {
            try {
                make();
            } catch (const DbError& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(refusal([&] { PaperSet(f.bank, "Unit 1", 2, "4"); }),
                 QString::fromLatin1(printrun::kSetsNeedFullTest));
        QCOMPARE(refusal([&] { PaperSet(f.bank, "Unit 1", 4); }),
                 QString::fromLatin1(results::papertexts::kNoSet));
        QCOMPARE(refusal([&] { PaperSet(f.bank, "Unit 9", 1); }),
                 QStringLiteral("There is no test \"Unit 9\" in %1.").arg(f.bank));
        QVERIFY(refusal([&] {
                    PaperSet(f.bank, "Unit 1", 1, "ten");
                }).startsWith(QStringLiteral("Type mismatch")));
        const PaperSet all(f.bank, "Unit 1", 1);
        // The set and its letters are valid here, so the unknown student is the only reason left
        // to refuse. That check belongs to record, not to building the set.
        QCOMPARE(refusal([&] { all.record(f.state.paths, "zz", "BAT-DT--CT"); }),
                 QString::fromLatin1(testing::kStudentNotFound) + "zz");
        // The one taking left is the four-question one recorded at the top; none of the refusals
        // added another.
        QCOMPARE(f.results().scalar("SELECT count(*) FROM test").toInt(), 1);
    }

    // The key of each set: its numbers in the set's order with the letter
    // written for each; the questions answered in words show "-" and what
    // they accept.
    void answerKeyFollowsItsSet() {
        Printed f;
        QuestionSet questions(f.bank);
        questions.setSource(QStringLiteral("Unit 1"), QString());
        questions.refresh();
        QuestionSetPrintHost host(questions, QLatin1String(kSortOptions[2].description));
        PrintRequest request;
        request.sets = 3;
        request.options.answerKey = true;
        request.heading.title = QStringLiteral("Unit 1");
        request.font = {QStringLiteral("Liberation Sans"), 11};
        FakePrintDocuments docs;
        PrintRun run(host, request, [](const QString& m) { QFAIL(qPrintable(m)); });
        run.printSets(docs);
        // The lines follow the printed numbers, not the DBQs. In set 2, number 1 is question 2
        // with the answer C, and number 2 is question 6, stored as B and shown as F.
        const QStringList keys[] = {{"1.  B", "2.  C", "3.  T", "4.  -   [Paris]", "5.  D", "6.  F",
                                     "7.  A", "8.  -   Name two stages", "9.  E", "10.  T"},
                                    {"1.  C", "2.  F", "3.  -   [Paris]", "4.  -   Name two stages",
                                     "5.  B", "6.  T", "7.  A", "8.  T", "9.  E", "10.  D"}};
        for (int s = 0; s < 2; ++s) {
            const FakePageSurface& page = *docs.surfaces.at(static_cast<size_t>(s));
            const int last = page.pagesPerDocument.value(0);
            // At least one page of questions must come before the key, otherwise the check of the
            // earlier pages below would have nothing to look at.
            QVERIFY(last >= 2);
            // The key is a page of its own at the end, headed with its set.
            const QStringList texts = page.texts(1, last);
            QVERIFY2(texts.contains(QStringLiteral("Unit 1 - Set %1").arg(s + 1)),
                     qPrintable(texts.join('|')));
            // Blanks are taken out of both the page text and the expected lines, so the check does
            // not depend on how the spacing is drawn.
            const QString joined = texts.join(QString()).remove(' ');
            QVERIFY(texts.contains(QLatin1String(answerkey::kHeading)));
            // Each search starts where the previous line was found, so the lines must appear in
            // the order of the key and not merely somewhere on the page.
            qsizetype at = 0;
            for (const QString& line : keys[s]) {
                const qsizetype found = joined.indexOf(QString(line).remove(' '), at);
                QVERIFY2(found >= 0, qPrintable(line + " in " + joined));
                at = found;
            }
            QVERIFY(!page.texts(1, last - 1)
                         .join(QString())
                         .contains(QLatin1String(answerkey::kHeading)));
        }
    }

    // Results made before the set was kept get its column on their first
    // open for writing, their rows as they were.
    void olderResultsGainTheSetColumn() {
        Printed f;
        {
            // Builds an older file by taking the column away from a new one. The block closes this
            // connection before the file is opened again.
            Database db = f.results();
            db.exec("INSERT INTO test (id, testname, testseq) VALUES ('js', 'Old', 1)");
            db.exec("ALTER TABLE test DROP COLUMN printset");
            QVERIFY(!db.columns("test").contains("printset", Qt::CaseInsensitive));
        }
        {
            // Opening for reading must work without the column and must not add it.
            const Database reading = openResults(f.state.paths, true);
            QVERIFY(!reading.columns("test").contains("printset", Qt::CaseInsensitive));
        }
        Database db = f.results();
        QVERIFY(db.columns("test").contains("printset", Qt::CaseInsensitive));
        QCOMPARE(db.scalar("SELECT testname FROM test").toString(), QStringLiteral("Old"));
        QVERIFY(db.scalar("SELECT printset FROM test").isNull());
        // Ten dashes fit any set of this test, since every kind of question may be left blank. The
        // upgraded table must then take a new set number beside the old row.
        PaperSet(f.bank, "Unit 1", 2).record(f.state.paths, "js", "----------");
        QCOMPARE(db.scalar("SELECT printset FROM test WHERE testname = 'Unit 1'").toInt(), 2);
    }

    // The set travels with its taking to a results server and back; results
    // files made before it move as they are, without a set.
    void setsMoveToAServerAndBack() {
        Printed f;
        QTemporaryDir dir;
        // Makes a separate data folder with empty results and options files and one student, so
        // that the recorded and the older results do not mix.
        const auto filesIn = [&](const QString& name) {
            const AppPaths paths{dir.filePath(name), {}, {}};
            QDir().mkpath(paths.dataDir);
            createDatabaseFile(paths.resultsDb(), SchemaKind::Results);
            createDatabaseFile(paths.fileOptionsDb(), SchemaKind::FileOptions);
            Database results = Database::open(paths.resultsDb(), DbKind::Shared);
            test::TestingData::student(results, "js");
            return paths;
        };
        const AppPaths recorded = filesIn("recorded");
        // Typed in the order of set 3, which is 5, 1, 7, 3, 9, 6, 4, 10, 2, 8; the dashes fall on
        // the short answers 4 and 8.
        PaperSet(f.bank, "Unit 1", 3).record(recorded, "js", "D B A T C F - T A -");
        const AppPaths older = filesIn("older");
        // Uses Database::open and not openResults, because openResults for writing is what puts
        // the missing column back.
        Database::open(older.resultsDb(), DbKind::Shared)
            .exec("ALTER TABLE test DROP COLUMN printset");
        Database::open(older.resultsDb(), DbKind::Shared)
            .exec("INSERT INTO test (id, testname, testseq) VALUES ('js', 'Old', 1)");

        // Each call imports into a server database of its own, so the single-value queries below
        // see one taking only. The source files are opened for reading, so the import has to cope
        // with a missing column without changing them.
        const auto moved = [](const AppPaths& files) {
            Database server = Database::openServer(test::freshServerDatabase());
            const Database results = Database::open(files.resultsDb(), DbKind::Shared, true);
            const Database options = Database::open(files.fileOptionsDb(), DbKind::Shared, true);
            results::importIntoServer(server, results, options);
            return server;
        };
        Database server = moved(recorded);
        QCOMPARE(server.scalar("SELECT printset FROM test").toInt(), 3);
        const AppPaths back{dir.filePath("back"), {}, {}};
        // Only the folder is made here; the export is given the paths of files that do not exist
        // yet.
        QDir().mkpath(back.dataDir);
        results::exportFromServer(server, back.resultsDb(), back.fileOptionsDb());
        const Database returned = Database::open(back.resultsDb(), DbKind::Shared, true);
        QCOMPARE(returned.scalar("SELECT printset FROM test").toInt(), 3);
        // Compares the check values of the returned file with the server's, which covers more than
        // the set number alone.
        QCOMPARE(results::resultsChecks(returned), results::resultsChecks(server));

        const Database fromOlder = moved(older);
        QCOMPARE(fromOlder.scalar("SELECT testname FROM test").toString(), QStringLiteral("Old"));
        QVERIFY(fromOlder.scalar("SELECT printset FROM test").isNull());
    }
};

TOBRIN_GUI_TEST_MAIN_ON_EACH_ENGINE(TestPaperAnswers)
#include "tst_paperanswers.moc"
