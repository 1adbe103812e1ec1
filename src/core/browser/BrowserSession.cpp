/*
 * Runs one test session for students who answer in a browser: join turns a code and an ID into a
 * token, and later requests use that token to reach the student's own taking, which does the
 * storing and grading. Question requests return a view of the taking as it now stands, built by
 * viewOf, so a page can redraw itself even after a refusal. The time limit is enforced both when
 * requests arrive and by finishTimedOut, and both go through finishIfTimeIsUp. Failures of the
 * data file are sorted into passing ones, which leave the taking open for another try, and lasting
 * ones.
 */
#include "browser/BrowserSession.h"

#include "authoring/PictureSize.h"
#include "data/DbError.h"
#include "testing/Admission.h"
#include "testing/Grading.h"
#include "testing/TakingSteps.h"
#include "testing/TestChoice.h"

#include <QBuffer>
#include <QImageWriter>

#include <deque>

namespace tobrin::browser {

namespace {

using testing::PracticeFeedback;

// The pictures of a session kept ready in memory, all together.
constexpr qint64 kPictureCacheBytes = 32 * 1024 * 1024;

// Compares against ASCII ranges rather than using isLetter, so "a7-B_" passes while a letter with
// an accent does not. The length limit bounds what each remembered id can cost in memory.
bool isAnswerIdForm(const QString& id) {
    if (id.isEmpty() || id.size() > kMaxAnswerIdChars)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                        (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

// "A. Berlin"; the letter and its point alone when the answer is blank.
QString choiceLabel(const QString& letter, const QString& text) {
    // simplified() also folds line breaks, so an answer typed as " New", a line break and "York "
    // becomes "A. New York" on one line.
    const QString words = text.simplified();
    return words.isEmpty() ? letter + QLatin1Char('.') : letter + QStringLiteral(". ") + words;
}

// A failure that may pass when the request is sent again.
bool isPassing(const DbError& e) {
    // The answer decides whether a taking survives: at the finish, a passing failure leaves it
    // open to be tried again, while any other failure ends it.
    return e.isBusy() || e.isConnectionLost();
}

} // namespace

// Everything the session keeps for one joined student. The entry owns its Taking, and m_takings
// holds the entry under the student's token. Once finished is set, viewOf shows only result, and
// no further answer, move or hint is accepted.
struct BrowserSession::Entry {
    Entry(std::unique_ptr<testing::Taking> t, const testing::PracticeSettings& settings,
          const testing::PracticeClock& clock)
        : taking(std::move(t)), practice(settings, clock) {}

    int number = 0;
    QString id;
    std::unique_ptr<testing::Taking> taking;
    PracticeFeedback practice;
    bool finished = false;
    // Set as well when the finish at time-up failed for good. It stays false after Finish was
    // pressed, so finishIfTimeIsUp returns false for such a taking.
    bool overByTime = false; // finished when its time ran out
    testing::TimeWatch watch;
    QString result; // what the finished page says
    QString score;  // the recorded score, in its shortest form
    // Ids of the answers recorded, oldest first, so that a repeat records nothing.
    QSet<QString> answerIds;
    // Holds the same ids as answerIds. The set makes the look-up quick, and the queue tells which
    // id to drop first.
    std::deque<QString> answerOrder;
    // A set, so that changing the answer to question 3 twice still counts as one answered question
    // in the events.
    QSet<int> answered; // questions (within the set) with an answer stored

    // The id must not be remembered already: a second copy in the queue would outlive its entry in
    // the set. answer() ensures this by looking in answerIds first. When the limit is passed, the
    // oldest id goes from both containers, and a repeat of that answer would then be handled as a
    // new one.
    void remember(const QString& answerId) {
        answerIds.insert(answerId);
        answerOrder.push_back(answerId);
        while (answerOrder.size() > static_cast<size_t>(kRememberedAnswers)) {
            answerIds.remove(answerOrder.front());
            answerOrder.pop_front();
        }
    }
};

// The parameter clock has been moved from by the time m_limiter is built, so m_limiter takes the
// member m_clock, which must therefore be declared before it in the class.
BrowserSession::BrowserSession(const SessionSetup& setup, testing::PracticeClock clock,
                               testing::UniformSource draw, std::chrono::milliseconds patience,
                               testing::WallClock wallClock)
    : m_clock(std::move(clock)), m_wallClock(std::move(wallClock)), m_draw(std::move(draw)),
      m_patience(patience), m_results(setup.paths, patience), m_limiter(m_clock) {
    // The paths and the test type go into m_state first, because choosing the test and reading the
    // practice settings both work from it.
    m_state.paths = setup.paths;
    m_state.testType = setup.exam ? QStringLiteral("e") : QStringLiteral("p");
    m_test = testing::chooseTest(m_state, setup.bankPath, setup.test);
    m_practice = testing::PracticeSettings::from(m_state);
    m_joinCode = newJoinCode();
}

BrowserSession::~BrowserSession() = default;

// Gives a borrowed pointer, or null for a malformed or unknown token. The map keeps the ownership,
// so callers must not delete the entry.
BrowserSession::Entry* BrowserSession::find(const QByteArray& token) {
    if (!isTokenForm(token))
        return nullptr;
    const auto it = m_takings.constFind(token);
    return it == m_takings.constEnd() ? nullptr : it.value().get();
}

// Takes its figures from the entry at the moment of the call, so callers update the entry first:
// answer() adds to answered, and recordFinish sets the score, before they call this. A taking that
// ended through a failure is reported with an empty score. Does nothing when no receiver is set.
void BrowserSession::emitEvent(SessionEvent::Kind kind, const Entry& e, qint64 dbq) {
    if (!m_events)
        return;
    SessionEvent ev;
    ev.kind = kind;
    ev.taking = e.number;
    ev.studentId = e.id;
    ev.dbq = dbq;
    ev.answered = static_cast<int>(e.answered.size());
    ev.questions = e.taking->hasSet() ? e.taking->setSize() : 0;
    if (kind == SessionEvent::Kind::Finished)
        ev.score = e.score;
    m_events(ev);
}

// Without a reason the result is the score message alone, and with one the two are parted by a
// blank line. When the score is hidden and there is no reason, the result is empty.
void BrowserSession::recordFinish(Entry& e, const testing::FinishResult& result, const char* why) {
    // The instructor is told the score even when the student is not.
    e.score = testing::scoreText(result.score);
    QString text = why ? QString::fromLatin1(why) : QString();
    if (!m_state.hideScore)
        text +=
            (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + testing::scoreMessage(result);
    e.result = text;
    e.finished = true;
    emitEvent(SessionEvent::Kind::Finished, e);
}

// Returns true when the taking is over by time, whether now or earlier, and false when it is still
// running or was finished by hand. Without typed text, the answer already stored for a
// short-answer question on show is used instead. May throw a passing DbError.
bool BrowserSession::finishIfTimeIsUp(Entry& e, const std::optional<QString>& typed) {
    if (e.overByTime)
        return true;
    testing::Taking& t = *e.taking;
    if (e.finished || !t.timeIsUp())
        return false;
    // What the student typed and the page sent last stands for the box on
    // the screen: graded and stored first, as the window does at zero.
    std::optional<QString> onScreen = typed;
    if (!onScreen && t.hasCurrent() && t.current().question.isType("sa") &&
        !t.current().response.answer.isNull())
        onScreen = t.current().response.answer.toString();
    try {
        recordFinish(e, t.finishAtTimeUp(onScreen), testing::kTimeIsUp);
    } catch (const DbError& err) {
        // finishAtTimeUp throws before recordFinish has begun, so the entry is still unfinished
        // here and the next call starts the same finish again.
        if (isPassing(err))
            throw; // tried again with the next request or tick
        e.result = err.message();
        e.finished = true;
        emitEvent(SessionEvent::Kind::Finished, e);
    }
    e.overByTime = true;
    return true;
}

int BrowserSession::finishTimedOut() {
    int finished = 0;
    for (const std::shared_ptr<Entry>& e : std::as_const(m_takings)) {
        try {
            // The test of finished comes first because finishIfTimeIsUp returns true again for a
            // taking that ran out earlier, which would be counted at each tick. With one taking
            // already over, one just out of time and one still running, the sum is 1.
            finished += !e->finished && finishIfTimeIsUp(*e);
        } catch (const DbError&) {
            // Busy or out of reach for now: the next tick tries again.
        }
    }
    return finished;
}

// Fills the view in stages and returns early at the first thing that is lacking: a finished taking
// gives only its result, and one without a set gives only the time and the failure. Building a
// view is not a pure read, as it also moves on the time watch and the practice state.
TakingView BrowserSession::viewOf(Entry& e) {
    TakingView v;
    v.student = e.id;
    v.test = m_test;
    v.finishQuestion = QString::fromLatin1(testing::kFinishQuestion);
    if (e.finished) {
        v.finished = true;
        v.result = e.result;
        return v;
    }
    testing::Taking& t = *e.taking;
    if (const std::optional<qint64> left = t.secondsLeft()) {
        TimeLimitView limit;
        limit.secondsLeft = *left;
        limit.timeLeft = testing::timeLeftText(*left);
        // The watch is told the seconds left before it is asked whether it has warned, so this
        // very view can already carry the warning.
        e.watch.check(*left);
        if (e.watch.warned())
            limit.warning = QString::fromLatin1(testing::kOneMinuteLeft);
        v.timeLimit = limit;
    }
    if (!t.hasSet()) {
        v.setFailure = t.setFailure();
        return v;
    }
    if (!t.hasCurrent())
        return v; // the first question could not be read yet: asking again tries once more
    // Comes before the feedback is read below, so that the view shows the practice state as of
    // this request.
    e.practice.tick();

    const testing::ShownQuestion& s = t.current();
    const testing::TestQuestion& q = s.question;
    QuestionView qv;
    qv.number = s.index;
    qv.count = t.setSize();
    qv.text = q.question;
    if (q.isType("mc")) {
        qv.kind = QuestionView::Kind::Choice;
        for (int i = 0; i < q.offeredChoices(); ++i) {
            // Relies on choiceLetter giving a letter for each index below offeredChoices().
            const QString letter = *testing::choiceLetter(q, i);
            qv.choices << ChoiceView{letter,
                                     choiceLabel(letter, q.answers[static_cast<size_t>(i)])};
        }
    } else if (q.isType("tf")) {
        qv.kind = QuestionView::Kind::TrueFalse;
        qv.choices << ChoiceView{*testing::choiceLetter(q, 0), QStringLiteral("True")}
                   << ChoiceView{*testing::choiceLetter(q, 1), QStringLiteral("False")};
    } else if (q.isType("sa")) {
        qv.kind = testing::isGradedAutomatically(q.reqComp) ? QuestionView::Kind::ShortAnswer
                                                            : QuestionView::Kind::Essay;
        if (!s.response.answer.isNull())
            qv.typed = s.response.answer.toString();
    }
    // A negative index means that no choice is stored, and chosen is then left unset.
    const int chosen = testing::storedChoice(s);
    if (chosen >= 0)
        qv.chosen = *testing::choiceLetter(q, chosen);
    // Looks only at the stored path and does not open the file, so picture() can still answer
    // NotFound for a question marked as having one.
    qv.hasPicture = !q.picName.toString().isEmpty();

    // In an exam the feedback keeps its default values, so neither the right answer nor the hint
    // goes out with the page. In practice each is sent only once PracticeFeedback says it is
    // shown.
    if (m_practice.practice) {
        const PracticeFeedback& p = e.practice;
        FeedbackView& f = qv.feedback;
        if (p.light() == PracticeFeedback::Light::Right)
            f.light = QStringLiteral("Right");
        else if (p.light() == PracticeFeedback::Light::Wrong)
            f.light = QStringLiteral("Wrong");
        f.clockShown = p.timeShown();
        f.clockText = p.timeText();
        f.clockRunning = p.clockRunning();
        if (p.correctShown())
            f.revealed = p.correctText();
        f.hintOffered = p.hintButtonShown();
        if (p.notesShown())
            f.hint = p.notesText();
    }
    v.question = std::move(qv);
    return v;
}

Reply BrowserSession::ok(Entry& e) {
    Reply r;
    r.view = viewOf(e);
    return r;
}

// With an entry the reply also carries the current view, so the page can show the message and
// correct itself at once. Without one, as for an unknown token, there is nothing to show.
Reply BrowserSession::refused(Status status, const QString& message, Entry* e) {
    Reply r;
    r.status = status;
    r.message = message;
    if (e)
        r.view = viewOf(*e);
    return r;
}

Reply BrowserSession::failure(const DbError& error, Entry& e) {
    return refused(isPassing(error) ? Status::Unavailable : Status::Failed, error.message(), &e);
}

// Checks run from the cheapest to the dearest, and the data file is touched only once the code and
// the length of the ID have passed. A wrong code, an overlong ID and a refused ID each count
// against the address; a failure of the data file does not.
JoinReply BrowserSession::join(const QString& code, const QString& typedId,
                               const QString& address) {
    JoinReply r;
    const auto refuse = [&r](Status status, const QString& message) {
        r.status = status;
        r.message = message;
        return r;
    };
    if (m_stopped)
        return refuse(Status::Forbidden, QString::fromLatin1(kSessionStopped));
    if (m_limiter.blocked(address))
        return refuse(Status::TooMany, QString::fromLatin1(kTooManyAttempts));
    if (!sameJoinCode(code, m_joinCode)) {
        m_limiter.failed(address);
        return refuse(Status::Forbidden, QString::fromLatin1(kWrongJoinCode));
    }
    if (typedId.size() > kMaxIdChars) {
        m_limiter.failed(address);
        return refuse(Status::Unprocessable, QString::fromLatin1(kIdTooLong));
    }

    std::unique_ptr<testing::Taking> taking;
    try {
        // An empty optional means that the student may begin; otherwise it holds the text to show.
        const std::optional<QString> refusal = testing::refusalToBegin(
            m_test, typedId, [this](const QString& id) { return m_results.findStudent(id); });
        if (refusal) {
            m_limiter.failed(address);
            return refuse(Status::Unprocessable, *refusal);
        }
        taking = std::make_unique<testing::Taking>(m_state, m_test, typedId, m_draw, m_patience,
                                                   testing::Taking::BeforeOpening{}, m_wallClock);
    } catch (const DbError& e) {
        return refuse(isPassing(e) ? Status::Unavailable : Status::Failed, e.message());
    }

    auto entry = std::make_shared<Entry>(std::move(taking), m_practice, m_clock);
    // Counted only after all the refusals above, so failed joins leave no gaps in the numbers.
    entry->number = ++m_joined;
    entry->id = typedId;
    // Holds a result when the time had already run out as the taking was opened. No question is
    // shown then, and the finish is recorded further down.
    const std::optional<testing::FinishResult> over = entry->taking->finishedOnOpening();
    if (over) {
        entry->overByTime = true;
    } else if (entry->taking->hasSet()) {
        try {
            entry->taking->show(1);
            entry->practice.questionShown(testing::practiceQuestion(entry->taking->current()));
        } catch (const DbError&) {
            // The taking is open; the first question is read again when the page asks.
        }
    }
    r.token = newToken();
    // The entry is stored and Joined sent before recordFinish, so that the receiver hears of a
    // student joining before it hears of the same student finishing. The view comes last because
    // it depends on finished.
    m_takings.insert(r.token, entry);
    emitEvent(SessionEvent::Kind::Joined, *entry);
    if (over)
        recordFinish(*entry, *over, testing::kTimeWasUp);
    r.view = viewOf(*entry);
    return r;
}

// The common gate for state, navigate and hint. Returns the reply to send back, or nothing when
// the caller may go on, and then e is not null. If the time is up but the finish cannot be stored
// for now, the request is refused, so nothing more is done in a taking that is out of time.
std::optional<Reply> BrowserSession::reached(const QByteArray& token, bool mustBeOpen, Entry*& e) {
    e = find(token);
    if (!e)
        return refused(Status::NotJoined, QString::fromLatin1(kNotJoined));
    try {
        finishIfTimeIsUp(*e);
    } catch (const DbError& err) {
        return failure(err, *e);
    }
    if (mustBeOpen && e->finished)
        return refused(Status::Conflict, QString::fromLatin1(kAlreadyFinished), e);
    return std::nullopt;
}

Reply BrowserSession::state(const QByteArray& token) {
    Entry* e = nullptr;
    if (auto refusal = reached(token, false, e))
        return *refusal;
    testing::Taking& t = *e->taking;
    // Makes up for a first question that could not be read during join; the practice state is told
    // of the question only once it has been read.
    if (!e->finished && t.hasSet() && !t.hasCurrent()) {
        try {
            t.show(1);
            e->practice.questionShown(testing::practiceQuestion(t.current()));
        } catch (const DbError& err) {
            return failure(err, *e);
        }
    }
    return ok(*e);
}

// Does not use reached(), because a text that arrives as the time runs out has to be handed to the
// finish. The look-up of repeats comes before the checks for time and finish, so an answer
// recorded just before the end is still confirmed when it is sent again.
Reply BrowserSession::answer(const QByteArray& token, const GivenAnswer& given) {
    Entry* e = find(token);
    if (!e)
        return refused(Status::NotJoined, QString::fromLatin1(kNotJoined));
    if (!isAnswerIdForm(given.id))
        return refused(Status::BadRequest, QString::fromLatin1(kNoAnswerId), e);
    // A repeat of an answer already recorded (its reply was lost on the way):
    // answered as the taking now stands, recording nothing.
    if (e->answerIds.contains(given.id))
        return ok(*e);
    if (!e->finished && e->taking->timeIsUp()) {
        // Too late for a choice; a text typed for the question shown is what
        // its box held when the time ran out, and is stored before the end.
        const testing::Taking& t = *e->taking;
        // The text counts only if it belongs to the short-answer question on show and is within
        // the length limit. Otherwise the finish falls back on what was stored before, and the
        // student is told that the answer came too late.
        const bool typedHere =
            given.typed && t.hasCurrent() && t.current().index == given.question &&
            t.current().question.isType("sa") && given.typed->size() <= kMaxTypedChars;
        try {
            finishIfTimeIsUp(*e, typedHere ? given.typed : std::nullopt);
        } catch (const DbError& err) {
            return failure(err, *e);
        }
        if (typedHere) {
            // Reached only when the finish did not fail in passing. After a passing failure the id
            // stays unknown, so sending the same text again retries the finish with it.
            e->remember(given.id);
            return ok(*e);
        }
        return refused(Status::Conflict, QString::fromLatin1(kAnswerTooLate), e);
    }
    if (e->finished)
        return refused(Status::Conflict, QString::fromLatin1(kAlreadyFinished), e);
    testing::Taking& t = *e->taking;
    if (!t.hasSet() || given.question < 1 || given.question > t.setSize())
        return refused(Status::NotFound,
                       QStringLiteral("Question %1 is not in this test.").arg(given.question), e);
    // Only the question on show can be answered. A page that has fallen behind, say showing 4
    // while the taking is at 5, gets the current view back with the refusal.
    if (!t.hasCurrent() || t.current().index != given.question)
        return refused(Status::Conflict, QString::fromLatin1(kNotShown), e);
    // Refuses both together as well as neither. Past this point exactly one is set, so the typed
    // branch below may use given.typed without testing it.
    if (given.choice.has_value() == given.typed.has_value())
        return refused(Status::BadRequest,
                       QStringLiteral("An answer is either a choice or a typed text."), e);

    const testing::ShownQuestion& shown = t.current();
    try {
        if (given.choice) {
            std::optional<QString> letter;
            // Matches without regard to case but keeps the question's own letter: for an offered
            // "B", a sent "b" is passed on as "B".
            for (int i = 0; i < 5 && !letter; ++i) {
                const auto l = testing::choiceLetter(shown.question, i);
                if (l && l->compare(*given.choice, Qt::CaseInsensitive) == 0)
                    letter = l;
            }
            if (!letter)
                return refused(
                    Status::Unprocessable,
                    QStringLiteral("\"%1\" is not an answer to this question.").arg(*given.choice),
                    e);
            const bool right = t.answerChoice(*letter).isRight == QLatin1String("Y");
            // Comes after answerChoice, so a failure to store skips it and the page shows no
            // verdict on an answer that was not recorded.
            e->practice.choiceAnswered(right);
        } else {
            if (!shown.question.isType("sa"))
                return refused(Status::Unprocessable,
                               QStringLiteral("This question takes no typed answer."), e);
            if (given.typed->size() > kMaxTypedChars)
                return refused(Status::Unprocessable, QString::fromLatin1(kAnswerTooLong), e);
            // The page's answer box for a graded short answer is one line;
            // characters that could still upset the grading are turned into
            // blanks, as the window does when the student says Yes.
            const bool stored =
                given.leaving ? t.storeShortAnswer(*given.typed, [] { return true; }).has_value()
                              : t.storeTypedSoFar(*given.typed);
            if (!stored) {
                // Remembered even so, so that a repeat is not tried again; the question is not
                // counted as answered and no event is sent.
                e->remember(given.id);
                return ok(*e); // nothing worth storing: the window stores nothing either
            }
        }
    } catch (const DbError& err) {
        return failure(err, *e);
    }
    // A DbError has returned before this line, so the id of an answer that failed to be stored
    // stays free to be sent again.
    e->remember(given.id);
    e->answered.insert(given.question);
    emitEvent(SessionEvent::Kind::Answered, *e, t.current().question.dbq);
    return ok(*e);
}

Reply BrowserSession::navigate(const QByteArray& token, int to) {
    Entry* e = nullptr;
    if (auto refusal = reached(token, true, e))
        return *refusal;
    testing::Taking& t = *e->taking;
    if (!t.hasSet() || to < 1 || to > t.setSize())
        return refused(Status::NotFound, QStringLiteral("Question %1 is not in this test.").arg(to),
                       e);
    // Questions count from 1, so 0 stands for none shown yet.
    const int current = t.hasCurrent() ? t.current().index : 0;
    // A move to the question shown (a move sent again) changes nothing.
    if (const auto index = testing::positionIndex(t, current, to)) {
        try {
            t.show(*index);
        } catch (const DbError& err) {
            return failure(err, *e);
        }
        // Called only for a real move, so a repeated request does not announce the same question
        // to the practice state as newly shown.
        e->practice.questionShown(testing::practiceQuestion(t.current()));
    }
    return ok(*e);
}

Reply BrowserSession::hint(const QByteArray& token) {
    Entry* e = nullptr;
    if (auto refusal = reached(token, true, e))
        return *refusal;
    // The reply shows the effect only in practice, since viewOf leaves the feedback out in an
    // exam.
    e->practice.hintPressed();
    return ok(*e);
}

Reply BrowserSession::finish(const QByteArray& token) {
    // Does not go through reached(), which would answer that the taking is already finished if the
    // time ran out just now. Here that counts as success, and the student sees the result.
    Entry* e = find(token);
    if (!e)
        return refused(Status::NotJoined, QString::fromLatin1(kNotJoined));
    if (e->finished)
        return refused(Status::Conflict, QString::fromLatin1(kAlreadyFinished), e);
    try {
        // At zero the taking ends by itself, as with Finish but for the question.
        if (finishIfTimeIsUp(*e))
            return ok(*e);
        recordFinish(*e, e->taking->finish());
    } catch (const DbError& err) {
        // A passing failure leaves the taking open, so Finish can be pressed again.
        if (isPassing(err))
            return failure(err, *e);
        // As in the window: the failure is shown and the taking is over, its
        // history row keeping the values it was opened with.
        e->result = err.message();
        e->finished = true;
        emitEvent(SessionEvent::Kind::Finished, *e);
    }
    return ok(*e);
}

// Goes through find() alone, so asking for a picture does not end a taking whose time is up.
PictureReply BrowserSession::picture(const QByteArray& token, int question) {
    PictureReply r;
    Entry* e = find(token);
    if (!e) {
        r.status = Status::NotJoined;
        r.message = QString::fromLatin1(kNotJoined);
        return r;
    }
    testing::Taking& t = *e->taking;
    if (!t.hasSet() || question < 1 || question > t.setSize()) {
        r.status = Status::NotFound;
        r.message = QStringLiteral("Question %1 is not in this test.").arg(question);
        return r;
    }
    try {
        // Pictures are kept by question identifier and not by position, so students who get the
        // questions in different orders share one copy. A hit also saves reading the question.
        const qint64 dbq = t.questions().dbqAt(question);
        if (const auto it = m_pictures.constFind(dbq); it != m_pictures.constEnd()) {
            r.png = it.value();
            return r;
        }
        const QString path = t.questionAt(question).picName.toString();
        if (path.isEmpty()) {
            r.status = Status::NotFound;
            r.message = QString::fromLatin1(kNoPicture);
            return r;
        }
        const QImage image = pictures::load(path);
        // The buffer writes straight into r.png, so a failed write can leave part of a picture
        // there, which the handler below clears.
        QBuffer out(&r.png);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "png");
        if (!writer.write(image))
            throw DbError(writer.errorString());
        // Nothing is dropped to make room. With 33,000,000 of the 33,554,432 bytes used, a picture
        // of 600,000 is sent but not kept, and is encoded anew each time, while a later one of
        // 500,000 still fits.
        if (m_pictureBytes + r.png.size() <= kPictureCacheBytes) {
            m_pictures.insert(dbq, r.png);
            m_pictureBytes += r.png.size();
        }
    } catch (const DbError&) {
        // Which file is missing or why is the instructor's to know, not the browser's.
        r.status = Status::NotFound;
        r.message = QStringLiteral("The picture cannot be shown.");
        r.png.clear();
    }
    return r;
}

} // namespace tobrin::browser
