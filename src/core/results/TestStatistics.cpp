/*
 * Computes the score and time figures of a test in two ways, from lists of values in memory or by
 * one aggregate query, and words them for display. Both ways fill the counts and sums first and
 * then share one last step for the mean, so they round alike.
 */
#include "results/TestStatistics.h"

#include "data/ResultsDatabase.h"
#include "testing/TimeLimit.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace tobrin::results {

namespace {

double roundTwo(double value) {
    return std::round(value * 100.0) / 100.0;
}

// Without takings the mean stays 0 and no division by zero happens. Takings without a score still
// divide: 80 and one missing score give 40.
void finish(TestStatistics& s) {
    if (s.timesTaken > 0)
        s.mean = roundTwo(s.total / s.timesTaken);
}

} // namespace

std::optional<qint64> TestStatistics::meanTimeUsed() const {
    if (timed == 0)
        return std::nullopt;
    // Adds half a divisor before the integer division: 125 seconds over 2 takings give (250 + 2) /
    // 4 = 63, from 62.5.
    return (2 * totalTimeUsed + timed) / (2 * timed);
}

QString meanTimeUsedText(const TestStatistics& stats) {
    const std::optional<qint64> mean = stats.meanTimeUsed();
    return mean ? testing::timeUsedText(*mean) : QStringLiteral("not recorded");
}

TestStatistics TestStatistics::fromScores(const QVariantList& scores,
                                          const QVariantList& timesUsed) {
    TestStatistics s;
    for (const QVariant& used : timesUsed) {
        // A stored 0 is a time used and counts; only null or empty text is left out.
        if (used.isNull() || used.toString().isEmpty())
            continue;
        ++s.timed;
        s.totalTimeUsed += used.toLongLong();
    }
    for (const QVariant& score : scores) {
        ++s.timesTaken;
        if (score.isNull() || (score.typeId() == QMetaType::QString && score.toString().isEmpty()))
            continue;
        const double value = score.toDouble();
        s.total += value;
        s.minimum = std::min(s.minimum, value);
        s.maximum = std::max(s.maximum, value);
    }
    finish(s);
    return s;
}

TestStatistics TestStatistics::ofTest(Database& results, const QString& testName) {
    // One pass in the engine over the test-name index: the count of every
    // taking, and the sum, least and greatest of the scores present.
    // Results whose tables could not be given the time used show none.
    const bool timed = hasLateColumn(results, QStringLiteral("test.timeused"));
    // The fallback "0, 0" keeps six result columns, so positions 4 and 5 can be read either way.
    QSqlQuery q = results.exec(QStringLiteral("SELECT count(*), coalesce(sum(score), 0), "
                                              "min(score), max(score), %1 FROM test "
                                              "WHERE testname = ?")
                                   .arg(timed ? QStringLiteral("count(timeused), "
                                                               "coalesce(sum(timeused), 0)")
                                              : QStringLiteral("0, 0")),
                               {testName});
    TestStatistics s;
    if (q.next()) {
        s.timesTaken = q.value(0).toInt();
        s.total = q.value(1).toDouble();
        // With no scores the engine returns null, which would read as 0 and pull the minimum down
        // from 100.
        if (!q.value(2).isNull())
            s.minimum = std::min(s.minimum, q.value(2).toDouble());
        if (!q.value(3).isNull())
            s.maximum = std::max(s.maximum, q.value(3).toDouble());
        s.timed = q.value(4).toInt();
        s.totalTimeUsed = q.value(5).toLongLong();
    }
    finish(s);
    return s;
}

QString plainNumber(double value, bool leadingBlank) {
    // Two fixed decimals guarantee a point, so cutting zeros cannot reach the whole part: "100.00"
    // becomes "100." and then "100".
    QString text = QString::number(roundTwo(value), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A value such as -0.001 rounds to negative zero and arrives here as "-0"; this comes before
    // the blank is added so that it gets one too.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    if (leadingBlank && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char(' '));
    return text;
}

} // namespace tobrin::results
