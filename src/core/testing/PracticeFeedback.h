#pragma once

#include "data/ProgramState.h"

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>

namespace tobrin::testing {

// The time the practice clock reads. The test window uses the steady clock;
// tests hand in a clock they move themselves.
using PracticeClock = std::function<std::chrono::milliseconds()>;
PracticeClock steadyClock();

inline constexpr const char* kCorrectAnswerIs = "The Correct Answer Is:  ";
// What the practice clock counts, for its tooltip and screen readers.
inline constexpr const char* kClockMeaning = "Seconds since this question was shown";
// The clock's figure: whole seconds with their unit, "12 sec".
QString clockText(qint64 seconds);
// RevealAttempts of this value lights a green or red light after each answer
// instead of counting wrong answers.
inline constexpr int kLightsAttempts = 99;

// Which practice help is on for a taking. An exam has none.
struct PracticeSettings {
    bool practice = false;
    int revealSeconds = 0;  // 0: off
    int revealAttempts = 0; // 0: off; kLightsAttempts: lights
    bool showHints = false;

    static PracticeSettings from(const ProgramState& state);

    // What the feedback can ever show in a taking with these settings, so that
    // the window keeps room for exactly that.
    bool mayRevealAnswer() const; // after seconds, or after wrong answers
    bool mayShowClock() const;
    bool mayLight() const;
    bool mayHint() const;
};

// What a question brings to the feedback when it is shown.
struct PracticeQuestion {
    QString correct;
    QVariant notes;
    QVariant refCode;
    QString storedIsRight; // IsRight of its response row: "Y", "N" or empty
    QString qType;         // "tf": the answer is revealed as "True" or "False"
};

// The practice feedback of the question shown: wrong-answer count, clock,
// revealed answer, lights and hint. The test window feeds it events and shows
// what it says; nothing of it is ever written to the results database.
class PracticeFeedback {
public:
    enum class Light { None, Right, Wrong };

    explicit PracticeFeedback(PracticeSettings settings, PracticeClock clock = steadyClock());

    // Another question is about to be shown: the count goes back to 0, the
    // clock stops, the answer, the hint box and the hint button go away.
    void reset();
    // The question is on the screen: offers the hint, starts the clock and
    // sets the lights from its stored result.
    void questionShown(const PracticeQuestion& question);
    // A tick of the one-second timer while it runs: shows the elapsed seconds
    // and reveals the answer once they reach RevealSeconds.
    void tick();
    // A choice answer was recorded; `right` is its result.
    void choiceAnswered(bool right);
    // "&Hint": shows the notes when the question has notes or a reference.
    void hintPressed();

    const PracticeSettings& settings() const { return m_settings; }
    int wrongAnswers() const { return m_wrong; }
    // The one-second timer is to run.
    bool clockRunning() const { return m_running; }
    bool timeShown() const { return m_timeShown; }
    // The whole seconds since the question was shown, "0 sec" until the first tick.
    const QString& timeText() const { return m_timeText; }
    bool correctShown() const { return m_correctShown; }
    // "The Correct Answer Is:  " and the answer as the student chose it: the
    // letter of a multiple-choice question, "True" or "False" (stored as "A"
    // or "B") for a true/false one, the text of a short answer.
    QString correctText() const;
    Light light() const { return m_light; }
    bool hintButtonShown() const { return m_hintButton; }
    bool notesShown() const { return m_notesShown; }
    QString notesText() const { return m_question.notes.toString(); }

private:
    PracticeSettings m_settings;
    PracticeClock m_clock;
    PracticeQuestion m_question;
    int m_wrong = 0;
    std::chrono::milliseconds m_start{0};
    bool m_running = false;
    bool m_timeShown = false;
    QString m_timeText;
    bool m_correctShown = false;
    Light m_light = Light::None;
    bool m_hintButton = false;
    bool m_notesShown = false;
};

} // namespace tobrin::testing
