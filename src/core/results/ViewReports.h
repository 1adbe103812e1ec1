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
// date rules. A line break or a TAB is written as one blank, so that a row
// stays one line of cells.
QString reportCell(const QVariant& value, bool alwaysText = false);

// The general date form: the short date, and the time with seconds unless it
// is midnight.
QString generalDate(const QDateTime& t);

// The tables of the reports, from rows in the grid's column order. The
// format and the header come from the reports' table strings; the rows are
// handed over in pieces, so that a "|" or ";" inside a value stays in its cell.
ReportDocument::Table historyTable(const QList<QVariantList>& rows);
ReportDocument::Table responsesTable(const QList<QVariantList>& rows);
// The statistics table: five label rows and a closing ";".
QString statisticsTableText(const TestStatistics& stats);

// The history report, landscape: `title` is "Test History: " and the test, or
// "Student History: " and the student.
ReportDocument historyReport(const QString& title, const QList<QVariantList>& rows,
                             const TestStatistics& stats);
// The responses report of the test `testName`, landscape.
ReportDocument responsesReport(const QString& testName, const QList<QVariantList>& rows);

} // namespace tobrin::results
