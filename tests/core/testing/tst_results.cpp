// The results and file-options operations of the testing module on real
// databases: the files, and a server.
#include "data/Database.h"
#include "data/ResultsDatabase.h"
#include "support/AppFixture.h"
#include "support/Stations.h"
#include "support/TestingData.h"
#include "testing/FileOptions.h"
#include "testing/ResultsStore.h"

#include <QtTest>

using namespace tobrin;
using namespace tobrin::testing;

namespace {

// Works through the life of a taking on a real database: it is opened and gets a number, its
// responses are added and rewritten, and closing it fills in the result. The taking number
// together with student and test name forms the key that the later calls use to find their rows,
// so opening comes first. Names are matched without regard to letter case throughout. Changing a
// row that does not exist throws a DbError. File options follow the same pattern in a database of
// their own, with find, add and save, where a save needs the row to be there.
TakingStart startOf(const QString& id, const QString& test) {
    return TakingStart{id, test, QStringLiteral("Practice"), QStringLiteral("Smith, Jonath Q"),
                       QDateTime(QDate(2026, 3, 14), QTime(9, 5))};
}

} // namespace

class TestResults : public QObject {
    Q_OBJECT

private slots:
    void studentsAreFoundWithoutRegardToCase() {
        test::AppFixture f;
        ResultsStore store(f.state.paths);
        test::TestingData::student(store.database(), "JSmith", "Smith", "Jonathan", "Q");
        // Two ids that differ in letter case alone can both be stored, so a search can match two
        // rows. It returns one of them instead of failing.
        test::TestingData::student(store.database(), "jsmith", "Other", "Second");
        const std::optional<Student> s = store.findStudent(QStringLiteral("JSMITH"));
        QVERIFY(s);
        QCOMPARE(s->id, QStringLiteral("JSmith")); // the first of two rows
        QCOMPARE(s->lastname.toString(), QStringLiteral("Smith"));
        // Letter case is ignored but a trailing blank is not: an id has to be trimmed before the
        // search.
        QVERIFY(!store.findStudent(QStringLiteral("JSmith ")));
        QVERIFY(!store.findStudent(QStringLiteral("nobody")));
    }

    void takingNumbers() {
        test::AppFixture f;
        ResultsStore store(f.state.paths);
        const QString unit = QStringLiteral("Unit 1");
        // Asking for the next number does not reserve it. The opening that follows gets the same
        // 1.
        QCOMPARE(store.nextTakingNumber("js", unit), 1);
        QCOMPARE(store.openTaking(startOf("js", unit)), 1);
        QCOMPARE(store.openTaking(startOf("JS", "unit 1")), 2); // letter case ignored
        QCOMPARE(store.openTaking(startOf("js", unit)), 3);
        // Three takings are open, one of them under another spelling, and they share one count:
        // the next is 4.
        QCOMPARE(store.nextTakingNumber("js", unit), 4);
        // Counted per test name and per student.
        QCOMPARE(store.openTaking(startOf("js", "Unit 2")), 1);
        // Both are 1 although "js" already has three takings of Unit 1: a change of either the
        // test or the student starts a count of its own.
        QCOMPARE(store.openTaking(startOf("other", unit)), 1);
        // After taking 3 is deleted, the next taking is 3 again.
        store.database().exec("DELETE FROM test WHERE id = 'js' AND testname = ? AND testseq = 3",
                              {unit});
        QCOMPARE(store.openTaking(startOf("js", unit)), 3);

        // The history row holds the start values only.
        QSqlQuery q = store.database().exec(
            "SELECT id, typetest, stuname, datetime, nbrquest, score, filename FROM test "
            "WHERE testname = 'Unit 2'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("js"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Practice"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Smith, Jonath Q"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("2026-03-14T09:05:00"));
        // Number of questions, score and file name stay null until the taking is closed, so a null
        // score marks a taking without a result.
        QVERIFY(q.value(4).isNull() && q.value(5).isNull() && q.value(6).isNull());
    }

    // The next number follows the highest taking left, not the number of
    // takings: after a deleted taking below the highest, counting would give
    // the highest number a second time and mix the two takings' responses.
    void takingNumberFollowsTheHighestLeft_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("next");
        QTest::newRow("first deleted") << 1 << 4;
        // Takings 1 and 3 are left. Counting them would give 2 + 1 = 3, which is taken, while the
        // highest plus one gives 4.
        QTest::newRow("middle deleted") << 2 << 4;
        // Here takings 1 and 2 are left, so 3 is free again and is given out a second time.
        QTest::newRow("highest deleted") << 3 << 3;
    }

    void takingNumberFollowsTheHighestLeft() {
        QFETCH(int, deleted);
        QFETCH(int, next);
        test::AppFixture f;
        ResultsStore store(f.state.paths);
        const QString unit = QStringLiteral("Unit 1");
        for (int seq = 1; seq <= 3; ++seq)
            QCOMPARE(store.openTaking(startOf("js", unit)), seq);
        store.database().exec("DELETE FROM test WHERE id = 'js' AND testname = ? AND testseq = ?",
                              {unit, deleted});

        QCOMPARE(store.nextTakingNumber("js", unit), next);
        QCOMPARE(store.openTaking(startOf("js", unit)), next);
        // Looks at the table itself: the number just given must belong to a single row, not to an
        // old taking and the new one together.
        QCOMPARE(
            store.database().scalar("SELECT count(*) FROM test WHERE testseq = ?", {next}).toInt(),
            1);
    }

    void concurrentOpeningsGetDifferentNumbers() {
        test::AppFixture f;
        const AppPaths& paths = f.state.paths;
        constexpr int kThreads = 4;
        constexpr int kEach = 15;
        // One list for each thread, so the threads share no container and need no lock. The lists
        // are read after runStations has returned.
        QList<int> numbers[kThreads];
        const QStringList failures =
            test::runStations(paths, kThreads, [&](ResultsStore& store, int t) {
                // All threads open takings of the same student and test, so they compete for the
                // same next number.
                for (int i = 0; i < kEach; ++i)
                    numbers[t] << store.openTaking(startOf("js", "Unit 1"));
            });
        QSet<int> all;
        for (int t = 0; t < kThreads; ++t) {
            // An error inside a thread arrives as text. It is checked first, because a station
            // that failed would otherwise show up just as a wrong count below.
            QCOMPARE(failures[t], QString());
            for (int n : numbers[t])
                all.insert(n);
        }
        // The set drops duplicates, so a size of 4 * 15 = 60 means that no number was given twice.
        QCOMPARE(all.size(), kThreads * kEach);
        // 60 different numbers with 60 as the highest leave no gaps: they are 1 to 60.
        QCOMPARE(*std::max_element(all.begin(), all.end()), kThreads * kEach);
    }

    void responsesAreFoundAddedAndRewritten() {
        test::AppFixture f;
        ResultsStore store(f.state.paths);
        // A taking that mixes questions of several tests. Question 7 can then occur twice in it,
        // once from each test of origin.
        const TakingKey key{"js", "Random From Each Test", 2};
        const QDateTime shown(QDate(2026, 3, 14), QTime(9, 6));
        QVERIFY(!store.findResponse(key, 7));
        const ResponseRow a = store.addResponse(key, 7, 3, "B", QStringLiteral("Unit 1"), shown);
        const ResponseRow b = store.addResponse(key, 7, 3, "B", QStringLiteral("Unit 2"), shown);
        QVERIFY(a.rowid != b.rowid);
        // The origin test tells the two rows of one question apart.
        QCOMPARE(store.findResponse(key, 7, QStringLiteral("unit 2"))->rowid, b.rowid);
        // The taking's name is matched without regard to letter case here, as the name of the
        // origin test is above.
        QCOMPARE(
            store.findResponse({"JS", "random from each test", 2}, 7, QStringLiteral("Unit 1"))
                ->rowid,
            a.rowid);
        // Same student and test but another taking number: the responses of one taking are not
        // seen from another.
        QVERIFY(!store.findResponse({"js", "Random From Each Test", 1}, 7));

        // A fresh row has no answer yet.
        std::optional<ResponseRow> r = store.findResponse(key, 7, QStringLiteral("Unit 1"));
        QCOMPARE(r->correct, QStringLiteral("B"));
        QCOMPARE(r->qnbr, 3);
        // No answer yet reads as an empty response and an empty mark, while the typed answer is
        // null.
        QVERIFY(r->response.isEmpty() && r->isRight.isEmpty() && r->answer.isNull());
        QCOMPARE(r->dateTime, QStringLiteral("2026-03-14T09:06:00"));

        // A choice: the letter is the response, there is no typed text, and both a new time and a
        // mark come with it.
        RecordedAnswer choice{"B", std::nullopt, QDateTime(QDate(2026, 3, 14), QTime(9, 7)),
                              "Unit 1", QStringLiteral("Y")};
        // The row is addressed by its rowid, so the caller has to keep the one it got from adding
        // or finding the response.
        store.recordAnswer(a.rowid, choice);
        // A typed answer: the response is "T" and the text goes into a field of its own. The
        // missing time and mark mean "leave what is stored", not "clear it".
        RecordedAnswer typed{"T", QStringLiteral("Paris"), std::nullopt, "Unit 2", std::nullopt};
        store.recordAnswer(b.rowid, typed);
        r = store.findResponse(key, 7, QStringLiteral("Unit 1"));
        QCOMPARE(r->response, QStringLiteral("B"));
        QCOMPARE(r->isRight, QStringLiteral("Y"));
        QCOMPARE(r->dateTime, QStringLiteral("2026-03-14T09:07:00"));
        r = store.findResponse(key, 7, QStringLiteral("Unit 2"));
        QCOMPARE(r->response, QStringLiteral("T"));
        QCOMPARE(r->answer.toString(), QStringLiteral("Paris"));
        QVERIFY(r->isRight.isEmpty()); // an ungraded answer leaves IsRight alone
        QCOMPARE(r->dateTime, QStringLiteral("2026-03-14T09:06:00")); // typed: time kept

        // Two responses exist, but the typed one has no mark and does not count as right.
        QCOMPARE(store.countRight(key), 1);
        QCOMPARE(store.countRight({"JS", "RANDOM FROM EACH TEST", 2}), 1);
        QCOMPARE(store.countRight({"js", "Random From Each Test", 3}), 0);

        // Rewriting a row that is gone is a failure, not a silent no-op.
        store.database().exec("DELETE FROM response");
        QVERIFY_THROWS_EXCEPTION(DbError, store.recordAnswer(a.rowid, choice));
    }

    void closingATakingCompletesItsRow() {
        test::AppFixture f;
        ResultsStore store(f.state.paths);
        const int seq = store.openTaking(startOf("js", "Unit 1"));
        TakingResult result{4, 3, 75.0, QDateTime(QDate(2026, 3, 14), QTime(10, 0)),
                            QStringLiteral("/srv/biology.tbd")};
        // The result arrives ready-made, score included. The key is spelled differently from the
        // opening and must still reach the same row.
        store.closeTaking({"JS", "unit 1", seq}, result);
        QSqlQuery q = store.database().exec(
            "SELECT nbrquest, nbrcorrect, score, datetime, filename FROM test");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        QCOMPARE(q.value(1).toInt(), 3);
        QCOMPARE(q.value(2).toDouble(), 75.0);
        // The closing time replaces the 09:05 that the opening stored in the same column, so the
        // start time is no longer there afterwards.
        QCOMPARE(q.value(3).toString(), QStringLiteral("2026-03-14T10:00:00"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("/srv/biology.tbd"));
        // No taking has the number after this one. Closing it must fail, as otherwise a result
        // could be lost without notice.
        QVERIFY_THROWS_EXCEPTION(DbError, store.closeTaking({"js", "Unit 1", seq + 1}, result));
    }

    void fileOptionsAreFoundAddedAndSaved() {
        test::AppFixture f;
        Database fopt = openFileOptions(f.state.paths);
        const QString path = QStringLiteral("/srv/tests/Biology.tbd");
        QVERIFY(!findFileOptions(fopt, path));
        addFileOptions(fopt, path);
        // Found by the path in lower case, but the row gives back the path as it was added.
        std::optional<FileOptsRow> r = findFileOptions(fopt, path.toLower());
        QVERIFY(r);
        QCOMPARE(r->fName, path);
        QVERIFY(!r->sSeconds && !r->nAttempts && !r->sHints && !r->sScore);
        QVERIFY(r->ranOpt.isNull() && r->selNbr.isNull());
        // A row with only FName loads as "everything off".
        ProgramState loaded;
        // The empty RanOpt becomes "n" on loading, so the program state holds a definite mode even
        // if the options were never saved.
        loadTestingOptions(r, loaded);
        QCOMPARE(loaded.randomMode, QStringLiteral("n"));

        // The row that was read is changed and saved as a whole. Fields left alone, like sHints
        // and ranEachName, must come back as they were.
        r->sSeconds = true;
        r->nbrSec = 10;
        r->sScore = true;
        r->ranOpt = QStringLiteral("f");
        r->selNbr = 20;
        r->ranFileName = QStringLiteral("Final");
        saveFileOptions(fopt, *r);
        const std::optional<FileOptsRow> back = findFileOptions(fopt, path);
        QVERIFY(back->sSeconds && back->sScore && !back->sHints);
        QCOMPARE(back->nbrSec.toInt(), 10);
        QCOMPARE(back->ranOpt.toString(), QStringLiteral("f"));
        QCOMPARE(back->selNbr.toInt(), 20);
        QCOMPARE(back->ranFileName.toString(), QStringLiteral("Final"));
        QVERIFY(back->ranEachName.isNull());
        // Stored yes is -1.
        QCOMPARE(fopt.scalar("SELECT SSeconds FROM FileOpts").toInt(), -1);

        // Another path has no row; saving options of a file without a row fails.
        QVERIFY(!findFileOptions(fopt, QStringLiteral("/media/usb/Biology.tbd")));
        // A full set of options under another path. The save goes by fName and does not add a row,
        // so addFileOptions has to come first for a new file.
        FileOptsRow missing = *r;
        missing.fName = QStringLiteral("/media/usb/Biology.tbd");
        QVERIFY_THROWS_EXCEPTION(DbError, saveFileOptions(fopt, missing));
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestResults)
#include "tst_results.moc"
