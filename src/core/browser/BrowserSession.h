#pragma once

#include "browser/JoinGate.h"
#include "browser/TakingView.h"
#include "data/AppPaths.h"
#include "data/ProgramState.h"
#include "testing/DrawSource.h"
#include "testing/PracticeFeedback.h"
#include "testing/ResultsStore.h"
#include "testing/Taking.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tobrin::browser {

// The limits of what a browser may send.
inline constexpr int kMaxIdChars = 25;          // the student table's id
inline constexpr int kMaxAnswerIdChars = 64;    // the page's own id of one answer
inline constexpr int kMaxTypedChars = 65535;    // a typed answer
inline constexpr int kRememberedAnswers = 4096; // answer ids kept per taking

inline constexpr const char* kWrongJoinCode = "The join code is not right.";
inline constexpr const char* kTooManyAttempts =
    "Too many attempts to join from this device. Wait a minute and try again.";
inline constexpr const char* kSessionStopped = "This test takes no new students.";
inline constexpr const char* kIdTooLong = "An I.D. has at most 25 characters.";
inline constexpr const char* kNotJoined = "You have not joined this test.";
inline constexpr const char* kAlreadyFinished = "This test is already finished.";
inline constexpr const char* kNotShown = "This question is not the one shown.";
inline constexpr const char* kNoAnswerId = "An answer needs an id of its own.";
inline constexpr const char* kAnswerTooLong = "The answer is longer than 65535 characters.";
inline constexpr const char* kNoPicture = "This question has no picture.";
inline constexpr const char* kAnswerTooLate =
    "The time for this test ran out before this answer came, so it was not recorded.";

// What the instructor chose for the session: the bank, the test (a name of
// the file's test list, or under codes "f" and "e" its one entry, which an
// empty name also chooses) and exam or practice.
struct SessionSetup {
    AppPaths paths;
    QString bankPath;
    QString test;
    bool exam = false;
};

// How a request ended; the web layer turns it into an HTTP status.
enum class Status {
    Ok,
    BadRequest,    // the request itself is malformed
    NotJoined,     // no taking has this token
    Forbidden,     // wrong join code, session stopped
    NotFound,      // a question not in the set, a picture that is not there
    Conflict,      // a second Finish, an answer to a question not shown
    Unprocessable, // the identification or the answer is refused
    TooMany,       // too many failed joins from the address
    Unavailable,   // the results are busy or out of reach for now: send again
    Failed,        // the results refused the change
};

struct Reply {
    Status status = Status::Ok;
    QString message;                // what refused it, as the page shows it
    std::optional<TakingView> view; // the taking as it now stands, when there is one
};

struct JoinReply : Reply {
    QByteArray token; // set when a taking was opened
};

struct PictureReply {
    Status status = Status::Ok;
    QString message;
    QByteArray png; // the picture, written anew as PNG
};

// One answer as the page sends it: its own id (made by the page, one per
// attempt; a repeated id is answered as before and records nothing), the
// question it belongs to (from 1, within the set) and either a choice letter
// or a typed text. A typed text is stored as it stands while the student is
// still on the question; `leaving` grades it, as leaving the question does.
struct GivenAnswer {
    QString id;
    int question = 0;
    std::optional<QString> choice;
    std::optional<QString> typed;
    bool leaving = false;
};

// What the instructor follows of the takings.
struct SessionEvent {
    enum class Kind { Joined, Answered, Finished };
    Kind kind = Kind::Joined;
    int taking = 0;    // within the session, from 1
    QString studentId; // as typed
    qint64 dbq = 0;    // Answered: the question
    int answered = 0;  // questions answered so far
    int questions = 0; // the set size
    QString score;     // Finished: the score in its shortest form; empty when not scored
};

// One session of a test given to browsers: the test and its options, the join
// code, the takings by token and what each browser may see of its own. Every
// rule is the test window's: each taking drives a testing::Taking with its
// practice feedback, as the window does. Single-threaded: every call comes
// from the event loop that serves the requests.
class BrowserSession {
public:
    using Events = std::function<void(const SessionEvent&)>;

    // Reads the file's administration options and finds the test as the
    // selection window does; throws DbError with the window's message. The
    // takings read the time of day (their times, their time limit) from
    // `wallClock`.
    explicit BrowserSession(
        const SessionSetup& setup, testing::PracticeClock clock = testing::steadyClock(),
        testing::UniformSource draw = testing::clockSeededSource(),
        std::chrono::milliseconds patience = testing::ResultsStore::kDefaultPatience,
        testing::WallClock wallClock = testing::systemWallClock());
    ~BrowserSession();
    BrowserSession(const BrowserSession&) = delete;
    BrowserSession& operator=(const BrowserSession&) = delete;

    const QString& joinCode() const { return m_joinCode; }
    // The test as the selection window lists it.
    const QString& test() const { return m_test; }
    bool isExam() const { return m_state.testType == QLatin1String("e"); }
    const ProgramState& options() const { return m_state; }

    void onEvent(Events events) { m_events = std::move(events); }
    // No new joins from now on; takings in progress go on to their Finish.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }
    int takings() const { return static_cast<int>(m_takings.size()); }

    // Opens a taking: the join code, then the welcome window's checks of the
    // identification. Failures count against `address`. Under a time limit an
    // unfinished taking of the student is taken up again, as at a station;
    // one whose time was up is finished at once and shown finished.
    JoinReply join(const QString& code, const QString& typedId, const QString& address);
    // Finishes every taking whose time is up, as the test window does at zero
    // (the typed answer stored so far is graded first); the web layer calls
    // it each second, and each request does it for its own taking. Returns
    // how many it finished.
    int finishTimedOut();
    // The taking as it stands; the practice clock is read first.
    Reply state(const QByteArray& token);
    Reply answer(const QByteArray& token, const GivenAnswer& given);
    // Makes question `to` current, as the window's navigation does.
    Reply navigate(const QByteArray& token, int to);
    Reply hint(const QByteArray& token);
    // Counts, scores and completes the taking; a second Finish is refused.
    Reply finish(const QByteArray& token);
    // The picture of question `question` of the caller's own taking.
    PictureReply picture(const QByteArray& token, int question);

private:
    struct Entry;

    Entry* find(const QByteArray& token);
    // Finds the taking of `token` for a request (into `e`) and finishes it
    // first when its time is up. Returns the refusal when there is no such
    // taking, that step failed, or with `mustBeOpen` the taking is finished.
    std::optional<Reply> reached(const QByteArray& token, bool mustBeOpen, Entry*& e);
    // Finishes the taking when its time is up; `typed` stands for the
    // stored typed answer of the question shown. True when it is (now) over
    // by time.
    bool finishIfTimeIsUp(Entry& e, const std::optional<QString>& typed = {});
    void recordFinish(Entry& e, const testing::FinishResult& result, const char* why = nullptr);
    TakingView viewOf(Entry& e);
    Reply ok(Entry& e);
    Reply refused(Status status, const QString& message, Entry* e = nullptr);
    Reply failure(const DbError& error, Entry& e);
    void emitEvent(SessionEvent::Kind kind, const Entry& e, qint64 dbq = 0);

    ProgramState m_state;
    QString m_test;
    QString m_joinCode;
    testing::PracticeClock m_clock;
    testing::WallClock m_wallClock;
    testing::UniformSource m_draw;
    std::chrono::milliseconds m_patience;
    testing::PracticeSettings m_practice;
    testing::ResultsStore m_results;
    JoinLimiter m_limiter;
    QHash<QByteArray, std::shared_ptr<Entry>> m_takings;
    QHash<qint64, QByteArray> m_pictures; // PNG by DBQ, while they stay small
    qint64 m_pictureBytes = 0;
    Events m_events;
    bool m_stopped = false;
    int m_joined = 0;
};

} // namespace tobrin::browser
