#pragma once

#include "testing/PracticeFeedback.h"

#include <chrono>
#include <memory>

namespace tobrin::test {

// A practice clock that stands still until the test moves it.
struct ManualClock {
    std::shared_ptr<std::chrono::milliseconds> now =
        std::make_shared<std::chrono::milliseconds>(1'000'000);

    testing::PracticeClock clock() const {
        return [now = now] { return *now; };
    }
    void advance(int ms) { *now += std::chrono::milliseconds(ms); }
};

} // namespace tobrin::test
