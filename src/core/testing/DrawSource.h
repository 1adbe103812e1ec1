#pragma once

#include "exams/RandomDraw.h"

#include <QList>

#include <algorithm>

namespace tobrin::testing {

// The testing module draws with the same random distinct draw as random tests.
using UniformSource = exams::UniformRandom;

// One clock-seeded generator serves a whole question set: seeding again for
// every test of a file would repeat the same draw whenever two seeds fall in
// the same clock tick.
inline UniformSource clockSeededSource() { return exams::clockSeededRandom(); }

// Up to k distinct positions (1 .. n) in the order drawn: a taking asks for
// DrawCount questions of each list, and a list shorter than that gives all of
// its questions. k below 1 draws nothing.
inline QList<int> drawDistinct(int k, int n, const UniformSource& next) {
    if (n < 1 || k < 1)
        return {};
    return exams::drawDistinct(std::min(k, n), n, next);
}

} // namespace tobrin::testing
