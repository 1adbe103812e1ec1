// The history and responses views, deleting a taking, hand grading and the
// tables of the two reports, on real results databases.
#include "data/ResultsDatabase.h"
#include "data/Schema.h"
#include "results/HandGrading.h"
#include "results/HistoryView.h"
#include "results/ViewReports.h"
#include "support/AppFixture.h"
#include "support/TakingData.h"
#include "support/TestingData.h"

#include <QFile>

#include <QtTest>
#include <functional>

using namespace tobrin;
using namespace tobrin::results;
using test::TakingData;

namespace {

using Mode = ViewSelection::Mode;

// Every call opens a separate connection on the same fixture, which lets a test play a second
// station. The qualified name reaches the program's own function; the bare name would find this
// helper first.
Database openResults(const test::AppFixture& f) {
    return tobrin::openResults(f.state.paths);
}

// The value of one column of every row of a loaded model.
QStringList columnOf(ResultsGridModel& model, int column) {
    // A Qt model may report just the rows fetched so far, so everything is fetched before
    // rowCount() is trusted as the loop's limit.
    while (model.canFetchMore())
        model.fetchMore();
    // Cells come through stored() and not data(), so expectations are written against raw values:
    // a time used of 872 s reads "872" here, not "0:14:32". A cell without a value becomes an
    // empty string.
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.stored(r, column).toString();
    return out;
}

// `table` against a table string; `cells`, when given, replaces the cell of
// each row in `column` (values the table string cannot hold).
void expectTable(const ReportDocument::Table& table, const char* text, const QStringList& cells,
                 int column = 0) {
    // In the table string ";" ends a line and "|" separates cells. The first line gives the column
    // widths, with ">" for right alignment, the second the header, and the rest are rows.
    ReportDocument::Table expected = ReportDocument::parseTable(QLatin1String(text));
    // Replacing cells after parsing is what allows a path such as "/banks/a;b|c.tbd", whose own
    // ";" and "|" would otherwise split it. There must be no more cells than parsed rows, as the
    // row is indexed unchecked.
    for (int r = 0; r < cells.size(); ++r)
        expected.rows[r][column] = cells[r];
    // The sizes are compared first because the loop indexes both lists by the same number. A
    // failed QCOMPARE returns from this helper alone: the test is marked as failed, but its caller
    // carries on with the next statement.
    QCOMPARE(table.columns.size(), expected.columns.size());
    for (int c = 0; c < table.columns.size(); ++c) {
        QCOMPARE(table.columns[c].width, expected.columns[c].width);
        QCOMPARE(table.columns[c].rightAligned, expected.columns[c].rightAligned);
    }
    QCOMPARE(table.header, expected.header);
    QCOMPARE(table.rows, expected.rows);
}

// Each block of a document as "text|font|size|bold"; a table as "[n rows]".
QStringList outline(const ReportDocument& doc) {
    QStringList out;
    for (const ReportDocument::Block& b : doc.blocks()) {
        // get_if gives null when the block is not a paragraph, and the block is then read as a
        // table; std::get would throw for anything else.
        const auto* p = std::get_if<ReportDocument::Paragraph>(&b.content);
        const QString what = p ? p->text
                               : QStringLiteral("[%1 rows]")
                                     .arg(std::get<ReportDocument::Table>(b.content).rows.size());
        // Text and font name are filled in by one call, so a "%2" inside the text is not mistaken
        // for the font's place. Bold comes out as 1 or 0, giving for instance "[3
        // rows]|Arial|10|0".
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(what, b.font.name)
                   .arg(b.font.size)
                   .arg(b.font.bold);
    }
    return out;
}

// Meant for count(*) queries, which yield a row even when nothing matches, so 0 really means no
// rows.
int countOf(const Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params).toInt();
}

} // namespace

// The test functions share no members: each builds its own AppFixture, so they can run singly or
// in any order. A function named with _data fills the rows for the function of the same name,
// which Qt Test then runs once per row, with a new fixture each time.
class TestHistoryView : public QObject {
    Q_OBJECT

private slots:
    // Numbers and dates are compared as literal text such as "66.67" and "14 Mar 2026", so the
    // default locale is fixed instead of taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void deletingATakingRemovesExactlyItsResponses() {
        test::AppFixture f;
        Database db = openResults(f);
        const QString unit = QStringLiteral("Unit 1");
        // The arguments after the test name are the sequence number, the score and the number of
        // questions. The three other takings each differ from the deleted one in one part of the
        // key: sequence number, test or student. A delete that left out a part of the key would
        // take one of them too.
        TakingData::taking(db, "js", unit, 1, 80, 3);
        TakingData::responses(db, "js", unit, 1, {"Y", "N", "Y"});
        TakingData::taking(db, "js", unit, 2, 70, 3);
        TakingData::responses(db, "js", unit, 2, {"Y", "N"});
        TakingData::taking(db, "js", "Unit 2", 1, 70, 1);
        TakingData::responses(db, "js", "Unit 2", 1, {"Y"});
        TakingData::taking(db, "other", unit, 1, 70, 1);
        TakingData::responses(db, "other", unit, 1, {"N"});

        deleteTaking(db, {QStringLiteral("JS"), QStringLiteral("unit 1"), 1}); // case ignored
        QCOMPARE(countOf(db, "SELECT count(*) FROM test"), 3);
        // The remaining taking of the same student and test is checked by itself, since the total
        // of 3 would also be right if the wrong row had gone.
        QCOMPARE(countOf(db, "SELECT count(*) FROM test WHERE id = 'js' AND testseq = 2"), 1);
        QCOMPARE(countOf(db,
                         "SELECT count(*) FROM response WHERE ID = 'js' AND TestSeq = 1 "
                         "AND TestName = ?",
                         {unit}),
                 0);
        // Seven responses were stored (3 + 2 + 1 + 1) and the deleted taking owned three of them,
        // which leaves 4.
        QCOMPARE(countOf(db, "SELECT count(*) FROM response"), 4);

        // Gone already: refused, and nothing else goes with it.
        QVERIFY_THROWS_EXCEPTION(DbError, deleteTaking(db, {"js", unit, 1}));
        QCOMPARE(countOf(db, "SELECT count(*) FROM response"), 4);
    }

    void selections_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QStringList>("ids"); // column 0 of the rows, in order

        const int history = int(ViewKind::History);
        const int responses = int(ViewKind::Responses);
        // The test name is given in capitals to show that case is ignored. The expected order is
        // the one in which selections() stores the takings: b, then a twice. The taking of "Unit
        // 2" must stay out.
        QTest::newRow("history of a test")
            << history << int(Mode::Test) << QString() << "UNIT 1" << QStringList{"b", "a", "a"};
        QTest::newRow("history of one student") << history << int(Mode::OneStudentOfTest) << "A"
                                                << "Unit 1" << QStringList{"a", "a"};
        QTest::newRow("student window") << history << int(Mode::Stud) << "a"
                                        << "Unit 1" << QStringList{"a", "a"};
        // A student without takings gives an empty grid, not an error.
        QTest::newRow("unknown student") << history << int(Mode::OneStudentOfTest) << "zz"
                                         << "Unit 1" << QStringList{};
        // An empty test name selects nothing; it does not act as a wildcard that lists every test.
        QTest::newRow("empty test box")
            << history << int(Mode::Test) << QString() << QString() << QStringList{};
        // Ordered by test name then time: b answered first.
        QTest::newRow("responses of a test")
            << responses << int(Mode::Test) << QString() << "Unit 1" << QStringList{"b", "a", "a"};
        QTest::newRow("responses of one student") << responses << int(Mode::OneStudentOfTest) << "a"
                                                  << "Unit 1" << QStringList{"a", "a"};
    }

    void selections() {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, student);
        QFETCH(QString, test);
        QFETCH(QStringList, ids);
        test::AppFixture f;
        Database db = openResults(f);
        const QString unit = QStringLiteral("Unit 1");
        TakingData::taking(db, "b", unit, 1, 50, 2);
        TakingData::taking(db, "a", unit, 2, 60, 2);
        TakingData::taking(db, "a", unit, 1, 70, 2);
        TakingData::taking(db, "a", "Unit 2", 1, 70, 2);
        // The responses are stored latest first (10:00, 09:30, 09:00), so b can come out first
        // only if the query sorts by time. The "Unit 2" row is the earliest of all and would head
        // the list if the test name were not filtered.
        db.exec("INSERT INTO response (ID, TestName, DateTime, TestSeq) VALUES "
                "('a', 'Unit 1', '2026-03-14T10:00:00', 2), ('a', 'Unit 1', "
                "'2026-03-14T09:30:00', 1), ('b', 'Unit 1', '2026-03-14T09:00:00', 1), "
                "('a', 'Unit 2', '2026-03-14T08:00:00', 1)");

        // The data table carries the two enums as plain ints, and they are cast back here.
        ResultsGridModel model{ViewKind(kind)};
        model.load(db, viewQuery(ViewKind(kind), {Mode(mode), student, test}));
        QCOMPARE(columnOf(model, 0), ids);
        // Checked for rows that select nothing as well: an empty result must still have the full
        // set of columns.
        QCOMPARE(model.columnCount(), int(gridColumns(ViewKind(kind)).size()));
    }

    void sortByScoreListsEqualScoresBySeq() {
        test::AppFixture f;
        Database db = openResults(f);
        const QString unit = QStringLiteral("Unit 1");
        // Stored in another order than the sequence numbers.
        TakingData::taking(db, "js", unit, 4, 70, 2);
        TakingData::taking(db, "js", unit, 3, 80, 2);
        TakingData::taking(db, "js", unit, 2, 70, 2);
        TakingData::taking(db, "js", unit, 1, 80, 2);
        ResultsGridModel model(ViewKind::History);
        const ViewSelection selection{Mode::Test, {}, unit};
        // The third argument is the grid column to sort by, here 7, the score; column 8 is the
        // sequence number.
        model.load(db, viewQuery(ViewKind::History, selection, 7));
        QCOMPARE(columnOf(model, 7), (QStringList{"70", "70", "80", "80"}));
        // The 70s were stored as 4, 2 and the 80s as 3, 1. Within each score the numbers must
        // rise, giving 2, 4 and then 1, 3; a sort by score alone could leave them in stored order.
        QCOMPARE(columnOf(model, 8), (QStringList{"2", "4", "1", "3"}));
        // A column outside the grid keeps the selection's own order.
        model.load(db, viewQuery(ViewKind::History, selection, 42));
        // Column 42 does not exist, so the rows come back as they were stored: 4, 3, 2, 1.
        QCOMPARE(columnOf(model, 8), (QStringList{"4", "3", "2", "1"}));
    }

    // A grid of many rows holds no read open on its connection: what other
    // stations record afterwards is seen by the next query there (a review,
    // the statistics), and on a shared file no writer is kept waiting.
    void loadedGridLeavesTheConnectionFree() {
        test::AppFixture f;
        Database db = openResults(f);
        const QString unit = QStringLiteral("Unit 1");
        // One write holds all 600 inserts. The number is large so that a model fetching in batches
        // would still have its query open after the first batch.
        db.write([&] {
            for (int seq = 1; seq <= 600; ++seq)
                TakingData::taking(db, "js", unit, seq, 50, 2);
        });
        ResultsGridModel model(ViewKind::History);
        // Sorting by column 8, the sequence number, puts taking 600 in row 599, which the last
        // check relies on.
        model.load(db, viewQuery(ViewKind::History, ViewSelection{Mode::Test, {}, unit}, 8));

        Database station = openResults(f);
        // With a short limit a write blocked by the grid's connection fails after half a second
        // instead of holding up the test run.
        station.setLockWaitLimit(std::chrono::milliseconds(500));
        station.write([&] { TakingData::taking(station, "amy", unit, 1, 90, 2); });
        // Asked through the grid's own connection: 600 + 1. A read still open there could go on
        // showing the older state and answer 600.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM test")).toInt(), 601);
        // The grid keeps what it loaded. All 600 rows are there without a call to fetchMore(), and
        // amy's new taking does not appear until the next load.
        QCOMPARE(model.rowCount(), 600);
        QCOMPARE(model.stored(599, 8).toInt(), 600);
    }

    // No taking is stored here, just responses: the responses view does not depend on a history
    // row.
    void responsesSortByColumnThenSeqAndQuestion() {
        test::AppFixture f;
        Database db = openResults(f);
        const QString unit = QStringLiteral("Unit 1");
        TakingData::responses(db, "js", unit, 2, {"Y", "N"});
        TakingData::responses(db, "js", unit, 1, {"N", "Y"});
        ResultsGridModel model(ViewKind::Responses);
        model.load(db, viewQuery(ViewKind::Responses, {Mode::Test, {}, unit}, 6));
        // Taking 2 answered Y, N and taking 1 answered N, Y. Sorted by column 6, the N rows are
        // question 1 of taking 1 and question 2 of taking 2; the Y rows are question 2 of taking 1
        // and question 1 of taking 2. Columns 7 and 8 below list those pairs, sequence number
        // first.
        QCOMPARE(columnOf(model, 6), (QStringList{"N", "N", "Y", "Y"}));
        QCOMPARE(columnOf(model, 7), (QStringList{"1", "2", "1", "2"}));
        QCOMPARE(columnOf(model, 8), (QStringList{"1", "2", "2", "1"}));
    }

    void gridIsReadOnlyAndShowsDisplayForms() {
        test::AppFixture f;
        Database db = openResults(f);
        TakingData::taking(db, "js", "Unit 1", 1, 66.67, 3);
        ResultsGridModel model(ViewKind::History);
        model.load(db, viewQuery(ViewKind::History, {Mode::Test, {}, "Unit 1"}));
        const QModelIndex date = model.index(0, 3);
        QCOMPARE(model.data(date).toString(), QStringLiteral("03/14/2026 09:05 a"));
        QCOMPARE(model.data(model.index(0, 7)).toString(), QStringLiteral("66.67"));
        QCOMPARE(model.data(model.index(0, 6)).toString(), QString()); // no value
        // Both ways of editing are covered: the flag keeps a view from opening an editor, and
        // setData() refuses a caller that ignores the flag.
        QVERIFY(!(model.flags(date) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(date, QStringLiteral("x")));
        QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Seq"));
        // Numbers are aligned to the right and text to the left. The role returns a combination of
        // flags, so a single bit is tested and not the whole value.
        QVERIFY(model.data(model.index(0, 8), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(model.data(model.index(0, 9), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
        QCOMPARE(model.data(model.index(0, 10)).toString(), QString()); // no time kept

        // The time used, last: 14 min 32 s.
        db.exec("UPDATE test SET timeused = 872");
        // The model has to be loaded again to show the change, as it holds the rows read by the
        // earlier load.
        model.load(db, viewQuery(ViewKind::History, {Mode::Test, {}, "Unit 1"}));
        QCOMPARE(model.headerData(10, Qt::Horizontal).toString(), QStringLiteral("Time Used"));
        QCOMPARE(model.data(model.index(0, 10)).toString(), QStringLiteral("0:14:32"));
        // The display form is made on the way out; the model itself keeps the seconds, 14 * 60 +
        // 32 = 872.
        QCOMPARE(model.stored(0, 10).toInt(), 872);

        // Results whose tables never got the column still show their history.
        db.exec("ALTER TABLE test DROP COLUMN timeused");
        QVERIFY(!keepsTimeUsed(db));
        // The last argument tells the query whether the column exists. Sorting by column 10 at the
        // same time makes this the hardest case, since the missing column must be left out of the
        // ordering as well as the selected values.
        model.load(db,
                   viewQuery(ViewKind::History, {Mode::Test, {}, "Unit 1"}, 10, keepsTimeUsed(db)));
        QCOMPARE(model.data(model.index(0, 7)).toString(), QStringLiteral("66.67"));
        QCOMPARE(model.data(model.index(0, 10)).toString(), QString());
        // The statistics cope with the missing column too and count no taking as timed.
        QCOMPARE(viewStatistics(db, {Mode::Test, {}, "Unit 1"}).timed, 0);
    }

    void statisticsOfTheView() {
        test::AppFixture f;
        Database db = openResults(f);
        TakingData::taking(db, "a", "Unit 1", 1);
        TakingData::taking(db, "b", "Unit 1", 1);
        const TestStatistics unscored = viewStatistics(db, {Mode::Test, {}, "Unit 1"});
        // With no score recorded, nothing lowers the minimum from 100 or raises the maximum from
        // 0, so the message shows them the wrong way round. Both takings are still counted.
        QCOMPARE(statisticsMessage(unscored),
                 QStringLiteral("Number of times the test has been taken: 2\n"
                                "Total of all Scores: 0\nMinimum Score: 100\n"
                                "Maximum Score: 0\nMean Score: 0\n"
                                "Mean Time Used: not recorded\n"));
        TakingData::taking(db, "a", "Unit 1", 2, 90, 1);
        // Of a's takings only the second kept its time: 9 min 59 s.
        db.exec("UPDATE test SET timeused = 599 WHERE id = 'a' AND testseq = 2");
        // This time belongs to another student and must not enter a's mean: with it the result
        // would be (599 + 5) / 2 = 302 s, shown as 0:05:02.
        db.exec("UPDATE test SET timeused = 5 WHERE id = 'b'");
        const TestStatistics one = viewStatistics(db, {Mode::OneStudentOfTest, "a", "Unit 1"});
        QCOMPARE(one.timesTaken, 2);
        // The taking without a score counts as 0 in the mean: (0 + 90) / 2 = 45.
        QCOMPARE(one.mean, 45.0);
        // The mean time divides by the takings that kept a time, here one, and not by the two
        // takings counted for the score.
        QVERIFY(statisticsMessage(one).endsWith(QStringLiteral("Mean Time Used: 0:09:59\n")));
    }

    void handGrading_data() {
        QTest::addColumn<int>("nbrquest");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<int>>("grades"); // per row: 1 right, 0 wrong, -1 neither
        QTest::addColumn<int>("right");
        QTest::addColumn<double>("score");
        QTest::addColumn<QStringList>("after");

        // Two right of three is 66.666..., stored rounded to two decimals. The middle row has no
        // new grade and keeps its "N".
        QTest::newRow("two of three") << 3 << QStringList{"", "N", ""} << QList<int>{1, -1, 1} << 2
                                      << 66.67 << QStringList{"Y", "N", "Y"};
        QTest::newRow("all wrong") << 3 << QStringList{"Y", "", "Y"} << QList<int>{0, 0, 0} << 0
                                   << 0.0 << QStringList{"N", "N", "N"};
        // Nothing is graded, yet the two stored "Y" marks count when the score is recomputed: 2 of
        // 3.
        QTest::newRow("neither keeps empty")
            << 3 << QStringList{"", "Y", "Y"} << QList<int>{-1, -1, -1} << 2 << 66.67
            << QStringList{"", "Y", "Y"};
        // A question never shown has no response row and still counts: the
        // divisor is the taking's number of questions, 2 of 4, not 2 of 3.
        QTest::newRow("one question never shown")
            << 4 << QStringList{"", "N", ""} << QList<int>{1, -1, 1} << 2 << 50.0
            << QStringList{"Y", "N", "Y"};
    }

    void handGrading() {
        QFETCH(int, nbrquest);
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, grades);
        QFETCH(int, right);
        QFETCH(double, score);
        QFETCH(QStringList, after);
        test::AppFixture f;
        Database db = openResults(f);
        // The starting score of 10 differs from every expected result, so an unchanged score can
        // be told from a recomputed one.
        TakingData::taking(db, "js", "Unit 1", 1, 10, nbrquest);
        TakingData::responses(db, "js", "Unit 1", 1, stored);
        TakingData::taking(db, "js", "Unit 1", 2, 10, 3); // another taking: untouched
        TakingData::responses(db, "js", "Unit 1", 2, {"Y", "Y", "Y"});

        // The key is given in another case than the stored one and must still find the taking.
        HandGrading grading(db, {"JS", "unit 1", 1});
        // The count is that of the response rows, so it stays 3 even where the taking had four
        // questions.
        QCOMPARE(grading.count(), 3);
        for (int i = 0; i < 3; ++i) {
            // An empty optional means neither right nor wrong. The second branch names its type
            // because nullopt and a plain bool have no common type in a conditional expression.
            const std::optional<bool> grade =
                grades[i] < 0 ? std::nullopt : std::optional<bool>(grades[i] == 1);
            // setGrade() returns the mark as it now stands, also when no grade was given, and
            // row() must agree with it at once without a reload.
            QCOMPARE(grading.setGrade(i, grade).toString(), after[i]);
            QCOMPARE(grading.row(i).isRight.toString(), after[i]);
        }
        // Each grade written also rewrote the history row; with none written
        // it keeps its old score until the recomputation.
        const bool written = grades != QList<int>{-1, -1, -1};
        QCOMPARE(db.scalar("SELECT score FROM test WHERE testseq = 1").toDouble(),
                 written ? score : 10.0);
        QCOMPARE(grading.recompute(), score);
        // Ordered by sequence number, the first row is the graded taking and the second the one
        // that must be untouched: still no number correct, and the old score of 10.
        QSqlQuery q = db.exec("SELECT nbrquest, nbrcorrect, score FROM test ORDER BY testseq");
        QVERIFY(q.next());
        // Grading leaves the number of questions as it was; it is not replaced by the number of
        // response rows.
        QCOMPARE(q.value(0).toInt(), nbrquest);
        QCOMPARE(q.value(1).toInt(), right);
        QCOMPARE(q.value(2).toDouble(), score);
        QVERIFY(q.next());
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toDouble(), 10.0);
        // An empty grade is stored as no value, not as an empty text.
        QCOMPARE(countOf(db, "SELECT count(*) FROM response WHERE IsRight = ''"), 0);
    }

    // A grade goes in together with its recomputed score or not at all, and
    // the refusal says why in the instructor's terms.
    void gradingRefusesWhatCannotBeScored_data() {
        // A QVariant column can hold "no value" as well as a number, which is how an unfinished
        // taking is told from one with 0 questions.
        QTest::addColumn<QVariant>("nbrquest");
        QTest::addColumn<bool>("historyRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("no questions") << QVariant(0) << true
                                      << "The score cannot be recomputed: the number of questions "
                                         "(Nbr Q) of this taking is 0.";
        QTest::newRow("unfinished taking")
            << QVariant() << true
            << "The score cannot be recomputed: this taking was never finished, so it has no "
               "number of questions (Nbr Q).";
        QTest::newRow("history row deleted")
            << QVariant(3) << false
            << "The score cannot be recomputed: the history row of this taking has been deleted.";
    }

    void gradingRefusesWhatCannotBeScored() {
        QFETCH(QVariant, nbrquest);
        QFETCH(bool, historyRow);
        QFETCH(QString, message);
        test::AppFixture f;
        Database db = openResults(f);
        if (historyRow)
            TakingData::taking(db, "js", "Unit 1", 1, 10, nbrquest);
        TakingData::responses(db, "js", "Unit 1", 1, {"Y"});
        // Opening the taking for grading succeeds in all three cases, even without a history row;
        // the refusal comes with the first attempt to grade or recompute, which is why this stands
        // outside the try.
        HandGrading grading(db, {"js", "Unit 1", 1});
        // Both entry points must refuse with the same message. Grading comes first, as it is the
        // one that could leave a half-finished change behind.
        for (const std::function<void()>& attempt :
             {std::function<void()>([&] { grading.setGrade(0, false); }),
              std::function<void()>([&] { grading.recompute(); })}) {
            try {
                attempt();
                QFAIL("not refused");
            } catch (const DbError& e) {
                QCOMPARE(e.message(), message);
            }
        }
        // The refused grade would have turned this "Y" into "N", so the stored mark shows that the
        // write was undone or not made.
        QCOMPARE(db.scalar("SELECT IsRight FROM response").toString(), QStringLiteral("Y"));
        if (historyRow) {
            QCOMPARE(db.scalar("SELECT score FROM test").toDouble(), 10.0);
            QVERIFY(db.scalar("SELECT nbrcorrect FROM test").isNull());
        }
    }

    void questionLookup() {
        test::AppFixture f;
        const QString path = f.newBank();
        {
            // The inner block closes this connection before lookupQuestion() opens the file by its
            // path.
            Database bank = questionbank::open(path);
            test::TestingData::question(bank, 7, "sa", "", {}, QStringLiteral("[Paris]"));
        }
        const QuestionText q = lookupQuestion(path, 7);
        QCOMPARE(q.question.toString(), QStringLiteral("Question 7"));
        QCOMPARE(q.reqComp.toString(), QStringLiteral("[Paris]"));
        // A question number that is not in the bank is no error: both fields come back null.
        // Trouble with the file itself is reported by the QuestionFileMissing exception instead.
        const QuestionText gone = lookupQuestion(path, 8);
        QVERIFY(gone.question.isNull() && gone.reqComp.isNull());
    }

    void questionFileCannotBeFound_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("number");
        // Three kinds of trouble lead to the same exception and wording, and just the number
        // differs: a path with no file, a file that is no database, and a real database that holds
        // results instead of questions.
        QTest::newRow("moved") << "moved.tbd" << 14;
        QTest::newRow("not a database") << "notes.txt" << 26;
        QTest::newRow("another database") << "tbstudnt.sdb" << 1;
    }

    void questionFileCannotBeFound() {
        QFETCH(QString, file);
        QFETCH(int, number);
        test::AppFixture f;
        QFile notes(f.dirs.file("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // The file is filled, not left empty, so that its content shows it is no database.
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        // A results file, on either engine: the question file is always a file.
        const QString path = f.dirs.file(file);
        // Only this row creates a database at the path. For "moved.tbd" nothing is created, so the
        // path leads nowhere.
        if (file == QLatin1String("tbstudnt.sdb"))
            createDatabaseFile(path, SchemaKind::Results);
        try {
            lookupQuestion(path, 1);
            QFAIL("no failure");
        } catch (const QuestionFileMissing& e) {
            QCOMPARE(e.errorNumber(), number);
            QCOMPARE(e.message(),
                     QStringLiteral("Error #  %1 The File containing the test question cannot be "
                                    "found. %2")
                         .arg(number)
                         .arg(path));
        }
    }

    void reportTables() {
        // The time used shows as on the grid (872 s, 1 h 2 min 5 s), never as seconds.
        const QList<QVariantList> history{
            {"007  ", "Smith, Jo  ", "Unit 1 ", "2026-03-14T09:05:00", "Exam", 3, QVariant(), 66.67,
             2, "/banks/a;b|c.tbd", 872},
            {"12", "12", "2024", QVariant(), "", -5, 0, 100.0, 1, "N/A", QVariant()},
            {"13", "13", "2024", QVariant(), "", 1, 1, 100.0, 1, "N/A", 3725},
        };
        // Trailing blanks are trimmed and "007" keeps its zeros. Numbers that are not negative get
        // a leading space while -5 has none; the numeric test name "2024" gets one too, but the
        // student ID and name "12" do not. A missing count is an empty cell, whereas a count of 0
        // prints as " 0". FILE marks the cell that the list of paths replaces.
        expectTable(historyTable(history),
                    "1200|2200|2400|>2200|1000|>600|>600|>700|>500|2600|>900;"
                    "Student ID|Student Name|Test Name|Date/Time|Test Type|Nbr of Q|Nbr Corr|"
                    "Score|Seq|File Name|Time Used;"
                    "007|Smith, Jo|Unit 1|14 Mar 2026 09:05:00|Exam| 3|| 66.67| 2|FILE|0:14:32;"
                    "12|12| 2024|||-5| 0| 100| 1|N/A|;"
                    "13|13| 2024||| 1| 1| 100| 1|N/A|1:02:05;",
                    {"/banks/a;b|c.tbd", "N/A", "N/A"}, 9);

        const QList<QVariantList> responses{
            {"js", "Unit 1", "2026-03-14T00:00:00", "A", "T", "line one\r\nline two", "Y", 1, 1, 7,
             "N/A"},
        };
        // A time of exactly midnight is dropped and leaves the date alone. The line break inside
        // the short answer turns into two spaces, one for each of its characters, so the answer
        // stays on one line.
        expectTable(responsesTable(responses),
                    "1440|2600|>2200|>720|>720|>1440|>720|>400|>720|>720|2880;"
                    "Student ID|Test Name|Date/Time|Corr|Resp|Short Ans.|Right|Seq|QNbr|DBQ|"
                    "Originating Test;"
                    "js|Unit 1|14 Mar 2026|A|T|line one  line two|Y| 1| 1| 7|N/A;",
                    {});

        // The documents: fonts, paragraphs and the place of each table.
        const ReportDocument h = historyReport(QStringLiteral("Test History: Unit 1"), history, {});
        QCOMPARE(h.orientation(), ReportDocument::Orientation::Landscape);
        QCOMPARE(outline(h),
                 (QStringList{"|Arial|18|0", "Test History: Unit 1|Arial|18|0", "|Arial|18|0",
                              "[3 rows]|Arial|10|0", "|Times New Roman|14|1",
                              "Test Statistics: |Times New Roman|14|1", "|Times New Roman|14|1",
                              // the first of six lines is the header row
                              "[5 rows]|Times New Roman|12|0"}));
        const ReportDocument r = responsesReport(QStringLiteral("Unit 1"), responses);
        QCOMPARE(r.orientation(), ReportDocument::Orientation::Landscape);
        QCOMPARE(
            outline(r),
            (QStringList{"|Times New Roman|18|0", "Test Responses: Unit 1|Times New Roman|18|0",
                         "|Times New Roman|18|0", "[1 rows]|Times New Roman|11|0"}));
        QCOMPARE(r.marginLeft(), 360.0);
        QCOMPARE(r.marginTop(), 720.0);
        QCOMPARE(r.marginRight() + r.marginBottom(), 0.0);

        // The figures are set by hand, without a database, so this checks the text alone; 245 / 3
        // gives the mean of 81.67. With no timed taking the time reads "not recorded".
        TestStatistics s;
        s.timesTaken = 3;
        s.total = 245;
        s.minimum = 70;
        s.maximum = 95;
        s.mean = 81.67;
        QCOMPARE(statisticsTableText(s),
                 QStringLiteral("2500|>1000;Times Test was Taken:| 3;Total of all Scores:| 245;"
                                "Minimum Score:| 70;Maximum Score:| 95;Mean Score:| 81.67;"
                                "Mean Time Used:| not recorded;;"));
        // Two takings of 10 and 20 minutes and a second.
        s.timed = 2;
        // 1801 / 2 = 900.5 s, which must round up to 901 s, or 0:15:01; cutting off the half would
        // give 0:15:00.
        s.totalTimeUsed = 1801;
        QVERIFY(statisticsTableText(s).endsWith(QStringLiteral("Mean Time Used:| 0:15:01;;")));
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestHistoryView)
#include "tst_historyview.moc"
