#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tobrin::testing {

// The time of day as the results record it. A taking's limit is measured
// against the start time stored in its history row, so this is a wall clock,
// not the steady clock of the practice feedback; tests hand in one they move.
using WallClock = std::function<QDateTime()>;
WallClock systemWallClock();

// The warning comes this many seconds before the end.
inline constexpr qint64 kWarningSeconds = 60;

inline constexpr const char* kTimeLeftMeaning = "Time left for this test";
inline constexpr const char* kOneMinuteLeft =
    "One minute left. Your answers are recorded; the test finishes by itself when the time is up.";
inline constexpr const char* kTimeIsUp =
    "Time is up. The test has been finished with every answer you gave.";
inline constexpr const char* kTimeWasUp =
    "The time for this test ran out before you came back to it, so it has been finished with the "
    "answers you had given.";

// The seconds a student has for a taking: the file's limit in minutes,
// lengthened by the student's extra time in percent: limit × (100 + extra) /
// 100 minutes, rounded up to a whole second so that nobody gets less than
// the share (7 minutes with 33 % is 558.6 s, so 559 s). A limit below one
// minute (0: none) gives nothing; an extra time below 0 counts as 0 %.
std::optional<qint64> allowedSeconds(int limitMinutes, int extraPercent);

// The limit of one taking, from its start as stored.
struct TimeLimit {
    QDateTime started;
    qint64 allowed = 0; // seconds

    QDateTime deadline() const { return started.addSecs(allowed); }
    // Whole seconds until the deadline, a part of a second counted as one;
    // 0 once it is reached.
    qint64 secondsLeft(const QDateTime& now) const;
    bool isUp(const QDateTime& now) const { return now >= deadline(); }
};

// "Time left: 14:32"; an hour or more as "Time left: 1:02:05".
QString timeLeftText(qint64 seconds);

// What the running time calls for, checked each second: the warning once,
// when at most a minute is left (at once for a taking resumed with less),
// then the end once, at zero.
class TimeWatch {
public:
    enum class Event { None, OneMinuteLeft, TimeUp };
    Event check(qint64 secondsLeft);
    bool warned() const { return m_warned; }
    bool over() const { return m_over; }

private:
    bool m_warned = false;
    bool m_over = false;
};

// The time a taking took (its finish less its start) in seconds, as the
// history shows it: "0:14:32" (hours, minutes, seconds, which spreadsheets
// read as a duration). Empty for a taking without one (not finished, finished
// before the time was kept, or answered on paper).
QString timeUsedText(const QVariant& seconds);

} // namespace tobrin::testing
