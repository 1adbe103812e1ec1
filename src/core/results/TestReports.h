#pragma once

#include "data/Database.h"
#include "results/ReportDocument.h"
#include "results/TestStatistics.h"

#include <QString>
#include <QStringList>

namespace tobrin::results {

// Every distinct test name of the history, in the order they were first
// recorded. Throws DbError.
QStringList recordedTestNames(Database& results);

// The lines of the statistics display, each a label and its number: the
// five of the scores, then the mean time used.
QStringList statisticsLines(const TestStatistics& stats);

// The printed statistics of `testName`: its title paragraphs and the table of
// the five values.
ReportDocument statisticsReport(const QString& testName, const TestStatistics& stats);

} // namespace tobrin::results
