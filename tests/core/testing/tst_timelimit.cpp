// Time limits: the time a student has (the file's limit and the student's
// extra time), the warning a minute before the end and the end at zero with
// every answer kept, and a taking begun again after the program was closed:
// resumed with the time it has left, or finished at once when that is gone.
#include "data/Database.h"
#include "data/DateFormats.h"
#include "data/ResultsDatabase.h"
#include "support/AppFixture.h"
#include "support/ManualClock.h"
#include "support/TestingData.h"
#include "testing/Taking.h"
#include "testing/TimeLimit.h"

#include <QtTest>

#include <memory>

using namespace tobrin;
using namespace tobrin::testing;
using test::TestingData;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Hands out the given numbers in turn, then starts again.
UniformSource fixed(QList<double> rs) {
    auto i = std::make_shared<qsizetype>(0);
    return [rs, i] { return rs.at((*i)++ % rs.size()); };
}

// "Unit 1": five multiple-choice questions (A right), a true/false one (B
// right) and a graded short answer ("[Paris]"), DBQ 1 to 7. Student "js" has
// 50 % extra time, "nx" none. An exam under a limit of 10 minutes.
struct Timed : test::AppFixture {
    test::ManualClock clock;
    Database results = openResults(dirs.paths);

    Timed() {
        state.currentFile = newBank();
        Database bank = questionbank::open(state.currentFile);
        for (int q = 1; q <= 5; ++q)
            TestingData::question(bank, q, "mc", "A", {"Unit 1"});
        TestingData::question(bank, 6, "tf", "B", {"Unit 1"});
        TestingData::question(bank, 7, "sa", "", {"Unit 1"}, "[Paris]");
        TestingData::student(results, "js", "Smith", "Jo");
        TestingData::student(results, "nx", "Nix", "Al");
        results.exec("UPDATE student SET ExtraTime = 50 WHERE id = 'js'");
        state.testType = QStringLiteral("e");
        state.timeLimit = 10;
    }

    // Begin, as a station does it; the taking object goes when the program does.
    std::unique_ptr<Taking> begin(const QString& id = QStringLiteral("js"),
                                  UniformSource draw = fixed({0.5, 0.1, 0.9})) {
        return std::make_unique<Taking>(state, QStringLiteral("Unit 1"), id, std::move(draw),
                                        ResultsStore::kDefaultPatience, Taking::BeforeOpening{},
                                        clock.wallClock());
    }
    void advanceSeconds(int s) { clock.advance(s * 1000); }

    int count(const QString& table) {
        return results.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    // The history row of a taking: "nbrquest|nbrcorrect|score|datetime|timeused".
    QString history(int seq, const QString& id = QStringLiteral("js")) {
        QSqlQuery q = results.exec("SELECT nbrquest, nbrcorrect, score, datetime, timeused FROM "
                                   "test WHERE id = ? AND testseq = ?",
                                   {id, seq});
        if (!q.next())
            return QStringLiteral("<none>");
        QStringList out;
        for (int c = 0; c < 5; ++c)
            out << (q.value(c).isNull() ? QString() : q.value(c).toString());
        return out.join(QLatin1Char('|'));
    }
    // The DBQs of a taking's response rows in the order they were written.
    QList<qint64> rowOrder(int seq) {
        QSqlQuery q =
            results.exec("SELECT DBQ FROM response WHERE TestSeq = ? ORDER BY rowid", {seq});
        QList<qint64> out;
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    QString at(int secondsAfterStart, const QDateTime& start) const {
        return dates::toStored(start.addSecs(secondsAfterStart));
    }
};

QList<qint64> setOrder(const Taking& t) {
    QList<qint64> out;
    for (int i = 1; i <= t.setSize(); ++i)
        out << t.questions().dbqAt(i);
    return out;
}

} // namespace

class TestTimeLimit : public QObject {
    Q_OBJECT

private slots:
    // Worked out by hand: limit × (100 + extra) / 100 minutes, a part of a
    // second counted as a whole one.
    void allowedTime_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("extra");
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::newRow("no limit") << 0 << 50 << std::optional<qint64>();
        QTest::newRow("10 minutes, no extra time") << 10 << 0 << std::optional<qint64>(600);
        QTest::newRow("10 minutes and 50 %: 15 minutes") << 10 << 50 << std::optional<qint64>(900);
        QTest::newRow("5 minutes and 100 %") << 5 << 100 << std::optional<qint64>(600);
        QTest::newRow("7 minutes and 33 %: 558.6 s") << 7 << 33 << std::optional<qint64>(559);
        QTest::newRow("1 minute and 1 %: 60.6 s") << 1 << 1 << std::optional<qint64>(61);
        QTest::newRow("90 minutes and 25 %") << 90 << 25 << std::optional<qint64>(6750);
    }
    void allowedTime() {
        QFETCH(int, minutes);
        QFETCH(int, extra);
        QTEST(allowedSeconds(minutes, extra), "seconds");
    }

    // The seconds left count a part of a second as one; the watch warns
    // once at a minute left (at once when less is left) and ends once at zero.
    void timeLeftAndItsWatch() {
        const TimeLimit limit{QDateTime(QDate(2026, 3, 14), QTime(9, 0)), 900};
        QCOMPARE(limit.secondsLeft(limit.started), qint64(900));
        QCOMPARE(limit.secondsLeft(limit.started.addMSecs(899'500)), qint64(1));
        QVERIFY(!limit.isUp(limit.started.addMSecs(899'999)));
        QCOMPARE(limit.secondsLeft(limit.deadline()), qint64(0));
        QVERIFY(limit.isUp(limit.deadline()));
        QCOMPARE(limit.secondsLeft(limit.deadline().addSecs(30)), qint64(0));

        QCOMPARE(timeLeftText(872), QStringLiteral("Time left: 14:32"));
        QCOMPARE(timeLeftText(59), QStringLiteral("Time left: 0:59"));
        QCOMPARE(timeLeftText(3725), QStringLiteral("Time left: 1:02:05"));
        QCOMPARE(timeUsedText(872), QStringLiteral("0:14:32"));
        QCOMPARE(timeUsedText(QVariant()), QString());

        using Event = TimeWatch::Event;
        TimeWatch watch;
        QList<Event> events;
        for (qint64 left : {120, 61, 60, 59, 1, 0, 0})
            events << watch.check(left);
        QCOMPARE(events, (QList<Event>{Event::None, Event::None, Event::OneMinuteLeft, Event::None,
                                       Event::None, Event::TimeUp, Event::None}));
        TimeWatch resumedLate;
        QCOMPARE(resumedLate.check(30), Event::OneMinuteLeft);
        QCOMPARE(resumedLate.check(29), Event::None);
        QCOMPARE(resumedLate.check(0), Event::TimeUp);
    }

    // A student's extra time lengthens the file's limit: 50 % on 10 minutes
    // is 15, measured from the history row's start as stored.
    void extraTimeLengthensTheLimit() {
        Timed f;
        const auto js = f.begin();
        QVERIFY(js->timeLimit());
        QCOMPARE(js->timeLimit()->allowed, qint64(900));
        QCOMPARE(dates::toStored(js->timeLimit()->started),
                 f.results.scalar("SELECT datetime FROM test WHERE id = 'js'").toString());
        QCOMPARE(js->timeLimit()->deadline(), js->timeLimit()->started.addSecs(15 * 60));
        QCOMPARE(js->secondsLeft(), std::optional<qint64>(900));
        QCOMPARE(f.begin(QStringLiteral("nx"))->secondsLeft(), std::optional<qint64>(600));
    }

    // The warning at one minute left, then the end at zero: the short answer
    // on the screen is graded and stored first, every answer recorded before
    // is kept, and the taking finishes at its deadline.
    void warningThenFinishAtZeroKeepsTheAnswers() {
        Timed f;
        const auto t = f.begin();
        const QDateTime start = t->timeLimit()->started;
        // The whole set is written as it opens, in set order.
        QCOMPARE(f.rowOrder(1), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
        t->show(1);
        t->answerChoice("A"); // right
        t->show(2);
        t->answerChoice("C"); // wrong
        t->show(6);
        t->answerChoice("B"); // right
        t->show(7);

        TimeWatch watch;
        f.advanceSeconds(14 * 60 - 1);
        QCOMPARE(watch.check(*t->secondsLeft()), TimeWatch::Event::None);
        f.advanceSeconds(1);
        QCOMPARE(t->secondsLeft(), std::optional<qint64>(60));
        QCOMPARE(watch.check(*t->secondsLeft()), TimeWatch::Event::OneMinuteLeft);
        f.advanceSeconds(30);
        QCOMPARE(watch.check(*t->secondsLeft()), TimeWatch::Event::None);
        QVERIFY(!t->timeIsUp());
        // The tick that sees zero comes a moment late; the taking still ends at its deadline.
        f.advanceSeconds(32);
        QVERIFY(t->timeIsUp());
        QCOMPARE(watch.check(*t->secondsLeft()), TimeWatch::Event::TimeUp);
        const FinishResult r = t->finishAtTimeUp(QStringLiteral(" paris "));

        // 3 right of 7: 42.86.
        QCOMPARE(r.nbrQuest, 7);
        QCOMPARE(r.nbrCorrect, 3);
        QCOMPARE(f.history(1), "7|3|42.86|" + f.at(900, start) + "|900");
        QSqlQuery q = f.results.exec("SELECT DBQ, Response, IsRight, Answer FROM response "
                                     "ORDER BY rowid");
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString());
        QCOMPARE(rows, (QStringList{"1 A Y ", "2 C N ", "3   ", "4   ", "5   ", "6 B Y ",
                                    "7 T Y paris"}));
    }

    // Begun again before the time is up (the program was closed or killed):
    // the same taking, its set as drawn then and its answers, with the time
    // it has left. Another type of test is a taking of its own.
    void restartedBeforeTheLimitResumes() {
        Timed f;
        f.state.randomMode = QStringLiteral("t");
        f.state.drawCount = 3;
        QList<qint64> drawn;
        {
            const auto first = f.begin();
            drawn = setOrder(*first);
            QCOMPARE(drawn.size(), 3);
            QCOMPARE(f.rowOrder(1), drawn);
            first->show(2);
            first->answerChoice("A");
        }
        f.advanceSeconds(4 * 60);
        // Drawn now, the set would be another one.
        const auto again = f.begin(QStringLiteral("js"), fixed({0.99, 0.0, 0.6}));
        QVERIFY(again->resumed());
        QVERIFY(!again->finishedOnOpening());
        QCOMPARE(again->takingNumber(), 1);
        QCOMPARE(setOrder(*again), drawn);
        QCOMPARE(again->secondsLeft(), std::optional<qint64>(900 - 240));
        QCOMPARE(again->show(2).response.response, QStringLiteral("A"));
        QCOMPARE(f.count("test"), 1);
        QCOMPARE(f.count("response"), 3);

        // Its time still runs from the first start.
        f.advanceSeconds(660);
        QVERIFY(again->timeIsUp());
        QCOMPARE(again->finishAtTimeUp(std::nullopt).nbrQuest, 3);
        QCOMPARE(f.history(1).section('|', 4), QStringLiteral("900"));

        f.state.testType = QStringLiteral("p");
        const auto practice = f.begin();
        QVERIFY(!practice->resumed());
        QCOMPARE(practice->takingNumber(), 2);
    }

    // Begun again after the time ran out: finished at once from what it had
    // recorded, at its deadline; the next Begin opens a new taking.
    void restartedAfterTheLimitIsFinishedAtOnce() {
        Timed f;
        QDateTime start;
        {
            const auto first = f.begin();
            start = first->timeLimit()->started;
            first->show(1);
            first->answerChoice("A");
            first->show(7);
            first->storeTypedSoFar(QStringLiteral("Paris")); // not graded yet
        }
        f.advanceSeconds(16 * 60);
        const auto again = f.begin();
        QVERIFY(again->resumed());
        QVERIFY(again->finishedOnOpening());
        QCOMPARE(again->finishedOnOpening()->nbrQuest, 7);
        QCOMPARE(again->finishedOnOpening()->nbrCorrect, 1);
        QCOMPARE(f.history(1), "7|1|14.29|" + f.at(900, start) + "|900");

        const auto next = f.begin();
        QVERIFY(!next->resumed());
        QCOMPARE(next->takingNumber(), 2);
        QCOMPARE(next->secondsLeft(), std::optional<qint64>(900));
    }

    // Without a limit nothing changes: rows come as questions are shown, and
    // Begin opens a new taking. The time used is kept all the same. A taking
    // left without rows is not taken up once a limit is set.
    void withoutALimitEveryBeginIsNew() {
        Timed f;
        f.state.timeLimit = 0;
        {
            const auto first = f.begin();
            QVERIFY(!first->timeLimit());
            QCOMPARE(first->secondsLeft(), std::optional<qint64>());
            QCOMPARE(f.count("response"), 0);
        }
        const auto second = f.begin();
        QCOMPARE(second->takingNumber(), 2);
        second->show(1);
        f.advanceSeconds(95);
        second->finish();
        QCOMPARE(f.history(2).section('|', 4), QStringLiteral("95"));

        f.state.timeLimit = 10;
        const auto limited = f.begin();
        QVERIFY(!limited->resumed());
        QCOMPARE(limited->takingNumber(), 3);
    }

    // A taking left unfinished before the file had a limit holds rows only
    // for the questions it showed: taken up, it would lose the others. Once a
    // limit is set, Begin opens a new taking with the whole set instead.
    void takingLeftWithoutALimitIsNotTakenUp() {
        Timed f;
        f.state.timeLimit = 0;
        {
            const auto first = f.begin();
            first->show(1);
            first->answerChoice("A");
            first->show(2);
        }
        QCOMPARE(f.count("response"), 2);
        f.state.timeLimit = 10;
        const auto limited = f.begin();
        QVERIFY(!limited->resumed());
        QCOMPARE(limited->takingNumber(), 2);
        QCOMPARE(limited->setSize(), 7);
        QCOMPARE(limited->secondsLeft(), std::optional<qint64>(900));
        QCOMPARE(f.rowOrder(2).size(), 7);
    }

    // Results and file options made before the limits get their columns when
    // opened for writing, their rows kept.
    void olderResultsGainTheColumns() {
        Timed f;
        {
            // (On a server the file options and results are one database.)
            Database fopt = openFileOptions(f.dirs.paths);
            fopt.exec("ALTER TABLE FileOpts DROP COLUMN TimeLimit");
            QVERIFY(!hasLateColumn(fopt, "FileOpts.TimeLimit"));
        }
        f.results.exec("ALTER TABLE student DROP COLUMN ExtraTime");
        f.results.exec("ALTER TABLE test DROP COLUMN timeused");
        QVERIFY(!hasLateColumn(f.results, "student.ExtraTime"));
        const Database results = openResults(f.dirs.paths);
        QVERIFY(hasLateColumn(results, "student.ExtraTime"));
        QVERIFY(hasLateColumn(results, "test.timeused"));
        QCOMPARE(results.scalar("SELECT count(*) FROM student").toInt(), 2);
        QVERIFY(results.scalar("SELECT ExtraTime FROM student WHERE id = 'js'").isNull());
        QVERIFY(hasLateColumn(openFileOptions(f.dirs.paths), "FileOpts.TimeLimit"));
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestTimeLimit)
#include "tst_timelimit.moc"
