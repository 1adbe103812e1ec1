#pragma once

#include "data/Database.h"
#include "data/ProgramState.h"
#include "testing/DrawSource.h"
#include "testing/Grading.h"
#include "testing/ResultsStore.h"
#include "testing/TakingQuestions.h"
#include "testing/TimeLimit.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace tobrin::testing {

inline constexpr const char* kStudentNotFound = "Student Record not Found for Student ";
inline constexpr const char* kFinishQuestion =
    "This will record your responses and end the test or survey.  Are you finished? ";

// The fields of a question the test window shows and grades with.
struct TestQuestion {
    qint64 dbq = 0;
    QString question;
    std::array<QString, 5> answers; // A .. E
    QString correct;
    QString qtype;
    QVariant refCode;
    QVariant notes;
    QVariant picName;
    QVariant reqComp;

    bool isType(const char* code) const {
        return qtype.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
    }
    // How many options of a multiple-choice question are offered, from A: up
    // to the last answer that is not blank, so that a four-answer question
    // shows no empty E. When every answer is blank the choices are written in
    // the question itself, and all five are offered.
    int offeredChoices() const;
};

// The question `dbq` of an open question-bank file, as a taking shows it.
// Throws DbError when the file no longer holds it.
TestQuestion readTestQuestion(Database& bank, qint64 dbq);

// The spoken name of answer option `index` (0 for A): its letter and its text,
// "A, Berlin"; the letter alone when the text is blank.
QString answerOptionName(int index, const QString& text);

// The question shown and its response row.
struct ShownQuestion {
    int index = 0;        // within the sequence, from 1
    int listPosition = 0; // within the question list (QNbr), from 1
    QString origTest;     // code "e": the test it was drawn from
    TestQuestion question;
    ResponseRow response;
};

struct FinishResult {
    int nbrQuest = 0;
    int nbrCorrect = 0;
    double score = 0; // as read back from the history row
};

// One taking from opening to Finish, without any window: the test window and
// `tobrin-cli take` both drive it. Every answer is committed to the results
// database before the call that gives it returns.
class Taking {
public:
    // Runs once the question set is built and before anything is written; what
    // it throws ends the opening with no history row left behind.
    using BeforeOpening = std::function<void(Taking&)>;

    // Opening: finds the student (throws DbError "Student Record not Found for
    // Student <id>" when there is none), settles the recorded test name (a
    // default under "f" and "e" is also stored in the program state), builds
    // the question set, then numbers the taking and writes its history row. A
    // set that cannot be built leaves the taking open with setFailure() set.
    //
    // Under a time limit (the state's, lengthened by the student's extra
    // time) the limit runs from the history row's start as stored, so a
    // taking is never begun afresh to gain time: when the student has an
    // unfinished taking of this test and type with response rows, that one
    // is resumed (same number, its set and answers as stored) instead of a
    // new one opening; one whose time is already up is finished at once
    // (finishedOnOpening()). A new taking under a limit writes the response
    // rows of its whole set with its history row, in set order, so that a
    // resumed one holds its whole set, random draws included. `clock` gives
    // every time the taking records and measures its limit.
    Taking(ProgramState& state, const QString& selectedEntry, const QString& typedId,
           UniformSource draw = clockSeededSource(),
           std::chrono::milliseconds patience = ResultsStore::kDefaultPatience,
           const BeforeOpening& beforeOpening = {}, WallClock clock = systemWallClock());

    // A taking of a question set fixed beforehand (a printed test answered on
    // paper): recorded under `testName` with the state's test type, `set`
    // shown in its own order, and `printSet` kept in the history row. The
    // student is found and `beforeOpening` runs as above; the set must hold
    // questions of the state's current file.
    Taking(ProgramState& state, const QString& testName, const QString& typedId,
           TakingQuestions set, std::optional<int> printSet,
           std::chrono::milliseconds patience = ResultsStore::kDefaultPatience,
           const BeforeOpening& beforeOpening = {});

    const QString& recordedTestName() const { return m_key.testName; }
    int takingNumber() const { return m_key.testSeq; }
    const TakingKey& key() const { return m_key; }
    const QString& randomMode() const { return m_mode; }

    // The limit of this taking; nothing without one.
    const std::optional<TimeLimit>& timeLimit() const { return m_limit; }
    // The whole seconds left (0 once the time is up); nothing without a limit.
    std::optional<qint64> secondsLeft() const;
    bool timeIsUp() const;
    // An unfinished taking taken up again rather than a new one.
    bool resumed() const { return m_resumed; }
    // Set when a resumed taking's time was already up: it was finished as it
    // opened, counted and scored from what it had recorded.
    const std::optional<FinishResult>& finishedOnOpening() const { return m_finishedOnOpening; }

    bool hasSet() const { return m_setFailure.isEmpty(); }
    // The failure's text and the suffix of the code; empty when the set was built.
    const QString& setFailure() const { return m_setFailure; }
    const TakingQuestions& questions() const { return m_set; }
    int setSize() const { return m_set.setSize(); }

    // The question at `index` (from 1, within the set), read without showing it.
    TestQuestion questionAt(int index);
    // Makes the question at `index` (from 1, within the set) current: reads it
    // and finds its response row, adding one the first time it is shown.
    const ShownQuestion& show(int index);
    bool hasCurrent() const { return m_shown.index > 0; }
    const ShownQuestion& current() const { return m_shown; }

    // Records a choice answer on the current question: "A" .. "E", or "A" for
    // true and "B" for false. Returns the rewritten row.
    const ResponseRow& answerChoice(const QString& letter);

    // Grades and stores the typed answer of the current short-answer question
    // (leaving it, or the first step of Finish). Does nothing, and returns
    // nothing, unless the question is "sa" and the box holds more than "" or " ".
    std::optional<ShortAnswerGrade> storeShortAnswer(const QString& box,
                                                     const std::function<bool()>& removeControls);

    // Stores the text typed so far as the answer of the current short-answer
    // question, without grading it: IsRight stays as it is (grading runs when
    // the question is left). Waits only briefly for a busy file and throws
    // DbError when the row could not be written. Does nothing, and returns
    // false, under the same conditions as storeShortAnswer.
    bool storeTypedSoFar(const QString& box);

    // Counts, scores and completes the history row. Throws DbError when the set
    // has no questions; the history row then keeps its start values. A taking
    // under a limit is recorded as finished at its deadline at the latest; the
    // time used is the finish less the start as stored (none on paper).
    FinishResult finish();
    // The end of a taking whose time is up, asking nothing: the typed answer
    // on the screen, when there is one (`typedOnScreen`), is graded and
    // stored first as leaving the question does (characters that could upset
    // the grading become blanks), then the taking finishes. Throws DbError as
    // storeShortAnswer and finish do.
    FinishResult finishAtTimeUp(const std::optional<QString>& typedOnScreen);

private:
    // The history row's start values; throws DbError when there is no such
    // student. `extraTime` receives the student's extra time in percent.
    TakingStart startValues(const ProgramState& state, const QString& typedId,
                            const QString& testName, int* extraTime = nullptr);
    // Takes up `open` again under a limit of `allowed` seconds.
    void resume(const UnfinishedTaking& open, qint64 allowed, const BeforeOpening& beforeOpening);
    // The response rows of the whole set, for a taking under a limit.
    QList<SetRow> setRows();
    QString answeredOrigTest() const;
    bool holdsTypedAnswer(const QString& box) const;

    QString m_mode;
    QString m_file;
    WallClock m_clock;
    ResultsStore m_store;
    std::optional<Database> m_bank;
    TakingKey m_key;
    TakingQuestions m_set;
    QString m_setFailure;
    ShownQuestion m_shown;
    QDateTime m_started; // the history row's start, as stored
    std::optional<TimeLimit> m_limit;
    bool m_resumed = false;
    bool m_onPaper = false;
    std::optional<FinishResult> m_finishedOnOpening;
};

} // namespace tobrin::testing
