#pragma once

#include "data/Database.h"

#include <QLocale>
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

// The path of a CSV export for the name chosen: ".csv" is added to a file name
// without an extension; any other name is used as it stands.
QString csvExportPath(const QString& chosen);

// Everything recorded for one student: the student row (its first fourteen
// fields), "" and "Student Test History", the history (first nine fields and
// then the time used, "Time Used", by test name and sequence), "" and
// "Student Test Responses", the responses
// (first eight fields, by test name, sequence and question number). Replaces
// a file of that name as a whole (written under a temporary name, renamed into
// place). Throws DbError with the engine's or the system's text. Dates of the
// tab-delimited file are in `locale`'s short forms.
//
// In CSV every section has the same rows: a title or empty line is a row of
// one cell or none, a section's header row comes before its first row.
void writeStudentExport(Database& results, const QString& studentId, const QString& path,
                        ExportFormat format, const QLocale& locale = QLocale::system());

// The whole history and every response of one test: "", "Test History", the
// ten fields of its history rows and the time used, by student and date, "",
// "Test Responses", every field of its responses by student and date. Same
// rules.
void writeTestExport(Database& results, const QString& testName, const QString& path,
                     ExportFormat format, const QLocale& locale = QLocale::system());

} // namespace tobrin::results
