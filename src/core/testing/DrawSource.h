#pragma once

#include <QList>

#include <functional>

namespace tobrin::testing {

// A source of uniform random numbers r with 0 <= r < 1. Tests hand in a fixed
// sequence; the program uses clockSeededSource().
using UniformSource = std::function<double()>;

// A uniform generator seeded from the clock. One generator serves a whole
// question set: seeding again for every test of a file would repeat the same
// draw whenever two seeds fall in the same clock tick.
UniformSource clockSeededSource();

// k distinct positions (1 .. n) in the order drawn: p = int(n * r) + 1, and a
// position drawn before is drawn again. For k = n the result is a random
// permutation. k is limited to n; k below 1 draws nothing.
QList<int> drawDistinct(int k, int n, const UniformSource& next);

} // namespace tobrin::testing
