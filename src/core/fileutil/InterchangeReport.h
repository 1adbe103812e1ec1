#pragma once

#include "fileutil/CsvImport.h"
#include "fileutil/QuestionInterchange.h"

#include <QString>

namespace tobrin::fileutil {

// The plain-text summaries that the import and export windows show after a
// job: what was done, then what was left out and why, one line each. Long
// lists are cut after kReportListLines lines with a count of the rest.

inline constexpr int kReportListLines = 20;

// An import's summary starts with kImportComplete, or with kNothingImported
// when no file was made; an export's with kExportComplete or kNothingExported.
inline constexpr const char* kNothingImported = "No question could be imported.";
inline constexpr const char* kExportComplete = "Export Complete";
inline constexpr const char* kNothingExported = "No question could be written.";

QString importReport(const QuestionImportSummary& summary);
QString exportReport(const QuestionExportSummary& summary);

} // namespace tobrin::fileutil
