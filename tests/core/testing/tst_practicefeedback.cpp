// Practice feedback of the question shown, driven by events with a clock the
// test moves: reveal after seconds or attempts, the lights, the hint, and
// nothing at all in an exam.
#include "support/ManualClock.h"
#include "testing/PracticeFeedback.h"

#include <QtTest>

using namespace tobrin::testing;
using Light = PracticeFeedback::Light;
using tobrin::test::ManualClock;

// Feeds a PracticeFeedback the events of a question window and reads back what the window would
// show. A question is shown first, then come answers, ticks and hint presses, and the state is
// read after each step. Time comes from a clock that the test moves by hand, and a move has its
// effect at the next tick. Settings decide which kinds of feedback can appear at all, and outside
// practice none of them do. The macro lets the lights cases carry a Light in their data table.
Q_DECLARE_METATYPE(PracticeFeedback::Light)

namespace {

// Zero seconds or zero attempts leave that kind of reveal off. The leading true marks a practice,
// and the exam cases build their settings by hand.
PracticeSettings practice(int seconds, int attempts, bool hints = false) {
    return {true, seconds, attempts, hints};
}

// The order of the parameters differs from the order of the fields: isRight comes first here,
// being the one most often given, but goes in last. The correct answer is "C" throughout.
PracticeQuestion question(const QString& isRight = {}, const QVariant& notes = {},
                          const QVariant& refCode = {}) {
    return {QStringLiteral("C"), notes, refCode, isRight};
}

} // namespace

class TestPracticeFeedback : public QObject {
    Q_OBJECT

private slots:
    // RevealSeconds 10: a wrong answer leaves the clock running, a right one
    // stops it; otherwise the answer shows at 10 s and the clock stops.
    void revealAfterSeconds_data() {
        QTest::addColumn<QString>("answers"); // at 5 s: "", "N", "Y"
        QTest::addColumn<bool>("revealed");
        QTest::newRow("no answer") << "" << true;
        QTest::newRow("wrong at 5 s") << "N" << true;
        QTest::newRow("right at 5 s") << "Y" << false;
    }

    void revealAfterSeconds() {
        QFETCH(QString, answers);
        QFETCH(bool, revealed);
        ManualClock t;
        PracticeFeedback p(practice(10, 0), t.clock());
        p.questionShown(question());
        // The clock runs from the moment the question is shown, with no tick needed to start it.
        QVERIFY(p.timeShown() && p.clockRunning());
        QCOMPARE(p.timeText(), QStringLiteral("0 sec"));
        // 5.4 s reads as "5 sec", as the text cuts off the fraction. The odd 400 ms matter for the
        // next step.
        t.advance(5'400);
        p.tick();
        QCOMPARE(p.timeText(), QStringLiteral("5 sec"));
        if (!answers.isEmpty())
            p.choiceAnswered(answers == QLatin1String("Y"));
        // Rounding 9.4 s up would reveal the answer too early. The 600 ms after it bring the time
        // to exactly 10 s, which is enough: the limit itself already reveals.
        t.advance(4'000); // 9.4 s: whole seconds only
        p.tick();
        QVERIFY(!p.correctShown());
        t.advance(600);
        p.tick();
        QCOMPARE(p.correctShown(), revealed);
        // False in each case, but for different reasons: the right answer stopped the clock at 5
        // s, or the reveal stopped it at 10 s.
        QCOMPARE(p.clockRunning(), false);
        if (revealed) {
            QCOMPARE(p.timeText(), QStringLiteral("10 sec"));
            QCOMPARE(p.correctText(), QStringLiteral("The Correct Answer Is:  C"));
        }
    }

    void revealAfterAttemptsStaysOnceShown() {
        // With 2 attempts the answer shows at the third wrong answer, as the count has to exceed
        // the setting. No clock is passed in, since nothing here depends on time.
        PracticeFeedback p(practice(0, 2));
        p.questionShown(question());
        QVERIFY(!p.timeShown() && !p.clockRunning());
        p.choiceAnswered(false);
        p.choiceAnswered(false);
        QVERIFY(!p.correctShown());
        QCOMPARE(p.wrongAnswers(), 2);
        p.choiceAnswered(false);
        QVERIFY(p.correctShown());
        // A right answer given after the reveal does not hide the text again.
        p.choiceAnswered(true);
        QVERIFY(p.correctShown());
        QCOMPARE(p.light(), Light::None); // counting, not lights

        // Another question starts again from nothing.
        p.questionShown(question());
        QCOMPARE(p.wrongAnswers(), 0);
        QVERIFY(!p.correctShown());
        // One wrong answer is far from the limit of 2. Had the three from the question before been
        // kept, this one would reveal the answer.
        p.choiceAnswered(false);
        QVERIFY(!p.correctShown());
    }

    // What a taking can ever show, for the window to keep room for it.
    void whatMayShow_data() {
        QTest::addColumn<bool>("isPractice");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("hints");
        QTest::addColumn<QString>("may"); // answer, clock, light, hint: "Y" or "-"
        QTest::newRow("nothing set") << true << 0 << 0 << false << "----";
        QTest::newRow("seconds") << true << 10 << 0 << false << "YY--";
        QTest::newRow("attempts") << true << 0 << 2 << false << "Y---";
        // 99 in the attempts setting switches to the lights, so the answer can't be revealed by
        // attempts. Together with seconds, as in the next case, it can, through the clock.
        QTest::newRow("99: lights, no answer") << true << 0 << 99 << false << "--Y-";
        QTest::newRow("seconds and lights") << true << 5 << 99 << false << "YYY-";
        QTest::newRow("hints") << true << 0 << 0 << true << "---Y";
        // Seconds, attempts and hints are all set here, so the four dashes come from isPractice
        // alone.
        QTest::newRow("exam with everything set") << false << 10 << 2 << true << "----";
    }

    void whatMayShow() {
        QFETCH(bool, isPractice);
        QFETCH(int, seconds);
        QFETCH(int, attempts);
        QFETCH(bool, hints);
        const PracticeSettings s{isPractice, seconds, attempts, hints};
        QString may;
        // The order of this list fixes the order of the letters in the expected text: answer,
        // clock, light, hint.
        for (bool b : {s.mayRevealAnswer(), s.mayShowClock(), s.mayLight(), s.mayHint()})
            may += b ? u'Y' : u'-';
        QTEST(may, "may");
    }

    // The revealed answer reads as the student chose it: a true/false answer
    // is stored as "A" or "B" but shown as "True" or "False".
    void revealedAnswerText_data() {
        QTest::addColumn<QString>("qType");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tf A") << "tf"
                              << "A"
                              << "True";
        QTest::newRow("tf B") << "tf"
                              << "B"
                              << "False";
        // Letter case is ignored in both the question type and the stored answer.
        QTest::newRow("TF, small b") << "TF"
                                     << "b"
                                     << "False";
        // A letter that is neither A nor B has no word to stand for it and is shown as stored.
        QTest::newRow("tf, a letter of no option") << "tf"
                                                   << "C"
                                                   << "C";
        QTest::newRow("mc B stays a letter") << "mc"
                                             << "B"
                                             << "B";
        QTest::newRow("short answer text") << "sa"
                                           << "Paris"
                                           << "Paris";
    }

    void revealedAnswerText() {
        QFETCH(QString, qType);
        QFETCH(QString, correct);
        // With 1 attempt the reveal comes at the second wrong answer, hence the two calls below.
        PracticeFeedback p(practice(0, 1));
        p.questionShown({correct, {}, {}, {}, qType});
        p.choiceAnswered(false);
        p.choiceAnswered(false);
        QVERIFY(p.correctShown());
        QTEST(p.correctText().mid(QStringLiteral("The Correct Answer Is:  ").size()), "shown");
        // The line above cuts off as many characters as the prefix has without looking at them, so
        // the prefix itself needs this check.
        QVERIFY(p.correctText().startsWith(QStringLiteral("The Correct Answer Is:  ")));
    }

    void lights_data() {
        // The mark stored with the question from an earlier visit. Coming back to an answered
        // question lights up at once, before any new answer.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Light>("onReturn");
        QTest::newRow("unanswered") << "" << Light::None;
        QTest::newRow("right") << "Y" << Light::Right;
        QTest::newRow("right, lower case") << "y" << Light::Right;
        QTest::newRow("wrong") << "N" << Light::Wrong;
    }

    void lights() {
        QFETCH(QString, stored);
        QFETCH(Light, onReturn);
        PracticeFeedback p(practice(0, kLightsAttempts));
        p.questionShown(question(stored));
        QCOMPARE(p.light(), onReturn);
        p.choiceAnswered(false);
        QCOMPARE(p.light(), Light::Wrong);
        // The light follows the latest answer, so it can go from wrong to right and back.
        p.choiceAnswered(true);
        QCOMPARE(p.light(), Light::Right);
        p.choiceAnswered(false);
        p.choiceAnswered(false);
        p.choiceAnswered(false);
        QVERIFY(!p.correctShown()); // 99 lights, it does not count attempts
        // Clears the light although the last answer was wrong, without a new question being shown.
        p.reset();
        QCOMPARE(p.light(), Light::None);
    }

    void hint_data() {
        QTest::addColumn<bool>("showHints");
        QTest::addColumn<QVariant>("notes");
        QTest::addColumn<QVariant>("refCode");
        QTest::addColumn<bool>("button");
        QTest::newRow("notes") << true << QVariant("Think of Paris") << QVariant() << true;
        // Empty notes count as none, and a reference code does not make up for them: no button
        // appears.
        QTest::newRow("empty notes, a reference")
            << true << QVariant("") << QVariant("p. 12") << false;
        QTest::newRow("no notes") << true << QVariant() << QVariant() << false;
        QTest::newRow("hints off") << false << QVariant("Think of Paris") << QVariant() << false;
    }

    void hint() {
        QFETCH(bool, showHints);
        QFETCH(QVariant, notes);
        QFETCH(QVariant, refCode);
        QFETCH(bool, button);
        PracticeFeedback p(practice(0, 0, showHints));
        p.questionShown(question({}, notes, refCode));
        QCOMPARE(p.hintButtonShown(), button);
        QVERIFY(!p.notesShown());
        // Pressed in each case, also where there is no button. There the press must have no
        // effect.
        p.hintPressed();
        QCOMPARE(p.notesShown(), button);
        if (button)
            QCOMPARE(p.notesText(), notes.toString());
        p.reset();
        QVERIFY(!p.hintButtonShown() && !p.notesShown());
    }

    // The same options in an exam show nothing, whatever happens.
    void examShowsNothing() {
        ManualClock t;
        // Each event below would show something in a practice with these settings: four wrong
        // answers against a limit of 2, a hint with notes present, and 60 s against a limit of 10.
        PracticeFeedback p({false, 10, 2, true}, t.clock());
        p.questionShown(question("Y", "Think of Paris", "p. 12"));
        for (int i = 0; i < 4; ++i)
            p.choiceAnswered(false);
        p.hintPressed();
        t.advance(60'000);
        p.tick();
        QVERIFY(!p.hintButtonShown() && !p.notesShown() && !p.correctShown());
        QVERIFY(!p.timeShown() && !p.clockRunning());
        QCOMPARE(p.light(), Light::None);

        // The settings above count attempts and so could not light up even in a practice. The
        // lights need a case of their own, with a stored mark and with a new answer.
        PracticeFeedback lights({false, 0, kLightsAttempts, false});
        lights.questionShown(question("N"));
        lights.choiceAnswered(true);
        QCOMPARE(lights.light(), Light::None);
    }
};

QTEST_MAIN(TestPracticeFeedback)
#include "tst_practicefeedback.moc"
