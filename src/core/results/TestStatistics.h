#pragma once

#include "data/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tobrin::results {

// How often a test was taken and its total, lowest, highest and mean score.
// Every taking counts in the divisor; a taking without a score changes nothing
// else. The minimum starts at 100 and the maximum at 0, so a test whose
// takings have no score shows 100 and 0.
//
// Beside them, the time used: the mean of the takings that kept one (the
// seconds from start to finish), the others left out.
struct TestStatistics {
    int timesTaken = 0;
    double total = 0;
    double minimum = 100;
    double maximum = 0;
    double mean = 0;          // rounded to two decimals
    int timed = 0;            // takings with a time used
    qint64 totalTimeUsed = 0; // their seconds together

    // The mean time used in whole seconds (halves up); nothing when no
    // taking kept one.
    std::optional<qint64> meanTimeUsed() const;

    // From the scores of the takings; a null value is a taking without score.
    // `timesUsed`, when given, holds each taking's time used in seconds (null
    // for none).
    static TestStatistics fromScores(const QVariantList& scores,
                                     const QVariantList& timesUsed = {});
    // Of every taking whose test name equals `testName` (letter case ignored).
    // Throws DbError.
    static TestStatistics ofTest(Database& results, const QString& testName);
};

// The mean time used as the statistics show it: "0:14:32", or "not recorded".
QString meanTimeUsedText(const TestStatistics& stats);

// A number in plain decimal form: at most two decimals, no trailing zeros,
// with one blank in front when `leadingBlank` and the number is not negative.
QString plainNumber(double value, bool leadingBlank);

} // namespace tobrin::results
