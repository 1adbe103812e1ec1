#pragma once

#include <QStringList>

namespace tobrin::cli {

// tobrin-cli analyze TEST [--takings all|first|last|exams] [--csv OUT] [--data-dir DIR]
//   The item analysis of a test: the test figures one a line (name, TAB,
//   value: takings, mean, median, sd, skewness, kurtosis, kr20, sem), then one
//   line per question (DBQ, seen, facility, sd, discrimination, upper_lower,
//   flags, TAB between). --csv also writes the per-question table to OUT.
// A failure prints its message to standard error and returns 1; wrong
// arguments return 2.
int runAnalyze(const QStringList& arguments);

} // namespace tobrin::cli
