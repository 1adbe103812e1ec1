/*
 * Draws distinct random positions by taking a number, turning it into a position and trying again
 * when that position is already taken. The generator is passed in as a function, so callers can
 * supply their own; the short overload makes a clock-seeded one for each call.
 */
#include "exams/RandomDraw.h"

#include <QAtomicInteger>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace tobrin::exams {

UniformRandom clockSeededRandom() {
    // Atomic, so calls from several threads get different counts.
    static QAtomicInteger<quint64> made;
    const auto ticks =
        static_cast<quint64>(std::chrono::system_clock::now().time_since_epoch().count() ^
                             std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<quint32>(ticks), static_cast<quint32>(ticks >> 32),
                       static_cast<quint32>(++made)};
    // Shared ownership lets copies of the returned function advance one engine instead of
    // replaying the same numbers.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] {
        // 53 random bits give a double in [0, 1).
        return static_cast<double>((*engine)() >> 11) * (1.0 / 9007199254740992.0);
    };
}

QList<int> drawDistinct(int k, int n, const UniformRandom& random) {
    if (n < 0 || k < 0 || k > n)
        throw DrawError(
            QStringLiteral("Cannot draw %1 distinct positions out of %2.").arg(k).arg(n));
    // A sound generator repeats a position this often in a row with a
    // probability far below anything observable; a broken one must not hang.
    const qint64 maxRepeats = 1000 + 64 * static_cast<qint64>(n);
    // Positions start at 1, so index 0 stays unused.
    std::vector<bool> taken(static_cast<size_t>(n) + 1, false);
    QList<int> drawn;
    drawn.reserve(k);
    while (drawn.size() < k) {
        // The repeat count starts again for each position. When k = n = 10, the last step has one
        // free position in ten, so repeats are normal; the limit there is 1640.
        for (qint64 repeats = 0;; ++repeats) {
            if (repeats > maxRepeats)
                throw DrawError(QStringLiteral("The random generator gives no new positions."));
            const double r = random();
            // Written as a negation so that NaN is refused too.
            if (!(r >= 0.0 && r < 1.0))
                throw DrawError(
                    QStringLiteral("The random generator gave %1, outside [0, 1).").arg(r));
            // With n = 10, r = 0.37 gives floor(3.7) + 1 = 4; r = 0 gives 1, and r just below 1
            // gives 10.
            const int p = static_cast<int>(std::floor(n * r)) + 1;
            if (!taken[static_cast<size_t>(p)]) {
                taken[static_cast<size_t>(p)] = true;
                drawn << p;
                break;
            }
        }
    }
    return drawn;
}

QList<int> drawDistinct(int k, int n) {
    return drawDistinct(k, n, clockSeededRandom());
}

} // namespace tobrin::exams
