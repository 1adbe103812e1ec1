#pragma once

#include "data/DbError.h"

#include <QList>

#include <functional>

namespace tobrin::exams {

// A uniform random number r with 0 <= r < 1 at each call.
using UniformRandom = std::function<double()>;

// A new generator seeded from the system clock. The seed is mixed with a
// running count, so two generators made within one clock tick still differ.
UniformRandom clockSeededRandom();

// A failure of the draw itself (as opposed to reading or writing the file).
class DrawError : public DbError {
public:
    using DbError::DbError;
};

// The random distinct draw: k distinct positions from 1 to n, in the order in
// which they were drawn. Each step takes r from `random` and computes
// p = floor(n * r) + 1; a position drawn before is drawn again for the same
// step. With k = n the result is a random permutation of 1..n.
//
// Throws DrawError when k or n is negative or k > n, when the generator gives
// a number outside [0, 1), or when it keeps giving positions already drawn.
QList<int> drawDistinct(int k, int n, const UniformRandom& random);

// The same draw with a generator seeded from the clock.
QList<int> drawDistinct(int k, int n);

} // namespace tobrin::exams
