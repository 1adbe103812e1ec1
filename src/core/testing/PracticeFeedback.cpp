/*
 * Holds the state of the practice help for one question at a time and changes it on the window's
 * events. questionShown clears what the previous question left and arms the hint, clock and lights
 * that the settings allow; tick, choiceAnswered and hintPressed then move that state on. The clock
 * and the wrong-answer count can each reveal the answer through the same flag. Outside practice
 * these events change nothing that is shown.
 */
#include "testing/PracticeFeedback.h"

namespace tobrin::testing {

namespace {

bool hasText(const QVariant& v) {
    return !v.isNull() && !v.toString().isEmpty();
}

} // namespace

QString clockText(qint64 seconds) {
    return QStringLiteral("%1 sec").arg(seconds);
}

// A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean something.
PracticeClock steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

// The reveal and hint values are copied for an exam too, so code that acts on them has to check
// practice as well.
PracticeSettings PracticeSettings::from(const ProgramState& state) {
    PracticeSettings s;
    s.practice = state.testType == QLatin1String("p");
    s.revealSeconds = state.revealSeconds;
    s.revealAttempts = state.revealAttempts;
    s.showHints = state.showHints;
    return s;
}

// The value 99 alone reveals nothing, but 30 seconds together with 99 attempts still does, through
// the clock.
bool PracticeSettings::mayRevealAnswer() const {
    return practice &&
           (revealSeconds > 0 || (revealAttempts > 0 && revealAttempts != kLightsAttempts));
}

bool PracticeSettings::mayShowClock() const {
    return practice && revealSeconds > 0;
}

bool PracticeSettings::mayLight() const {
    return practice && revealAttempts == kLightsAttempts;
}

bool PracticeSettings::mayHint() const {
    return practice && showHints;
}

PracticeFeedback::PracticeFeedback(PracticeSettings settings, PracticeClock clock)
    : m_settings(settings), m_clock(std::move(clock)), m_timeText(clockText(0)) {}

// The time text and its visibility are left alone, so the last figure stays until questionShown
// sets it back to "0 sec".
void PracticeFeedback::reset() {
    m_question = {};
    m_wrong = 0;
    m_running = false;
    m_correctShown = false;
    m_notesShown = false;
    m_hintButton = false;
    m_light = Light::None;
}

void PracticeFeedback::questionShown(const PracticeQuestion& question) {
    reset();
    // Stored before the practice check, so correctText and notesText answer for this question in
    // an exam as well.
    m_question = question;
    if (!m_settings.practice)
        return;
    m_hintButton = m_settings.showHints && hasText(question.notes);
    if (m_settings.revealSeconds > 0) {
        m_timeShown = true;
        m_timeText = clockText(0);
        m_start = m_clock();
        m_running = true;
    }
    // A question that was answered earlier gets its light back at once; an empty stored result
    // leaves the light off.
    if (m_settings.revealAttempts == kLightsAttempts) {
        if (question.storedIsRight.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            m_light = Light::Right;
        else if (question.storedIsRight.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
            m_light = Light::Wrong;
    }
}

void PracticeFeedback::tick() {
    if (!m_running)
        return;
    // Measured from the start reading, not by counting ticks, so a late or lost tick does not slow
    // the clock. The cast cuts off fractions: 2999 ms gives 2.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(m_clock() - m_start).count();
    m_timeText = clockText(elapsed);
    // Ticks can skip a second, hence "at least" and not "equal".
    if (elapsed >= m_settings.revealSeconds) {
        m_correctShown = true;
        m_running = false;
    }
}

void PracticeFeedback::choiceAnswered(bool right) {
    if (!m_settings.practice)
        return;
    if (m_settings.revealAttempts == kLightsAttempts) {
        m_light = right ? Light::Right : Light::Wrong;
    } else if (m_settings.revealAttempts > 0 && !right) {
        ++m_wrong;
        if (m_wrong > m_settings.revealAttempts)
            m_correctShown = true;
    }
    // A right answer stops the clock before it can reveal anything; a wrong one lets it run on.
    if (m_settings.revealSeconds > 0 && right)
        m_running = false;
}

// The button is offered only in practice, so this check also keeps a press without effect in an
// exam.
void PracticeFeedback::hintPressed() {
    if (!m_hintButton)
        return;
    m_notesShown = hasText(m_question.notes) || hasText(m_question.refCode);
}

QString PracticeFeedback::correctText() const {
    QString answer = m_question.correct;
    if (m_question.qType.compare(QLatin1String("tf"), Qt::CaseInsensitive) == 0) {
        if (answer.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
            answer = QStringLiteral("True");
        else if (answer.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
            answer = QStringLiteral("False");
    }
    return QLatin1String(kCorrectAnswerIs) + answer;
}

} // namespace tobrin::testing
