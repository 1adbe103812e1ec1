// A test given to browsers, without HTTP: joining and its refusals, the
// limit on failed joins, answers and their refusals, answers sent twice,
// typed answers, the practice help as the rules show it (and an exam that
// shows none), Finish, a test without questions, pictures by question, the
// choice of the test, and what the instructor is told.
#include "core/browser/SessionFixture.h"
#include "testing/Taking.h"

#include <QImage>
#include <QtTest>

using namespace tobrin;
using namespace tobrin::browser;
using test::SessionFixture;

namespace {

// Failed joins are counted by address, so a test that needs a second device passes another one.
const QString kAddress = QStringLiteral("10.0.0.5");

// Joins with the right code and returns the token the other calls need. A refusal gives a warning
// and an empty token, so the test fails at its next check and the log says why.
QByteArray joined(BrowserSession& s, const QString& id = QStringLiteral("js"),
                  const QString& address = kAddress) {
    const JoinReply r = s.join(s.joinCode(), id, address);
    if (r.status != Status::Ok)
        qWarning("join refused: %s", qPrintable(r.message));
    return r.token;
}

// The id names the attempt, not the question: the same id again counts as the same answer sent
// twice. The question is its number in the test from 1, not its DBQ.
GivenAnswer choice(const QString& id, int question, const QString& letter) {
    GivenAnswer a;
    a.id = id;
    a.question = question;
    a.choice = letter;
    return a;
}

// With leaving set, the text is trimmed and a short answer is graded; without it the text is
// stored just as typed.
GivenAnswer typed(const QString& id, int question, const QString& text, bool leaving) {
    GivenAnswer a;
    a.id = id;
    a.question = question;
    a.typed = text;
    a.leaving = leaving;
    return a;
}

// The result refers into the reply, so it must not be kept longer than the reply. Used inside one
// expression on a temporary reply it is fine; to keep it, copy it.
const FeedbackView& feedback(const Reply& r) {
    // Static because a reference to it is returned; a local object would be gone by then.
    static const FeedbackView none;
    return r.view && r.view->question ? r.view->question->feedback : none;
}

// A join code that is surely not `code`: its first character another of the alphabet.
QString otherCode(const QString& code) {
    QString other = code;
    // ACDEFH becomes CCDEFH and HJKMNP becomes AJKMNP, so the result differs from the code
    // whatever it starts with, and still looks like a valid one.
    other[0] = code.at(0) == u'A' ? u'C' : u'A';
    return other;
}

} // namespace

// Drives BrowserSession directly and checks both its replies and the rows it stored. The tests
// build their own fixtures, so no stored answer, failed join or clock position passes from one to
// the next.
class TestBrowserSession : public QObject {
    Q_OBJECT

private slots:
    void joinCodesAreSixUnambiguousCharacters() {
        SessionFixture f;
        QSet<QString> codes;
        for (int i = 0; i < 20; ++i) {
            const QString code = f.session(false)->joinCode();
            QCOMPARE(code.size(), 6);
            for (const QChar c : code)
                QVERIFY2(QStringLiteral("ACDEFHJKMNPQRTUVWXY3479").contains(c), qPrintable(code));
            codes.insert(code);
        }
        // With 23 to the power of 6, about 148 million codes, a repeat among 20 is very unlikely;
        // the bound leaves room for chance but not for a fixed code.
        QVERIFY(codes.size() > 15); // random for each session
    }

    void joinRefusals_data() {
        QTest::addColumn<int>("code"); // 0 right, 1 wrong, 2 right but in lower case with blanks
        QTest::addColumn<QString>("id");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong join code")
            << 1 << "js" << Status::Forbidden << "The join code is not right.";
        // An id of blanks counts as no id at all, so the message is not that of an unknown
        // student.
        QTest::newRow("no identification")
            << 0 << "  " << Status::Unprocessable << "No Student ID has been entered";
        QTest::newRow("unknown student")
            << 0 << "zz9" << Status::Unprocessable << "Student Record not Found for Student zz9";
        // 26 characters is one past the limit. The student does not exist either, so the message
        // also shows that the length is checked before the lookup.
        QTest::newRow("identification too long") << 0 << QString(26, u'a') << Status::Unprocessable
                                                 << "An I.D. has at most 25 characters.";
        QTest::newRow("code as typed") << 2 << "JS" << Status::Ok << "";
    }

    void joinRefusals() {
        QFETCH(int, code);
        QFETCH(QString, id);
        QFETCH(Status, status);
        QFETCH(QString, message);
        SessionFixture f;
        auto s = f.session(false);
        // Case 2 turns ACDEFH into " acd efh": a blank in front, one in the middle, and small
        // letters. The join must accept it as the same code.
        const QString typedCode = code == 0 ? s->joinCode()
                                  : code == 1
                                      ? otherCode(s->joinCode())
                                      : QStringLiteral(" ") + s->joinCode().left(3).toLower() +
                                            QStringLiteral(" ") + s->joinCode().mid(3).toLower();
        const JoinReply r = s->join(typedCode, id, kAddress);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message, message);
        // A token comes with a successful join and with no other; a refusal must not leave one
        // behind that could be used.
        QCOMPARE(r.token.isEmpty(), status != Status::Ok);
        QCOMPARE(s->takings(), status == Status::Ok ? 1 : 0);
        // A refused join writes no history row.
        QCOMPARE(f.results.scalar("SELECT count(*) FROM test").toInt(),
                 status == Status::Ok ? 1 : 0);
        if (status == Status::Ok) {
            // 32 bytes make 43 base64 characters when the padding is left off.
            QCOMPARE(r.token.size(), 43); // 256 bits, base64url
            QCOMPARE(r.view->student, id);
            QCOMPARE(r.view->question->number, 1);
        }
    }

    void aStoppedSessionTakesNoOneNewAndLetsTakingsFinish() {
        SessionFixture f;
        auto s = f.session(false);
        const QByteArray token = joined(*s);
        s->stop();
        // The code is right and the student exists, so the refusal can come from the stop alone.
        const JoinReply r = s->join(s->joinCode(), "s01", kAddress);
        QCOMPARE(r.status, Status::Forbidden);
        QCOMPARE(r.message, QStringLiteral("This test takes no new students."));
        // The token handed out before the stop still works for answering and finishing.
        QCOMPARE(s->answer(token, choice("a1", 1, "B")).status, Status::Ok);
        QCOMPARE(s->finish(token).status, Status::Ok);
        // One right answer of four gives 25: the three questions not answered count in the total.
        QCOMPARE(f.history("js"), QStringLiteral("4/1/25"));
    }

    // Four wrong codes and one unknown student make five failures at the same clock time. The
    // sixth attempt is refused although its code and student are right, which shows that the limit
    // is checked before them.
    void failedJoinsAreLimitedPerAddress() {
        SessionFixture f;
        auto s = f.session(false);
        const QString wrong = otherCode(s->joinCode());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s->join(wrong, "js", kAddress).status, Status::Forbidden);
        // An unknown student counts as a failure too.
        QCOMPARE(s->join(s->joinCode(), "nobody", kAddress).status, Status::Unprocessable);
        const JoinReply blocked = s->join(s->joinCode(), "js", kAddress);
        QCOMPARE(blocked.status, Status::TooMany);
        QCOMPARE(blocked.message,
                 QStringLiteral(
                     "Too many attempts to join from this device. Wait a minute and try again."));
        // Another device is not held up, and joins that go through never count.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(s->join(s->joinCode(), "s01", QStringLiteral("10.0.0.6")).status, Status::Ok);
        // 59 seconds after the failures the block still holds; at 60 the failures are a minute old
        // and no longer count.
        f.clock.advance(59'000);
        QCOMPARE(s->join(s->joinCode(), "js", kAddress).status, Status::TooMany);
        f.clock.advance(1'000); // a minute after the first failure
        QCOMPARE(s->join(s->joinCode(), "js", kAddress).status, Status::Ok);
    }

    // Follows one taking through the four kinds of question and compares the stored rows and the
    // score. Question numbers 1 to 4 stand for DBQ 11 to 14.
    void answersAreRecordedAsTheTestWindowRecordsThem() {
        SessionFixture f;
        auto s = f.session(false);
        const QByteArray t = joined(*s);
        // Showing a question already writes its row, with response and result still empty.
        QCOMPARE(f.responses("js"), QStringList{"11:||"}); // the first question is shown

        Reply r = s->answer(t, choice("a1", 1, "C"));
        QCOMPARE(r.status, Status::Ok);
        QCOMPARE(r.view->question->chosen, QStringLiteral("C"));
        // The small letter is taken as B, and a new attempt id makes this a new answer rather than
        // a repeat.
        r = s->answer(t, choice("a2", 1, "b")); // a second answer rewrites the row
        QCOMPARE(r.view->question->chosen, QStringLiteral("B"));
        QCOMPARE(s->navigate(t, 2).view->question->kind, QuestionView::Kind::TrueFalse);
        QCOMPARE(s->answer(t, choice("a3", 2, "B")).status, Status::Ok);
        s->navigate(t, 3);
        // The text matches the alternative "paris" in the second pair of brackets, and leaving the
        // question has it graded.
        QCOMPARE(s->answer(t, typed("a4", 3, "paris", true)).status, Status::Ok);
        s->navigate(t, 4);
        QCOMPARE(s->answer(t, typed("a5", 4, "Water rises and falls.", true)).status, Status::Ok);
        // There is one row for each question, so the second answer to question 1 replaced the
        // first. Typed answers have T as their response and the text in the last field; the
        // essay's result stays empty.
        QCOMPARE(f.responses("js"), (QStringList{"11:B|Y|", "12:B|Y|", "13:T|Y|paris",
                                                 "14:T||Water rises and falls."}));

        // Back to the first question: its stored answer shows again.
        r = s->navigate(t, 1);
        QCOMPARE(r.view->question->chosen, QStringLiteral("B"));
        QCOMPARE(s->navigate(t, 1).status, Status::Ok); // a move sent twice goes nowhere more
        // 3 of 4 right; the essay waits for hand grading.
        r = s->finish(t);
        // 3 of 4 is 75: the essay counts in the total but not among the correct answers.
        QCOMPARE(r.view->result, QStringLiteral("Score = 75\nTotal Number of Questions = 4\n"
                                                "Number of Correct Answers = 3"));
        QCOMPARE(f.history("js"), QStringLiteral("4/3/75"));
    }

    // Checks the view a page is built from: the texts, the kind of each question and the choices
    // offered.
    void whatTheBrowserSeesOfAQuestion() {
        SessionFixture f;
        auto s = f.session(false);
        const QByteArray t = joined(*s);
        Reply r = s->state(t);
        QCOMPARE(r.view->test, QStringLiteral("Unit 1"));
        QCOMPARE(r.view->finishQuestion,
                 QStringLiteral("This will record your responses and end the test or survey.  "
                                "Are you finished? "));
        // Refers into the reply held by r, so it must not be used once r is assigned again further
        // down.
        const QuestionView& q = *r.view->question;
        QCOMPARE(q.count, 4);
        QCOMPARE(q.text, QStringLiteral("What is the capital of France?"));
        QCOMPARE(q.kind, QuestionView::Kind::Choice);
        QStringList labels;
        for (const ChoiceView& c : q.choices)
            labels << c.letter + QLatin1Char('=') + c.label;
        // Four answers offered: no empty E.
        QCOMPARE(labels, (QStringList{"A=A. Berlin", "B=B. Paris", "C=C. Rome", "D=D. Madrid"}));
        QVERIFY(q.hasPicture);
        QVERIFY(q.chosen.isEmpty());

        r = s->navigate(t, 2);
        labels.clear();
        for (const ChoiceView& c : r.view->question->choices)
            labels << c.letter + QLatin1Char('=') + c.label;
        // The bank has no answer texts for this question; the session supplies the labels, while
        // the letters stay A and B as they are stored.
        QCOMPARE(labels, (QStringList{"A=True", "B=False"}));
        // Questions 3 and 4 have the same type in the bank. The brackets in ReqComp make the first
        // a short answer, their absence makes the second an essay.
        QCOMPARE(s->navigate(t, 3).view->question->kind, QuestionView::Kind::ShortAnswer);
        QCOMPARE(s->navigate(t, 4).view->question->kind, QuestionView::Kind::Essay);
    }

    // Each row has one thing wrong with it, so the status and message can be traced to that check.
    // With four questions, 0 and 5 are the numbers just outside the range.
    void answerRefusals_data() {
        QTest::addColumn<QString>("answerId");
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("letter"); // empty: a typed answer
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("question 0")
            << "a" << 0 << "A" << Status::NotFound << "Question 0 is not in this test.";
        QTest::newRow("question 5")
            << "a" << 5 << "A" << Status::NotFound << "Question 5 is not in this test.";
        // Question 2 exists but question 1 is on the page, so this is a conflict with the state of
        // the taking and not a question that cannot be found.
        QTest::newRow("not the question shown")
            << "a" << 2 << "A" << Status::Conflict << "This question is not the one shown.";
        // E is a letter the bank has a column for, but this question fills just four of them.
        QTest::newRow("E of four answers") << "a" << 1 << "E" << Status::Unprocessable
                                           << "\"E\" is not an answer to this question.";
        QTest::newRow("typed answer to a choice")
            << "a" << 1 << "" << Status::Unprocessable << "This question takes no typed answer.";
        QTest::newRow("no answer id")
            << "" << 1 << "A" << Status::BadRequest << "An answer needs an id of its own.";
        QTest::newRow("answer id with a blank")
            << "a b" << 1 << "A" << Status::BadRequest << "An answer needs an id of its own.";
    }

    void answerRefusals() {
        QFETCH(QString, answerId);
        QFETCH(int, question);
        QFETCH(QString, letter);
        QFETCH(Status, status);
        QFETCH(QString, message);
        SessionFixture f;
        auto s = f.session(false);
        const QByteArray t = joined(*s);
        // An empty letter in the data row selects a typed answer, which question 1 does not take.
        const Reply r = s->answer(t, letter.isEmpty() ? typed(answerId, question, "Paris", true)
                                                      : choice(answerId, question, letter));
        QCOMPARE(r.status, status);
        QCOMPARE(r.message, message);
        QVERIFY(r.view); // the page shows the taking as it stands
        // The row written when the question was shown is unchanged: a refused answer leaves no
        // trace in the results.
        QCOMPARE(f.responses("js"), QStringList{"11:||"});
        // The answer itself would be acceptable; the unknown token alone gets it refused.
        QCOMPARE(s->answer("nobody's token", choice("b", 1, "A")).status, Status::NotJoined);
    }

    void anAnswerSentTwiceIsRecordedOnce() {
        SessionFixture f;
        // The answer is revealed after more than one wrong answer.
        f.setOptions([](testing::FileOptsRow& o) {
            // nAttempts switches the reveal on and nbrAtt is the number of wrong answers still
            // allowed: with 1, the second wrong answer reveals.
            o.nAttempts = true;
            o.nbrAtt = 1;
        });
        auto s = f.session(false);
        const QByteArray t = joined(*s);
        QCOMPARE(s->answer(t, choice("x1", 1, "A")).status, Status::Ok);
        // The same attempt again (its reply was lost): nothing is recorded, not
        // even what it now says, and it is not a second wrong answer.
        Reply r = s->answer(t, choice("x1", 1, "C"));
        QCOMPARE(r.status, Status::Ok);
        // The repeat carried C, but the view still has A: the attempt id decides, not the content.
        QCOMPARE(r.view->question->chosen, QStringLiteral("A"));
        QVERIFY(feedback(r).revealed.isEmpty());
        QCOMPARE(f.responses("js"), QStringList{"11:A|N|"});
        // A new id makes this a second wrong answer. Two is more than the one allowed, so the
        // right answer is shown, and the row now holds C.
        r = s->answer(t, choice("x2", 1, "C"));
        QCOMPARE(feedback(r).revealed, QStringLiteral("The Correct Answer Is:  B"));
        QCOMPARE(f.responses("js"), QStringList{"11:C|N|"});
    }

    // A typed answer is sent in two ways: while the box is still open, when it is stored untouched
    // and not graded, and on leaving, when it is trimmed and graded.
    void typedAnswersAreStoredAsTypedThenGradedOnLeaving() {
        SessionFixture f;
        auto s = f.session(false);
        const QByteArray t = joined(*s);
        s->navigate(t, 3);
        Reply r = s->answer(t, typed("t1", 3, "  paris ", false));
        QCOMPARE(r.status, Status::Ok);
        QCOMPARE(r.view->question->typed, QStringLiteral("  paris "));
        // The blanks are kept and the result is empty. Rows come in DBQ order and question 4 has
        // not been shown yet, so the last row is that of question 3.
        QCOMPARE(f.responses("js").last(), QStringLiteral("13:T||  paris "));
        // An empty box stores nothing, as in the window.
        QCOMPARE(s->answer(t, typed("t2", 3, "", false)).status, Status::Ok);
        QCOMPARE(f.responses("js").last(), QStringLiteral("13:T||  paris "));
        // The same text, now on leaving: "  paris " becomes "paris" and matches, so the result is
        // Y.
        r = s->answer(t, typed("t3", 3, "  paris ", true));
        QCOMPARE(r.view->question->typed, QStringLiteral("paris"));
        QCOMPARE(f.responses("js").last(), QStringLiteral("13:T|Y|paris"));
        // 65536 characters is one more than the limit.
        QCOMPARE(s->answer(t, typed("t4", 3, QString(65536, u'x'), false)).message,
                 QStringLiteral("The answer is longer than 65535 characters."));
        // An essay is never graded by itself.
        s->navigate(t, 4);
        // The text that is right for question 3 gets no result here, even on leaving.
        s->answer(t, typed("t5", 4, "paris", true));
        QCOMPARE(f.responses("js").last(), QStringLiteral("14:T||paris"));
        // A reload shows what was stored.
        QCOMPARE(s->navigate(t, 3).view->question->typed, QStringLiteral("paris"));
    }

    void revealAfterSeconds() {
        // The same steps run as practice and as an exam, on a new fixture each time. The expected
        // values depend on exam, so the exam pass proves that the help stays hidden with the
        // option on.
        for (const bool exam : {false, true}) {
            SessionFixture f;
            f.setOptions([](testing::FileOptsRow& o) {
                // sSeconds switches the reveal by time on; nbrSec is the number of seconds until
                // it comes.
                o.sSeconds = true;
                o.nbrSec = 10;
            });
            auto s = f.session(exam);
            const QByteArray t = joined(*s);
            QCOMPARE(feedback(s->state(t)).clockShown, !exam);
            QCOMPARE(feedback(s->state(t)).clockRunning, !exam);
            // One second short of the limit: the clock shows 9 and nothing is revealed. The next
            // second reaches 10 and reveals the answer.
            f.clock.advance(9'000);
            QCOMPARE(feedback(s->state(t)).clockText, exam ? QString() : QStringLiteral("9 sec"));
            QVERIFY(feedback(s->state(t)).revealed.isEmpty());
            f.clock.advance(1'000);
            // A copy, because the reply it comes from is gone at the end of this statement.
            const FeedbackView after = feedback(s->state(t));
            QCOMPARE(after.revealed,
                     exam ? QString() : QStringLiteral("The Correct Answer Is:  B"));
            QVERIFY(!after.clockRunning);
            // A right answer in time stops the clock: nothing is revealed.
            s->navigate(t, 2);
            // Question 2 is answered after 5 seconds. Another 10 pass, 15 in total and well over
            // the limit, and still nothing is revealed.
            f.clock.advance(5'000);
            s->answer(t, choice("r", 2, "B"));
            f.clock.advance(10'000);
            QVERIFY(feedback(s->state(t)).revealed.isEmpty());
        }
    }

    void lightsAfterEachAnswer() {
        for (const bool exam : {false, true}) {
            SessionFixture f;
            f.setOptions([](testing::FileOptsRow& o) {
                // 99 is far above the one wrong answer given here, so no reveal mixes with the
                // lights.
                o.nAttempts = true;
                o.nbrAtt = 99;
            });
            auto s = f.session(exam);
            const QByteArray t = joined(*s);
            const QString wrong = exam ? QString() : QStringLiteral("Wrong");
            const QString right = exam ? QString() : QStringLiteral("Right");
            QCOMPARE(feedback(s->answer(t, choice("a", 1, "A"))).light, wrong);
            QCOMPARE(feedback(s->answer(t, choice("b", 1, "B"))).light, right);
            // Question 2 has no light because it has no result yet, although question 1 was just
            // answered right.
            QCOMPARE(feedback(s->navigate(t, 2)).light, QString()); // not answered yet
            QCOMPARE(feedback(s->navigate(t, 1)).light, right);     // its stored result
        }
    }

    void revealAfterWrongAnswers() {
        for (const bool exam : {false, true}) {
            SessionFixture f;
            f.setOptions([](testing::FileOptsRow& o) {
                o.nAttempts = true;
                o.nbrAtt = 1;
            });
            auto s = f.session(exam);
            const QByteArray t = joined(*s);
            // A true/false question, so the reveal names the label "False" where a multiple choice
            // question names the letter.
            s->navigate(t, 2);
            // The first wrong answer is still within the one allowed. The next has the same letter
            // but another id, so it counts as the second and reveals.
            QVERIFY(feedback(s->answer(t, choice("a", 2, "A"))).revealed.isEmpty());
            QCOMPARE(feedback(s->answer(t, choice("b", 2, "A"))).revealed,
                     exam ? QString() : QStringLiteral("The Correct Answer Is:  False"));
            // Shown again, the question starts its count again.
            s->navigate(t, 1);
            // The two wrong answers given before no longer count, so nothing is revealed on coming
            // back.
            QVERIFY(feedback(s->navigate(t, 2)).revealed.isEmpty());
        }
    }

    // Offering a hint and showing it are separate: the view first says that there is one, and the
    // text comes after the student asks.
    void hints() {
        for (const bool exam : {false, true}) {
            SessionFixture f;
            f.setOptions([](testing::FileOptsRow& o) { o.sHints = true; });
            auto s = f.session(exam);
            const QByteArray t = joined(*s);
            QCOMPARE(feedback(s->state(t)).hintOffered, !exam);
            QVERIFY(feedback(s->state(t)).hint.isEmpty()); // not before it is asked for
            QCOMPARE(feedback(s->hint(t)).hint,
                     exam ? QString() : QStringLiteral("Think of the Seine"));
            // A question without notes offers no hint.
            QVERIFY(!feedback(s->navigate(t, 2)).hintOffered);
            // Asking anyway on a question without notes gives no text either.
            QVERIFY(feedback(s->hint(t)).hint.isEmpty());
        }
    }

    // The score may be hidden from the student; the stored score and what the instructor hears
    // must be the same in both rows.
    void finishScoresOnce_data() {
        QTest::addColumn<bool>("hideScore");
        QTest::newRow("score shown") << false;
        QTest::newRow("score hidden") << true;
    }

    void finishScoresOnce() {
        QFETCH(bool, hideScore);
        SessionFixture f;
        // sScore set means that the score is hidden, not shown.
        f.setOptions([&](testing::FileOptsRow& o) { o.sScore = hideScore; });
        auto s = f.session(true);
        QStringList told;
        // Keeps just the finish events, so the size of the list tells how often the taking was
        // scored.
        s->onEvent([&](const SessionEvent& e) {
            if (e.kind == SessionEvent::Kind::Finished)
                told << e.studentId + QLatin1Char(' ') + e.score;
        });
        const QByteArray t = joined(*s);
        s->answer(t, choice("a", 1, "B"));
        s->navigate(t, 2);
        s->answer(t, choice("b", 2, "A"));
        Reply r = s->finish(t);
        QCOMPARE(r.status, Status::Ok);
        QVERIFY(r.view->finished);
        // A finished view has no question, so a page must look at finished before it reads one.
        QVERIFY(!r.view->question);
        // 1 of 4 right.
        QCOMPARE(r.view->result, hideScore ? QString()
                                           : QStringLiteral("Score = 25\nTotal Number of Questions "
                                                            "= 4\nNumber of Correct Answers = 1"));
        QCOMPARE(told, QStringList{"js 25"}); // the instructor is told the score all the same
        QCOMPARE(f.history("js"), QStringLiteral("4/1/25"));

        // Finishing again, answering and moving are conflicts once the taking has ended. The rows
        // and the number of events below show that none of them changed or scored anything again.
        r = s->finish(t);
        QCOMPARE(r.status, Status::Conflict);
        QCOMPARE(r.message, QStringLiteral("This test is already finished."));
        QVERIFY(r.view->finished); // the page still shows the end
        QCOMPARE(s->answer(t, choice("c", 2, "B")).status, Status::Conflict);
        QCOMPARE(s->navigate(t, 1).status, Status::Conflict);
        // Questions 3 and 4 were not shown before the finish, so they have no rows, yet they count
        // in the total of 4.
        QCOMPARE(f.responses("js"), (QStringList{"11:B|Y|", "12:A|N|"}));
        QCOMPARE(told.size(), 1);
    }

    // Under a time limit (2 minutes, with 50 % extra time: 3) the view
    // carries the seconds left and, from one minute left, the warning; at
    // zero the session finishes the taking by itself, the typed answer sent
    // so far graded first; what comes after is not recorded.
    void aTimedTakingEndsByItselfAtZero() {
        SessionFixture f;
        f.setOptions([](testing::FileOptsRow& o) { o.timeLimit = 2; });
        f.results.exec("UPDATE student SET ExtraTime = 50 WHERE id = 'JS'");
        // Built directly to pass the fixture's wall clock as the last argument. Both clocks come
        // from the same ManualClock and move together; the two arguments before it have to be
        // given to reach it.
        BrowserSession s(f.setup(true), f.clock.clock(), testing::clockSeededSource(),
                         testing::ResultsStore::kDefaultPatience, f.clock.wallClock());
        QStringList told;
        s.onEvent([&](const SessionEvent& e) {
            if (e.kind == SessionEvent::Kind::Finished)
                told << e.studentId + QLatin1Char(' ') + e.score;
        });
        const JoinReply j = s.join(s.joinCode(), "js", kAddress);
        QVERIFY(j.view && j.view->timeLimit);
        // 2 minutes and half as much again make 3 minutes, or 180 seconds.
        QCOMPARE(j.view->timeLimit->secondsLeft, qint64(180));
        QCOMPARE(j.view->timeLimit->timeLeft, QStringLiteral("Time left: 3:00"));
        QVERIFY(j.view->timeLimit->warning.isEmpty());
        const QByteArray t = j.token;
        s.answer(t, choice("a", 1, "B")); // right
        s.navigate(t, 3);
        // Not sent as leaving, so question 3 has a text but no result when the time runs out.
        s.answer(t, typed("b", 3, "paris", false)); // stored, not graded yet

        // 119 of 180 seconds leave 61, one too many for the warning, and finishTimedOut has
        // nothing to end. One second later 60 are left and the warning appears.
        f.clock.advance(119'000);
        QVERIFY(s.state(t).view->timeLimit->warning.isEmpty());
        QCOMPARE(s.finishTimedOut(), 0);
        f.clock.advance(1'000);
        Reply r = s.state(t);
        QCOMPARE(r.view->timeLimit->secondsLeft, qint64(60));
        QCOMPARE(r.view->timeLimit->warning, QString::fromLatin1(testing::kOneMinuteLeft));

        f.clock.advance(60'000);
        // The return value is the number of takings ended by this call. The second call returns 0,
        // so a taking that has ended is not scored again.
        QCOMPARE(s.finishTimedOut(), 1);
        QCOMPARE(s.finishTimedOut(), 0); // once
        // Question 1 and the typed answer to question 3 make 2 of 4. Without grading the stored
        // text first, the score would be 25.
        QCOMPARE(told, QStringList{"js 50"});
        r = s.state(t);
        // Reading the state of a taking that has ended still succeeds, so the page can show the
        // result.
        QCOMPARE(r.status, Status::Ok);
        QVERIFY(r.view->finished && !r.view->timeLimit);
        QCOMPARE(r.view->result, QString::fromLatin1(testing::kTimeIsUp) +
                                     "\n\nScore = 50\nTotal Number of Questions = 4\n"
                                     "Number of Correct Answers = 2");
        QCOMPARE(f.history("js"), QStringLiteral("4/2/50"));
        // Questions 2 and 4 were not shown but have empty rows here, unlike in a taking without a
        // time limit that the student finishes.
        QCOMPARE(f.responses("js"), (QStringList{"11:B|Y|", "12:||", "13:T|Y|paris", "14:||"}));
        QCOMPARE(s.answer(t, choice("c", 3, "A")).status, Status::Conflict);
        // The time used is stored in seconds, here the whole limit with the extra time.
        QCOMPARE(f.results.scalar("SELECT timeused FROM test").toInt(), 180);
    }

    // A student joining again (the browser or the session gone) carries on
    // with the same taking and the time it has left; an answer that comes
    // after the end is refused, a typed one taken as the box stood; joined
    // after the time ran out, the taking is shown finished at once.
    void joiningAgainResumesOrFindsTheTakingFinished() {
        SessionFixture f;
        f.setOptions([](testing::FileOptsRow& o) { o.timeLimit = 2; });
        // Opens sessions on the same databases and clocks, so a second one finds what the first
        // left behind, as after a restart.
        const auto session = [&] {
            return std::make_unique<BrowserSession>(
                f.setup(true), f.clock.clock(), testing::clockSeededSource(),
                testing::ResultsStore::kDefaultPatience, f.clock.wallClock());
        };
        {
            // The first session ends with this block while both takings are unfinished; what the
            // second knows of them comes from the stored data.
            auto first = session();
            first->answer(joined(*first), choice("a", 1, "B"));
            first->answer(joined(*first, "s01"), choice("a", 1, "A"));
        }
        f.clock.advance(30'000);
        auto second = session();
        const JoinReply j = second->join(second->joinCode(), "js", kAddress);
        QCOMPARE(j.view->question->chosen, QStringLiteral("B"));
        // 30 of 120 seconds passed while no session was open, and they count: 90 are left.
        QCOMPARE(j.view->timeLimit->secondsLeft, qint64(90));
        // One row each for js and s01: joining again did not start a new taking.
        QCOMPARE(f.results.scalar("SELECT count(*) FROM test").toInt(), 2);
        // The late text further down is taken for the question shown, so question 3 has to be on
        // the page first.
        second->navigate(j.token, 3);

        // 30 and 90 seconds use up the 120. finishTimedOut is not called, so the end has to be
        // noticed when the answer arrives.
        f.clock.advance(90'000);
        // No tick came yet: a text typed for the question shown is what its
        // box held at the end, stored and graded before the taking ends.
        Reply late = second->answer(j.token, typed("b", 3, "Paris", false));
        QCOMPARE(late.status, Status::Ok);
        // The answer was sent without leaving, yet it is graded, because the taking ends with it:
        // with question 1 that makes 2 of 4.
        QVERIFY(late.view->finished);
        QCOMPARE(f.history("js"), QStringLiteral("4/2/50"));
        QCOMPARE(f.responses("js").at(2), QStringLiteral("13:T|Y|Paris"));

        // s01 comes back after the end.
        const JoinReply back = second->join(second->joinCode(), "s01", kAddress);
        QCOMPARE(back.status, Status::Ok);
        QVERIFY(back.view->finished);
        // The text differs from the one shown when the time runs out during a session: here the
        // student learns of it on coming back.
        QVERIFY(back.view->result.startsWith(QString::fromLatin1(testing::kTimeWasUp)));
        // The one answer of s01 was wrong, so the score is 0 of 4.
        QCOMPARE(f.history("s01"), QStringLiteral("4/0/0"));
        // and the next join is a new taking with the whole time.
        const JoinReply anew = second->join(second->joinCode(), "s01", kAddress);
        QCOMPARE(anew.view->timeLimit->secondsLeft, qint64(120));
        // The second taking has a row without a score, which history gives as an empty string.
        QCOMPARE(f.history("s01", 2), QString());
        // A choice that comes too late is refused and the taking ends without it.
        f.clock.advance(121'000);
        // 121 of 120 seconds have passed. B would be right, but the score stays 0: a late choice
        // is dropped, unlike the late text above.
        late = second->answer(anew.token, choice("c", 1, "B"));
        QCOMPARE(late.status, Status::Conflict);
        QCOMPARE(late.message, QString::fromLatin1(kAnswerTooLate));
        QVERIFY(late.view->finished);
        QCOMPARE(f.history("s01", 2), QStringLiteral("4/0/0"));
    }

    void aTestWithoutQuestionsCanOnlyBeFinished() {
        SessionFixture f;
        auto s = f.session(false, QStringLiteral("Empty"));
        const QByteArray t = joined(*s);
        Reply r = s->state(t);
        QCOMPARE(r.view->setFailure,
                 QStringLiteral("The test \"Empty\" has no questions. There are no questions in "
                                "this test - d -- Select the Finish button"));
        QVERIFY(!r.view->question);
        // With no questions, number 1 is out of range like any other, so the answer is refused as
        // not found.
        QCOMPARE(s->answer(t, choice("a", 1, "A")).status, Status::NotFound);
        r = s->finish(t);
        QVERIFY(r.view->finished);
        QCOMPARE(r.view->result,
                 QStringLiteral("The test has no questions, so it cannot be scored."));
        // The view says finished, but the score in the row stays NULL, so history gives an empty
        // string and not "(none)".
        QCOMPARE(f.history("js"), QString()); // the history row keeps its start values
    }

    void picturesGoByQuestionOfTheCallersTaking() {
        SessionFixture f;
        auto s = f.session(true);
        const QByteArray t = joined(*s);
        // The picture is asked for by token and question number; the caller never handles a path.
        const PictureReply p = s->picture(t, 1);
        QCOMPARE(p.status, Status::Ok);
        QVERIFY(p.png.startsWith("\x89PNG"));
        // Decoding the bytes gives the size of the image that the fixture painted, so the whole
        // picture came through and not just its header.
        QCOMPARE(QImage::fromData(p.png, "PNG").size(), QSize(12, 8));
        QCOMPARE(s->picture(t, 2).message, QStringLiteral("This question has no picture."));
        QCOMPARE(s->picture(t, 5).status, Status::NotFound);
        QCOMPARE(s->picture("not a token", 1).status, Status::NotJoined);

        // A picture file that went away says so without naming it.
        SessionFixture g;
        // A second fixture, because its picture file is deleted. The join still succeeds; the loss
        // shows when the picture is asked for.
        QVERIFY(QFile::remove(g.pictureFile));
        auto s2 = g.session(true);
        const PictureReply gone = s2->picture(joined(*s2), 1);
        QCOMPARE(gone.status, Status::NotFound);
        QCOMPARE(gone.message, QStringLiteral("The picture cannot be shown."));
    }

    // The rows pair a bank, a random test name and the name asked for with the test that should
    // result. An empty chosen means that the session must refuse to open.
    void theTestIsChosenAsTheSelectionWindowChoosesIt_data() {
        QTest::addColumn<QString>("file");       // "bank", "shell" or "missing"
        QTest::addColumn<QString>("randomFile"); // the random test name under code "f", or none
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("chosen"); // empty: refused with `message`
        QTest::addColumn<QString>("message");
        const QString notSelected =
            QStringLiteral("No Test has been selected, please select a test");
        // The name comes back in the bank's spelling, not as it was asked for.
        QTest::newRow("letter case ignored") << "bank"
                                             << ""
                                             << "unit 1"
                                             << "Unit 1"
                                             << "";
        QTest::newRow("not a test of the file") << "bank"
                                                << ""
                                                << "Unit 9"
                                                << "" << notSelected;
        QTest::newRow("no test") << "bank"
                                 << ""
                                 << ""
                                 << "" << notSelected;
        // With a random entry set up, asking for no test gives that entry; without one, the row
        // above is refused.
        QTest::newRow("random from the file") << "bank"
                                              << "Quiz A"
                                              << ""
                                              << "Quiz A"
                                              << "";
        QTest::newRow("random entry by name") << "bank"
                                              << "Quiz A"
                                              << "quiz a"
                                              << "Quiz A"
                                              << "";
        // Unit 1 is in the bank, but under code "f" the random entry takes the place of the bank's
        // own tests.
        QTest::newRow("a test where only the random entry is listed") << "bank"
                                                                      << "Quiz A"
                                                                      << "Unit 1"
                                                                      << "" << notSelected;
        QTest::newRow("the template shell")
            << "shell"
            << ""
            << "Unit 1"
            << ""
            << "This is a system file and reserved name, select another";
    }

    void theTestIsChosenAsTheSelectionWindowChoosesIt() {
        QFETCH(QString, file);
        QFETCH(QString, randomFile);
        QFETCH(QString, test);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        SessionFixture f;
        if (!randomFile.isEmpty())
            f.setOptions([&](testing::FileOptsRow& o) {
                // These three fields set up the random entry: the code, the number of questions to
                // draw and the name it goes by.
                o.ranOpt = QStringLiteral("f");
                o.selNbr = 2;
                o.ranFileName = randomFile;
            });
        SessionSetup setup = f.setup(false, test);
        if (file == QLatin1String("shell"))
            setup.bankPath = f.dirs.file("TMSHELL.TPL");
        try {
            BrowserSession s(setup, f.clock.clock());
            // If a session opens where a refusal was expected, chosen is empty and this comparison
            // fails against the name of the test.
            QCOMPARE(s.test(), chosen);
            // Under "f" two questions are drawn from the whole file.
            if (!randomFile.isEmpty()) {
                const JoinReply r = s.join(s.joinCode(), "js", kAddress);
                // Two of the bank's four questions, as selNbr says, and the taking is stored under
                // the random name instead of a test of the bank.
                QCOMPARE(r.view->question->count, 2);
                QCOMPARE(f.results.scalar("SELECT testname FROM test").toString(), randomFile);
            }
        } catch (const DbError& e) {
            QCOMPARE(e.message(), message);
            // A refusal is right just for rows that expect no test; an unexpected one fails here
            // even if the message fits.
            QVERIFY(chosen.isEmpty());
        }
    }

    void aMissingFileIsRefusedByName() {
        SessionFixture f;
        SessionSetup setup = f.setup(false);
        setup.bankPath = f.dirs.file("gone.tbd");
        try {
            BrowserSession s(setup, f.clock.clock());
            // Reached when the constructor does not throw, so a session on a missing file cannot
            // pass unnoticed.
            QFAIL("a missing file was opened");
        } catch (const DbError& e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(setup.bankPath));
        }
    }

    // Writes each event as one line and compares the whole list, so a missing, doubled or
    // misplaced event shows.
    void theInstructorIsToldOfEachStep() {
        SessionFixture f;
        auto s = f.session(false);
        QStringList told;
        s->onEvent([&](const SessionEvent& e) {
            // Indexed by the numeric value of the kind, so the names must stay in the order of the
            // enumeration, and a new kind needs an entry here.
            const char* kinds[] = {"joined", "answered", "finished"};
            told << QStringLiteral("%1 %2 #%3 dbq %4 %5/%6 %7")
                        .arg(QLatin1String(kinds[static_cast<int>(e.kind)]), e.studentId)
                        .arg(e.taking)
                        .arg(e.dbq)
                        .arg(e.answered)
                        .arg(e.questions)
                        .arg(e.score);
        });
        const QByteArray t = joined(*s, "JS");
        joined(*s, "s01");
        s->answer(t, choice("a", 1, "A"));
        s->answer(t, choice("a", 1, "A")); // sent twice: told once
        s->answer(t, choice("b", 1, "B")); // the same question again
        s->navigate(t, 3);
        s->answer(t, typed("c", 3, "Paris", true));
        s->finish(t);
        // The count goes by questions, not answers: the second answer to question 1 leaves it at
        // 1/4, and question 3 makes it 2/4. Joined and finished events have dbq 0, and the score
        // is empty until the finish, where 2 of 4 gives 50.
        QCOMPARE(told, (QStringList{"joined JS #1 dbq 0 0/4 ", "joined s01 #2 dbq 0 0/4 ",
                                    "answered JS #1 dbq 11 1/4 ", "answered JS #1 dbq 11 1/4 ",
                                    "answered JS #1 dbq 13 2/4 ", "finished JS #1 dbq 0 2/4 50"}));
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestBrowserSession)
#include "tst_browsersession.moc"
