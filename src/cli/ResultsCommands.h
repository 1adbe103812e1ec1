#pragma once

#include <QStringList>

namespace tobrin::cli {

// True for the results jobs: stats, export-test, export-student.
bool isResultsCommand(const QString& command);

// tobrin-cli stats TEST [--data-dir DIR]
//   The statistics of the test, one a line: label, TAB, value (count, total,
//   lowest, highest, mean).
// tobrin-cli export-test TEST OUT [--csv] [--data-dir DIR]
// tobrin-cli export-student ID OUT [--csv] [--data-dir DIR]
//   The test export or the student export, tab-delimited or CSV, to the path OUT.
// A failure prints the message the window would show to standard error and
// returns 1; wrong arguments return 2.
int runResults(const QStringList& arguments);

} // namespace tobrin::cli
