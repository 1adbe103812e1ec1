#pragma once

#include "data/Database.h"

#include <QString>

namespace tobrin::results {

enum class ExportFormat {
    TabDelimited, // the program's own text file: TAB after every value, CR LF
    Csv,          // RFC 4180, UTF-8 with a byte-order mark, formula-safe cells
};

// An export name is typed by the user and names a file in the application
// directory. Returns the message to show when `name` is empty, holds a path
// separator or is "." or "..", else an empty string.
QString exportNameProblem(const QString& name);

// The message shown after an export: the file's full path and " created".
QString createdMessage(const QString& path);

// Everything recorded for one student: the student row, the history and the
// responses. Replaces a file of that name as a whole (written under a
// temporary name, renamed into place). Throws DbError with the engine's or
// the system's text.
void writeStudentExport(Database& results, const QString& studentId, const QString& path,
                        ExportFormat format);

// The whole history and every response of one test. Same rules.
void writeTestExport(Database& results, const QString& testName, const QString& path,
                     ExportFormat format);

} // namespace tobrin::results
