#pragma once

#include "results/ReportDocument.h"
#include "results/TestStatistics.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tobrin::results {

// A value as a report table writes it: empty for no value; a number, or text
// that reads as one, in plain form with one blank in front when not negative;
// a date, or text that reads as one, in the system's general date form; any
// other text without its trailing blanks. `alwaysText` skips the number and
// date rules. A "|" or ";" inside the value would end the cell or the row:
// each is written as a sign that looks like it, and a line break or a TAB as
// one blank, so that a row stays one row.
QString reportCell(const QVariant& value, bool alwaysText = false);

// The general date form: the short date, and the time with seconds unless it
// is midnight.
QString generalDate(const QDateTime& t);

// The tables of the reports, rows in the grid's column order.
QString historyTableText(const QList<QVariantList>& rows);
QString responsesTableText(const QList<QVariantList>& rows);
// The statistics table: five label rows and a closing ";".
QString statisticsTableText(const TestStatistics& stats);

// The history report, landscape: `title` is "Test History: " and the test, or
// "Student History: " and the student.
ReportDocument historyReport(const QString& title, const QList<QVariantList>& rows,
                             const TestStatistics& stats);
// The responses report of the test `testName`, landscape.
ReportDocument responsesReport(const QString& testName, const QList<QVariantList>& rows);

} // namespace tobrin::results
