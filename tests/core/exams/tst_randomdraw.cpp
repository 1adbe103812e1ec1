/*
 * Checks the drawing of k distinct positions from 1 to n. A generator with fixed values makes the
 * results predictable, including repeats and values out of range, while draws without one use the
 * built-in generator and are checked for their properties alone. Impossible requests and bad
 * generators must end in a DrawError.
 */
#include "exams/RandomDraw.h"
#include "support/TestBank.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace tobrin::exams;

using tobrin::test::fixedRandom;

class TestRandomDraw : public QObject {
    Q_OBJECT
private slots:
    void fixedGeneratorGivesExpectedPositions_data();
    void fixedGeneratorGivesExpectedPositions();
    void fullDrawIsAPermutation();
    void clockSeededDrawsAreDistinctAndDiffer();
    void refusals_data();
    void refusals();
};

// In the first row 10 * 0.95 = 9.5 gives 10, 0.0 gives 1 and 4.2 gives 5; the result keeps the
// order of drawing and is not sorted.
void TestRandomDraw::fixedGeneratorGivesExpectedPositions_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("expected");
    // p = floor(n * r) + 1
    QTest::newRow("in draw order")
        << 3 << 10 << QList<double>{0.95, 0.0, 0.42} << QList<int>{10, 1, 5};
    // With n = 4 the values 0.5, 0.6 and 0.74 all give 3, so two are skipped before 0.0 gives 1
    // and 0.99 gives 4.
    QTest::newRow("a repeat is drawn again")
        << 3 << 4 << QList<double>{0.5, 0.6, 0.74, 0.0, 0.99} << QList<int>{3, 1, 4};
    // The product must not round up to 30000, which would give position 30001.
    QTest::newRow("just below 1 is the last position")
        << 2 << 30000 << QList<double>{0.9999999999999999, 0.5} << QList<int>{30000, 15001};
    QTest::newRow("nothing to draw") << 0 << 5 << QList<double>{0.3} << QList<int>{};
}

void TestRandomDraw::fixedGeneratorGivesExpectedPositions() {
    QFETCH(int, k);
    QFETCH(int, n);
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, expected);
    QCOMPARE(drawDistinct(k, n, fixedRandom(values)), expected);
}

void TestRandomDraw::fullDrawIsAPermutation() {
    // A generator that keeps hitting drawn positions still ends with every one.
    QList<int> drawn = drawDistinct(5, 5, fixedRandom({0.1, 0.1, 0.9, 0.1, 0.5, 0.9, 0.3, 0.7}));
    // The values give 1, 1, 5, 1, 3, 5, 2, 4; dropping the repeats leaves this order.
    QCOMPARE(drawn, (QList<int>{1, 5, 3, 2, 4}));

    drawn = drawDistinct(200, 200);
    QList<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    QList<int> all(200);
    std::iota(all.begin(), all.end(), 1);
    QCOMPARE(sorted, all);
    QVERIFY(drawn != all); // 1 chance in 200! of a false alarm
}

void TestRandomDraw::clockSeededDrawsAreDistinctAndDiffer() {
    // Two generators made one after the other do not give the same draw.
    const QList<int> first = drawDistinct(20, 1000);
    const QList<int> second = drawDistinct(20, 1000);
    QVERIFY(first != second);
    for (const QList<int>& drawn : {first, second}) {
        // A repeated position would make the set smaller than 20.
        QCOMPARE(QSet<int>(drawn.begin(), drawn.end()).size(), 20);
        for (int p : drawn)
            QVERIFY(p >= 1 && p <= 1000);
    }
}

// Drawing four distinct positions from three could never finish, so the counts are checked first.
void TestRandomDraw::refusals_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("more than there are") << 4 << 3 << QList<double>{0.5};
    QTest::newRow("negative count") << -1 << 3 << QList<double>{0.5};
    // Values must lie from 0 up to but not including 1: 1.0 would give position 4 of 3.
    QTest::newRow("generator gives 1") << 2 << 3 << QList<double>{0.2, 1.0};
    QTest::newRow("generator gives a negative") << 1 << 3 << QList<double>{-0.1};
    // 0.5 gives position 2 each time, so redrawing needs a limit or the call would never return.
    QTest::newRow("generator stuck on one position") << 2 << 3 << QList<double>{0.5};
}

void TestRandomDraw::refusals() {
    QFETCH(int, k);
    QFETCH(int, n);
    QFETCH(QList<double>, values);
    QVERIFY_THROWS_EXCEPTION(DrawError, drawDistinct(k, n, fixedRandom(values)));
}

QTEST_GUILESS_MAIN(TestRandomDraw)
#include "tst_randomdraw.moc"
