/*
 * Computes a taking's allowance, measures what remains at a given moment and words times for
 * display. Parts of a second round up in both the allowance and the remainder. Only TimeWatch
 * keeps state, so one instance must follow a taking throughout for its events to come once.
 */
#include "testing/TimeLimit.h"

#include <algorithm>

namespace tobrin::testing {

WallClock systemWallClock() {
    return [] { return QDateTime::currentDateTime(); };
}

std::optional<qint64> allowedSeconds(int limitMinutes, int extraPercent) {
    if (limitMinutes < 1)
        return std::nullopt;
    // Hundredths of a second, exact in whole numbers; then up to the next second.
    const qint64 hundredths = qint64(limitMinutes) * 60 * (100 + std::max(extraPercent, 0));
    // Adding 99 rounds up without floating point: 1 minute with 1 % is 6060 hundredths, giving 61
    // seconds, while an exact 6000 stays 60.
    return (hundredths + 99) / 100;
}

qint64 TimeLimit::secondsLeft(const QDateTime& now) const {
    const qint64 ms = now.msecsTo(deadline());
    // One remaining millisecond still counts as 1, so 0 appears exactly when isUp turns true.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

namespace {

// "14:32", or "1:02:05" from an hour on; with `hours` always "0:14:32".
QString clockFigure(qint64 seconds, bool hours) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 h = seconds / 3600;
    // For 3725 seconds this is 62 % 60, or 2, giving "1:02:05".
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0 || hours)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

QString timeLeftText(qint64 seconds) {
    return QStringLiteral("Time left: ") + clockFigure(seconds, false);
}

TimeWatch::Event TimeWatch::check(qint64 secondsLeft) {
    if (m_over)
        return Event::None;
    if (secondsLeft <= 0) {
        m_over = true;
        // A jump from 90 seconds to 0 reports only TimeUp, yet warned() is true afterwards.
        m_warned = true;
        return Event::TimeUp;
    }
    if (!m_warned && secondsLeft <= kWarningSeconds) {
        m_warned = true;
        return Event::OneMinuteLeft;
    }
    return Event::None;
}

QString timeUsedText(const QVariant& seconds) {
    if (seconds.isNull() || seconds.toString().isEmpty())
        return {};
    bool ok = false;
    const qint64 s = seconds.toLongLong(&ok);
    // A value that is not a number gives empty text.
    return ok ? clockFigure(s, true) : QString();
}

} // namespace tobrin::testing
