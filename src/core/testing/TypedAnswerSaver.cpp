/*
 * Holds the latest typed text with the time of its edit and, when polled through saveIfDue() after
 * a long enough pause, hands it to the taking for storing.
 */
#include "testing/TypedAnswerSaver.h"

#include "data/DbError.h"
#include "testing/Taking.h"

namespace tobrin::testing {

TypedAnswerSaver::TypedAnswerSaver(PracticeClock clock, std::chrono::milliseconds pause)
    : m_clock(std::move(clock)), m_pause(pause) {}

void TypedAnswerSaver::edited(const QString& text) {
    m_text = text;
    m_editedAt = m_clock();
    m_waiting = true;
    m_failed = false;
}

void TypedAnswerSaver::forget() {
    m_waiting = false;
    m_failed = false;
    m_text.clear();
}

std::chrono::milliseconds TypedAnswerSaver::untilDue() const {
    if (!m_waiting || m_failed)
        return std::chrono::milliseconds(-1);
    // With a pause of 2000 ms and an edit at 5000, a call at 6500 returns 500.
    const std::chrono::milliseconds passed = m_clock() - m_editedAt;
    return passed >= m_pause ? std::chrono::milliseconds(0) : m_pause - passed;
}

bool TypedAnswerSaver::saveIfDue(Taking& taking) {
    if (untilDue() != std::chrono::milliseconds(0))
        return false;
    bool stored = false;
    try {
        stored = taking.storeTypedSoFar(m_text);
    } catch (const DbError&) {
        // The text still counts as waiting, but untilDue() now returns -1, so polling does not
        // retry until edited() clears the flag.
        m_failed = true;
        return false;
    }
    m_waiting = false; // stored, or nothing worth storing
    return stored;
}

} // namespace tobrin::testing
