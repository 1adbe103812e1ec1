// The range of the scramble keys: the integer part of the day count times a
// number in [0, 1), so a key never reaches the day count itself.
#include "authoring/ScrambleKeys.h"

#include <QSet>
#include <QtTest>

using namespace tobrin;

class TestScrambleKeys : public QObject {
    Q_OBJECT

private slots:
    void keysAreTheIntegerPartOfTheScaledDayCount_data() {
        QTest::addColumn<double>("days");
        QTest::addColumn<QList<qint64>>("possible"); // every key that may come out
        // 1.0 times a number below 1 is below 1: the key is always 0.
        QTest::newRow("one day") << 1.0 << QList<qint64>{0};
        // 3.0 times [0, 1) lies in [0, 3): keys 0, 1 and 2, never 3.
        QTest::newRow("three days") << 3.0 << QList<qint64>{0, 1, 2};
    }

    void keysAreTheIntegerPartOfTheScaledDayCount() {
        QFETCH(double, days);
        QFETCH(QList<qint64>, possible);
        const QSet<qint64> allowed(possible.begin(), possible.end());
        ScrambleKeys keys(7);
        QSet<qint64> seen;
        // Enough draws that a key rounded up instead of cut off shows (half of
        // the draws for one day, a sixth for three), and that each allowed key
        // turns up at least once.
        for (int i = 0; i < 2000; ++i) {
            const qint64 key = keys.drawForDays(days);
            if (!allowed.contains(key))
                QFAIL(qPrintable(QStringLiteral("key %1 drawn for %2 days").arg(key).arg(days)));
            seen.insert(key);
        }
        QCOMPARE(seen, allowed);
    }
};

QTEST_GUILESS_MAIN(TestScrambleKeys)
#include "tst_scramblekeys.moc"
