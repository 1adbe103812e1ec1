#pragma once

#include "testing/PracticeFeedback.h"
#include "testing/TimeLimit.h"

#include <QDateTime>

#include <chrono>
#include <memory>

namespace tobrin::test {

// A practice clock that stands still until the test moves it. The same time
// also reads as a time of day (a wall clock for the takings and their time
// limits): `base` plus how far the clock stands, 09:16:40 on 14 March 2026 to
// begin with.
struct ManualClock {
    std::shared_ptr<std::chrono::milliseconds> now =
        std::make_shared<std::chrono::milliseconds>(1'000'000);
    QDateTime base{QDate(2026, 3, 14), QTime(9, 0)};

    testing::PracticeClock clock() const {
        return [now = now] { return *now; };
    }
    testing::WallClock wallClock() const {
        return [now = now, base = base] { return base.addMSecs(now->count()); };
    }
    QDateTime wallNow() const { return base.addMSecs(now->count()); }
    void advance(int ms) { *now += std::chrono::milliseconds(ms); }
};

} // namespace tobrin::test
