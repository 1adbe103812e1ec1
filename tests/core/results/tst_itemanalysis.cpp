// Item analysis: the figures of a small test worked out by hand, the flags,
// random question sets, the takings counted, too few takings, and the CSV file.
#include "data/Database.h"
#include "data/ResultsDatabase.h"
#include "results/ItemAnalysis.h"
#include "results/TestStatistics.h"
#include "support/AppFixture.h"
#include "support/ItemAnalysisData.h"
#include "support/ResultsEngine.h"

#include <QFile>
#include <QtTest>

using namespace tobrin;
using results::Figure;
using results::ItemFlag;
using results::TakingFilter;

namespace {

struct Fixture : test::AppFixture {
    QString bank = dirs.file(QStringLiteral("quiz.tbd"));
    Fixture() {
        test::ItemAnalysisData::bank(bank, dirs.paths.templateShell());
        Database db = openResults(dirs.paths);
        test::ItemAnalysisData::fill(db, bank);
    }
    results::ItemAnalysis analyse(const QString& test, TakingFilter filter = TakingFilter::All) {
        Database db = openResults(dirs.paths, true);
        return results::analyseItems(db, test, filter);
    }
};

void near(const Figure& f, double expected, const char* what) {
    if (!f.available())
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), f.reason)));
    if (std::abs(*f.value - expected) > 5e-4)
        QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                             .arg(QLatin1String(what))
                             .arg(*f.value)
                             .arg(expected)));
}

QList<ItemFlag::Kind> kinds(const results::ItemStatistics& s) {
    QList<ItemFlag::Kind> out;
    for (const ItemFlag& f : s.flags) {
        out << f.kind;
        if (f.reason.isEmpty() || f.word.isEmpty())
            qWarning("flag without word or reason");
    }
    return out;
}

// The answer table of a question, a row each: the answer ("*" after the key),
// chosen overall, by the upper group, by the lower group.
QStringList answerRows(const results::ItemStatistics& s) {
    QStringList out;
    for (const results::DistractorRow& r : s.distractors)
        out << QStringLiteral("%1%2 %3 %4 %5")
                   .arg(r.label())
                   .arg(r.key ? "*" : "")
                   .arg(r.overall)
                   .arg(r.upper)
                   .arg(r.lower);
    return out;
}

} // namespace

class TestItemAnalysis : public QObject {
    Q_OBJECT
private slots:
    // The eight exam takings of "Quiz", from the scores their history rows
    // record; the numbers were worked out apart from the program (Python's
    // statistics module).
    void testFigures() {
        Fixture f;
        const results::ItemAnalysis a = f.analyse(QStringLiteral("quiz"), TakingFilter::Exams);
        QCOMPARE(a.takings, 8);
        QCOMPARE(a.problem, QString());
        near(a.mean, 56.25, "mean");
        near(a.median, 58.335, "median"); // (66.67 + 50) / 2
        near(a.sd, 23.46375, "sd");
        near(a.skewness, -0.48002, "skewness");
        near(a.kurtosis, -0.56507, "kurtosis");
        near(a.kr20, 0.36757, "kr20");
        near(a.sem, 18.65969, "sem"); // sd * sqrt(1 - kr20)
        QCOMPARE(a.unanswered, 1);
        QCOMPARE(a.ungraded, 1);
        QCOMPARE(a.bankPath, f.bank);
        QCOMPARE(a.bankProblem, QString());
        QCOMPARE(a.scores.size(), 8);
        QCOMPARE(results::scoreHistogram(a.scores), (QList<int>{0, 1, 0, 1, 0, 2, 2, 0, 2, 0}));
    }

    void questionFigures_data() {
        QTest::addColumn<qint64>("dbq");
        QTest::addColumn<double>("facility");
        QTest::addColumn<double>("sd");
        QTest::addColumn<double>("pointBiserial"); // NAN: not available
        QTest::addColumn<double>("itemRest");
        QTest::addColumn<double>("upperLower");
        QTest::newRow("101") << qint64(101) << 0.625 << 0.51755 << 0.80874 << 0.6 << 1.0;
        QTest::newRow("102 wrong key")
            << qint64(102) << 0.375 << 0.51755 << -0.22056 << -0.51640 << -0.5;
        QTest::newRow("103") << qint64(103) << 0.5 << 0.53452 << 0.66441 << 0.35603 << 1.0;
        QTest::newRow("104 hand graded")
            << qint64(104) << 0.375 << 0.51755 << 0.75972 << 0.51640 << 1.0;
        QTest::newRow("106 all right")
            << qint64(106) << 1.0 << 0.0 << double(NAN) << double(NAN) << 0.0;
    }
    void questionFigures() {
        QFETCH(qint64, dbq);
        QFETCH(double, facility);
        QFETCH(double, sd);
        QFETCH(double, pointBiserial);
        QFETCH(double, itemRest);
        QFETCH(double, upperLower);
        Fixture f;
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Quiz"), TakingFilter::Exams);
        QCOMPARE(a.items.size(), 6);
        const results::ItemStatistics* s = a.item(dbq);
        QVERIFY(s);
        QCOMPARE(s->seen, 8);
        near(s->facility, facility, "facility");
        near(s->sd, sd, "sd");
        near(s->upperLower, upperLower, "upper-lower");
        if (std::isnan(itemRest)) {
            QCOMPARE(s->discrimination.reason, test::text(results::itemtexts::kNoVariation));
            QVERIFY(!s->pointBiserial.available());
        } else {
            near(s->pointBiserial, pointBiserial, "point-biserial");
            near(s->discrimination, itemRest, "item-rest");
        }
    }

    void flagsAndAnswerTables() {
        Fixture f;
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Quiz"), TakingFilter::Exams);
        using K = ItemFlag::Kind;
        QCOMPARE(kinds(*a.item(101)), QList<K>{K::UnusedDistractor});
        QCOMPARE(kinds(*a.item(102)), (QList<K>{K::NegativeDiscrimination, K::DistractorBeatsKey}));
        QCOMPARE(kinds(*a.item(103)), QList<K>{});
        QCOMPARE(kinds(*a.item(104)), QList<K>{});
        QCOMPARE(kinds(*a.item(106)), (QList<K>{K::TooEasy, K::UnusedDistractor}));
        QVERIFY(a.item(101)->flags[0].reason.contains(QLatin1String("answer D")));
        QVERIFY(a.item(102)->flags[1].reason.contains(QLatin1String("answer C")));

        // By the upper group s1, s2 and by the lower s7, s8.
        const auto rows = [&](qint64 dbq) { return answerRows(*a.item(dbq)); };
        QCOMPARE(rows(101), (QStringList{"A* 5 2 0", "B 2 0 1", "C 1 0 1", "D 0 0 0"}));
        QCOMPARE(rows(102), (QStringList{"A 2 0 1", "B* 3 0 1", "C 3 2 0"}));
        QCOMPARE(rows(106), (QStringList{"A 0 0 0", "B* 8 2 2"}));
        QVERIFY(a.item(102)->choice && a.item(102)->key == QLatin1Char('B'));
        QVERIFY(!a.item(104)->choice && a.item(104)->distractors.isEmpty());
        QCOMPARE(a.item(104)->unanswered, 1);
        QCOMPARE(a.item(104)->ungraded, 1);
        QCOMPARE(a.item(104)->right, 3);
    }

    // Without the question-bank file the letters chosen or keyed stand for the
    // answers offered: D of 101 is then unknown, and the file's trouble is said.
    void withoutTheBank() {
        Fixture f;
        QVERIFY(QFile::remove(f.bank));
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Quiz"), TakingFilter::Exams);
        QVERIFY(!a.bankProblem.isEmpty());
        near(a.kr20, 0.36757, "kr20");
        QCOMPARE(a.item(101)->distractors.size(), 3);
        QCOMPARE(a.item(101)->flags.size(), 0);
        QCOMPARE(a.item(106)->flags.size(), 2); // true/false: B keyed, A before it
        QVERIFY_THROWS_EXCEPTION(DbError, results::questionText(f.bank, 101));
    }

    // Students take a test at the same time, so the responses of takings
    // come interleaved: the figures must not depend on the order of the rows.
    void interleavedTakings() {
        Fixture f;
        {
            Database db = openResults(f.dirs.paths);
            db.exec(QStringLiteral(
                "INSERT INTO test (id, testname, datetime, typetest, nbrquest, testseq, filename) "
                "SELECT id, 'Shuffled', datetime, typetest, nbrquest, testseq, filename FROM test "
                "WHERE testname = 'Quiz' ORDER BY rowid"));
            db.exec(QStringLiteral(
                "INSERT INTO response (ID, TestName, TestSeq, DBQ, Correct, Response, IsRight) "
                "SELECT ID, 'Shuffled', TestSeq, DBQ, Correct, Response, IsRight FROM response "
                "WHERE TestName = 'Quiz' ORDER BY DBQ DESC, ID DESC"));
        }
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Shuffled"), TakingFilter::Exams);
        QCOMPARE(a.takings, 8);
        near(a.kr20, 0.36757, "kr20");
        near(a.item(102)->discrimination, -0.51640, "item-rest");
        near(a.item(101)->upperLower, 1.0, "upper-lower");
        QCOMPARE(a.item(102)->distractors[2].upper, 2);
        QCOMPARE(a.item(102)->distractors[2].lower, 0);
    }

    void questionText() {
        Fixture f;
        QCOMPARE(results::questionText(f.bank, 103),
                 QStringLiteral("Question 103 reads <b>so</b>"));
        QVERIFY_THROWS_EXCEPTION(DbError, results::questionText(f.bank, 999));
    }

    void takingsCounted_data() {
        QTest::addColumn<TakingFilter>("filter");
        QTest::addColumn<int>("takings");
        QTest::addColumn<double>("mean");
        // The unfinished taking never counts; s1's practice taking scored 100.
        QTest::newRow("all") << TakingFilter::All << 9 << 61.1111;
        QTest::newRow("first") << TakingFilter::First << 8 << 56.25;
        QTest::newRow("last") << TakingFilter::Last << 8 << 58.33375;
        QTest::newRow("exams") << TakingFilter::Exams << 8 << 56.25;
    }
    void takingsCounted() {
        QFETCH(TakingFilter, filter);
        QFETCH(int, takings);
        QFETCH(double, mean);
        Fixture f;
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Quiz"), filter);
        QCOMPARE(a.takings, takings);
        near(a.mean, mean, "mean");
        QCOMPARE(a.item(101)->seen, takings);
    }

    void filterNames() {
        for (TakingFilter filter :
             {TakingFilter::All, TakingFilter::First, TakingFilter::Last, TakingFilter::Exams})
            QCOMPARE(results::takingFilterFromName(results::takingFilterName(filter)), filter);
        QVERIFY(!results::takingFilterFromName(QStringLiteral("All")));
        QVERIFY(!results::takingFilterFromName(QString()));
    }

    // Random sets: a question a taking was not shown counts as not right.
    // Right per question 201-204: m1 1 1 1 0, m2 1 0 0 0, m3 0 0 1 0 (204
    // shown to m2 only, 203 not to m2). p = 2/3, 1/3, 2/3, 0: sum of pq 2/3;
    // number right 3, 1, 1 with variance 8/9: KR-20 = 4/3 (1 - (2/3) / (8/9))
    // = 1/3. SEM = sd of 100, 33.33, 33.33 (38.49194) * sqrt(2/3).
    void randomSets() {
        Fixture f;
        const results::ItemAnalysis mixed = f.analyse(QStringLiteral("Mixed"));
        near(mixed.kr20, 1.0 / 3, "kr20");
        near(mixed.sem, 31.42854, "sem");
        QCOMPARE(mixed.item(203)->seen, 2);
        near(mixed.item(203)->facility, 2.0 / 3, "facility of 203");
        QCOMPARE(mixed.item(204)->seen, 1);
        near(mixed.item(204)->facility, 0, "facility of 204");

        // No question in common, the same number right: nothing to compare.
        const results::ItemAnalysis apart = f.analyse(QStringLiteral("Apart"));
        QCOMPARE(apart.takings, 2);
        QCOMPARE(apart.kr20.text(), test::text(results::itemtexts::kSameScores));
        QVERIFY(!apart.sem.available());
        QCOMPARE(apart.skewness.reason, test::text(results::itemtexts::kNotEnoughTakings));
    }

    // Takings not shown every question (u3 finished after one of five): each
    // counts with the score its history row records, and a question it was
    // not shown counts as not right. Worked by hand:
    //   scores 80, 40, 20: mean 140 / 3 = 46.667 (right of those shown would
    //   give u3 100 and a mean of 73.333); in tenths of the range 20 falls in
    //   the third (20-30), 40 in the fifth, 80 in the ninth.
    //   503: u1 right, u2 wrong, u3 not shown: facility 1/3 (not 1/2); 505:
    //   nobody right, facility 0.
    //   KR-20 over all five: p = 1, 2/3, 1/3, 1/3, 0, sum of pq 2/3; number
    //   right 4, 2, 1 with variance 14/9: 5/4 (1 - (2/3) / (14/9)) = 5/7.
    //   503, x = 1 0 0 against the rest 3 2 1: r = 1 / sqrt(2/3 * 2) = 0.86603.
    //   Groups of one: u1 upper, u3 lower. 503's answers (chosen, upper,
    //   lower): A key 1 1 0, B 1 0 0, no answer (u3) 1 0 1; upper-lower 1.
    void unseenQuestionsCountAsNotRight() {
        Fixture f;
        {
            Database db = openResults(f.dirs.paths);
            test::ItemAnalysisData::shortTest(db);
        }
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Short"));
        QCOMPARE(a.takings, 3);
        near(a.mean, 46.66667, "mean");
        near(a.median, 40, "median");
        QCOMPARE(results::scoreHistogram(a.scores), (QList<int>{0, 0, 1, 0, 1, 0, 0, 0, 1, 0}));
        near(a.item(503)->facility, 1.0 / 3, "facility of 503");
        near(a.item(502)->facility, 2.0 / 3, "facility of 502");
        near(a.item(505)->facility, 0, "facility of 505");
        near(a.kr20, 5.0 / 7, "kr20");
        near(a.item(503)->discrimination, 0.86603, "item-rest of 503");
        near(a.item(503)->upperLower, 1, "upper-lower of 503");
        QCOMPARE(answerRows(*a.item(503)), (QStringList{"A* 1 1 0", "B 1 0 0", "no answer 1 0 1"}));

        // The statistics window and the history say the same of these takings.
        Database db = openResults(f.dirs.paths);
        results::TestStatistics stats;
        stats = results::TestStatistics::ofTest(db, "Short");
        QCOMPARE(stats.mean, 46.67);
        QCOMPARE(std::round(*a.mean.value * 100) / 100, stats.mean);
        QList<double> history;
        QSqlQuery q = db.exec(QStringLiteral("SELECT score FROM test WHERE testname = 'Short' "
                                             "ORDER BY rowid"));
        while (q.next())
            history << q.value(0).toDouble();
        QCOMPARE(a.scores, history);
    }

    void tooFewTakings_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<int>("takings");
        QTest::newRow("never taken") << "Nobody" << 0;
        QTest::newRow("taken once") << "Once" << 1;
    }
    void tooFewTakings() {
        QFETCH(QString, test);
        QFETCH(int, takings);
        Fixture f;
        const results::ItemAnalysis a = f.analyse(test);
        QCOMPARE(a.takings, takings);
        QCOMPARE(a.problem, test::text(results::itemtexts::kNotEnoughTakings));
        QVERIFY(a.items.isEmpty());
        const auto figures = results::testFigures(a);
        QCOMPARE(figures.first().second, QString::number(takings));
        for (qsizetype i = 1; i < figures.size(); ++i)
            QCOMPARE(figures[i].second, test::text(results::itemtexts::kNotEnoughTakings));
    }

    // A large test's takings are read in runs, shared out among threads with
    // a connection each; the figures must be the same however they are cut.
    void runsAgree_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<TakingFilter>("filter");
        QTest::newRow("all takings") << "Quiz" << TakingFilter::All;
        QTest::newRow("exams") << "Quiz" << TakingFilter::Exams;
        QTest::newRow("random sets") << "Mixed" << TakingFilter::All;
        QTest::newRow("large numbers, repeats") << "Renumbered" << TakingFilter::All;
    }
    void runsAgree() {
        QFETCH(QString, test);
        QFETCH(TakingFilter, filter);
        Fixture f;
        {
            // "Quiz" again with question numbers beyond the usual range, a
            // question shown twice in a taking, and a taking without responses.
            Database db = openResults(f.dirs.paths);
            db.exec(QStringLiteral(
                "INSERT INTO test (id, testname, datetime, typetest, nbrquest, testseq, filename) "
                "SELECT id, 'Renumbered', datetime, typetest, nbrquest, testseq, filename "
                "FROM test WHERE testname = 'Quiz' ORDER BY rowid"));
            db.exec(QStringLiteral("INSERT INTO test (id, testname, typetest, nbrquest, testseq) "
                                   "VALUES ('s9', 'Renumbered', 'Exam', 6, 1)"));
            db.exec(QStringLiteral(
                "INSERT INTO response (ID, TestName, TestSeq, DBQ, Correct, Response, IsRight) "
                "SELECT ID, 'Renumbered', TestSeq, DBQ + 5000000, Correct, Response, IsRight "
                "FROM response WHERE TestName = 'Quiz' ORDER BY rowid"));
            db.exec(QStringLiteral(
                "INSERT INTO response (ID, TestName, TestSeq, DBQ, Correct, Response, IsRight) "
                "VALUES ('s4', 'Renumbered', 1, 5000101, 'A', 'A', 'Y')"));
        }
        Database db = openResults(f.dirs.paths, true);
        const auto summary = [&](int runs) {
            const results::ItemAnalysis a = results::analyseItems(db, test, filter, runs);
            QStringList out;
            const auto exact = [](const Figure& fig) {
                return fig.available() ? QString::number(*fig.value, 'g', 17) : fig.reason;
            };
            out << QString::number(a.takings) << QString::number(a.unanswered)
                << QString::number(a.ungraded);
            for (const Figure* fig :
                 {&a.mean, &a.median, &a.sd, &a.skewness, &a.kurtosis, &a.kr20, &a.sem})
                out << exact(*fig);
            for (double score : a.scores)
                out << QString::number(score, 'g', 17);
            for (const results::ItemStatistics& s : a.items) {
                out << QStringLiteral("%1: %2/%3 %4 %5 %6")
                           .arg(s.dbq)
                           .arg(s.right)
                           .arg(s.seen)
                           .arg(s.unanswered)
                           .arg(s.ungraded)
                           .arg(s.key);
                for (const Figure* fig :
                     {&s.facility, &s.sd, &s.pointBiserial, &s.discrimination, &s.upperLower})
                    out << exact(*fig);
                for (const results::DistractorRow& r : s.distractors)
                    out << QStringLiteral("%1 %2 %3 %4")
                               .arg(r.label())
                               .arg(r.overall)
                               .arg(r.upper)
                               .arg(r.lower);
                out << s.flagWords().join(QLatin1Char(','));
            }
            return out;
        };
        const QStringList one = summary(1);
        QVERIFY(one.size() > 20);
        QCOMPARE(summary(2), one);
        QCOMPARE(summary(3), one);
    }

    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("three decimals") << 0.36757 << "0.368";
        QTest::newRow("trailing zeros") << 0.5 << "0.5";
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("negative") << -0.51640 << "-0.516";
        QTest::newRow("negative zero") << -0.0001 << "0";
    }
    void numbers() {
        QFETCH(double, value);
        QTEST(results::figureNumber(value), "text");
    }

    void csvFile() {
        Fixture f;
        const results::ItemAnalysis a = f.analyse(QStringLiteral("Quiz"), TakingFilter::Exams);
        const QString path = f.dirs.file(QStringLiteral("quiz.csv"));
        results::writeItemAnalysisCsv(a, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines[0], QByteArray("\xEF\xBB\xBF"
                                      "DBQ,seen,facility,sd,discrimination,upper_lower,flags\r"));
        QCOMPARE(lines[1], QByteArray("101,8,0.625,0.518,0.6,1,distractor never chosen\r"));
        QCOMPARE(lines[2], QByteArray("102,8,0.375,0.518,-0.516,-0.5,"
                                      "negative discrimination; distractor beats key\r"));
        QCOMPARE(lines[6], QByteArray("106,8,1,0,,0,too easy; distractor never chosen\r"));
        QCOMPARE(lines.size(), 8); // six rows and the end of the last line

        // The printed form carries the same figures.
        const results::ReportDocument doc = results::itemAnalysisReport(a);
        bool found = false;
        for (const auto& block : doc.blocks())
            if (const auto* t = std::get_if<results::ReportDocument::Table>(&block.content))
                for (const QStringList& row : t->rows)
                    found = found || (row.value(0) == QLatin1String("102") &&
                                      row.value(5) == QLatin1String("-0.516"));
        QVERIFY(found);
    }
};

TOBRIN_GUI_TEST_MAIN_ON_EACH_ENGINE(TestItemAnalysis)
#include "tst_itemanalysis.moc"
