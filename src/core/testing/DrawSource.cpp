/*
 * Draws distinct random positions from a list, using a random source that the caller passes in.
 */
#include "testing/DrawSource.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace tobrin::testing {

UniformSource clockSeededSource() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Folds the high half of the tick count into the 32-bit seed. Copies of the returned function
    // share this generator and so continue one sequence.
    auto rng = std::make_shared<QRandomGenerator>(static_cast<quint32>(ticks ^ (ticks >> 32)));
    return [rng] { return rng->generateDouble(); };
}

QList<int> drawDistinct(int k, int n, const UniformSource& next) {
    QList<int> out;
    if (n < 1 || k < 1)
        return out;
    // Without this cap the loop could not end once n positions were taken.
    k = std::min(k, n);
    out.reserve(k);
    std::vector<bool> taken(static_cast<size_t>(n) + 1, false);
    while (out.size() < k) {
        const double r = next();
        // With n = 5, a draw of 0.62 gives 3.1, cut to 3, so position 4.
        int p = static_cast<int>(n * r) + 1;
        // A source that hands out 1.0 or rounds up must not reach past the end.
        p = std::clamp(p, 1, n);
        if (taken[static_cast<size_t>(p)])
            continue;
        taken[static_cast<size_t>(p)] = true;
        out << p;
    }
    return out;
}

} // namespace tobrin::testing
