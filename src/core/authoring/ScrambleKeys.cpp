/*
 * Produces random whole numbers from a day count: draw() turns a moment into days, and
 * drawForDays() scales them by the next number from uniform(), which advances the generator's
 * state.
 */
#include "authoring/ScrambleKeys.h"

#include <QRandomGenerator>
#include <chrono>
#include <cmath>

namespace tobrin {

namespace {
quint64 splitmix64(quint64& state) {
    // The state moves on by a fixed odd step at each call, so it changes even when the clock gives
    // the same ticks.
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
} // namespace

ScrambleKeys::ScrambleKeys() : m_state(QRandomGenerator::system()->generate64()) {}

ScrambleKeys& ScrambleKeys::shared() {
    static ScrambleKeys keys;
    return keys;
}

double ScrambleKeys::uniform() {
    const auto ticks =
        static_cast<quint64>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                             std::chrono::system_clock::now().time_since_epoch().count());
    m_state ^= ticks * 0xD6E8FEB86659FD93ULL;
    // 53 random bits give a double in [0, 1).
    return static_cast<double>(splitmix64(m_state) >> 11) * (1.0 / 9007199254740992.0);
}

double ScrambleKeys::dayCount(const QDateTime& t) {
    static const QDate epoch(1899, 12, 30);
    const QDateTime local = t.toLocalTime();
    const double days = static_cast<double>(epoch.daysTo(local.date()));
    // Noon on 31 December 1899 gives 1.5, in local time.
    return days + local.time().msecsSinceStartOfDay() / 86400000.0;
}

qint64 ScrambleKeys::draw(const QDateTime& now) {
    return drawForDays(dayCount(now));
}

qint64 ScrambleKeys::drawForDays(double days) {
    // With 45000.5 days and a uniform 0.5 the key is 22500; for positive days it never exceeds the
    // day count.
    return static_cast<qint64>(std::floor(days * uniform()));
}

} // namespace tobrin
