#pragma once

#include "testing/PracticeFeedback.h"

#include <QString>

#include <chrono>

namespace tobrin::testing {

class Taking;

// Keeps a typed answer safe while the student is still typing: once typing
// has paused for a moment, the text is stored as the answer so far, so that a
// crash or a closed lid loses at most the last few words. The stored text is
// not graded (grading, and its question about control characters, runs when
// the question is left) and a failure is not reported here: the text keeps
// waiting, is tried again after the next pause, and leaving the question
// stores it once more and reports what goes wrong.
class TypedAnswerSaver {
public:
    static constexpr std::chrono::milliseconds kPause{2000};

    explicit TypedAnswerSaver(PracticeClock clock = steadyClock(),
                              std::chrono::milliseconds pause = kPause);

    // The student changed the text of the answer box; the pause starts again.
    void edited(const QString& text);
    // Nothing waits any more: the answer was stored on leaving the question,
    // or another question is shown.
    void forget();

    // True when typed text has not been stored yet.
    bool waiting() const { return m_waiting; }
    // How long until the pause is complete: zero when the text is due, and
    // nothing to wait for (a negative value) when no save is due any more
    // until the next edit.
    std::chrono::milliseconds untilDue() const;

    // Stores the waiting text through `taking` when the pause is complete.
    // Returns true when it was stored; an empty box stores nothing.
    bool saveIfDue(Taking& taking);

private:
    PracticeClock m_clock;
    std::chrono::milliseconds m_pause;
    std::chrono::milliseconds m_editedAt{0};
    QString m_text;
    bool m_waiting = false;
    bool m_failed = false; // the last try failed: wait for the next edit
};

} // namespace tobrin::testing
