#pragma once

#include "data/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tobrin::results {

// How often a test was taken and its total, lowest, highest and mean score.
// Every taking counts in the divisor; a taking without a score changes nothing
// else. The minimum starts at 100 and the maximum at 0, so a test whose
// takings have no score shows 100 and 0.
struct TestStatistics {
    int timesTaken = 0;
    double total = 0;
    double minimum = 100;
    double maximum = 0;
    double mean = 0; // rounded to two decimals

    // From the scores of the takings; a null value is a taking without score.
    static TestStatistics fromScores(const QVariantList& scores);
    // Of every taking whose test name equals `testName` (letter case ignored).
    // Throws DbError.
    static TestStatistics ofTest(Database& results, const QString& testName);
};

// A number in plain decimal form: at most two decimals, no trailing zeros,
// with one blank in front when `leadingBlank` and the number is not negative.
QString plainNumber(double value, bool leadingBlank);

} // namespace tobrin::results
