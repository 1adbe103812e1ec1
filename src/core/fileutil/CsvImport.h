#pragma once

#include "fileutil/FileJobs.h"
#include "fileutil/NewBank.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tobrin {
struct AppPaths;
}

namespace tobrin::fileutil {

// The import of a comma-separated question file into a new question-bank file.

// At most this many questions: identifiers of imported questions are 16-bit.
inline constexpr int kMaxImportQuestions = 32767;
inline constexpr const char* kImportComplete = "Import Complete";

// The fields of one question, mapped from its 15 values: answers and texts as
// read; Correct in capitals, but "s" when the type is "sa" in any letter case;
// QType in small letters, "mc" for anything but "mc", "tf" and "sa"; SpaceAns,
// picheight and picwidth the numeric value of their texts. Empty texts are null.
using CsvQuestion = QuestionRow;
CsvQuestion mapCsvQuestion(const QStringList& values);

// The number at the start of a text, blanks ignored ("2.5 in" gives 2.5,
// " -1" gives -1); 0 when the text does not start with a number.
double leadingNumber(const QString& text);

// The path of the new file for a typed name: `<appDir>/<name>.tbd`. Throws
// Refused with the reserved-name message when the last 11 characters are
// "tmshell.tpl", and when the name is empty, holds a path separator or is
// "." or "..".
QString importTargetPath(const QString& appDir, const QString& name);

// The refusal of an import that holds more than kMaxImportQuestions questions.
Refused tooManyQuestions();

struct ImportResult {
    QString path;                   // the new file
    int questions = 0;              // rows written; also its Lastdbq
    bool lastQuestionShort = false; // the file's values were not a multiple of 15
    int droppedValues = 0;          // values a field refused (too long), left out of their row
};

// Makes `targetPath` from the template shell and imports every question of
// `csvPath` into it, all in one transaction: DBQ from 1, DateUpd `now`, R1/R2
// drawn, Lastdbq = the count. The file is built under a scratch name and put in
// place only when complete, so a failure or a cancel leaves no file. An
// existing target is refused (DbError). More than kMaxImportQuestions
// questions are refused (Refused) and nothing is made. A value that its field
// refuses (too long for it) is left out and the row is written with the
// others. A file that is not text (csv::whyNotText) or holds no question is
// refused (Refused, naming it) and nothing is made; a folder, named pipe or
// device is refused by name (DbError) without being read. The file is read
// in pieces, so that however large it is, it never needs to be held whole.
ImportResult importCsv(const QString& csvPath, const QString& templateShell,
                       const QString& targetPath, const Progress& progress = {},
                       const QDateTime& now = QDateTime::currentDateTime());

// What an import made, one a line: "Questions made: N", "Values dropped as
// too long: M", and a remark when the last question was short.
QString importCounts(const ImportResult& result);

// The same in the application directory under a typed name (importTargetPath).
ImportResult importCsv(const AppPaths& paths, const QString& csvPath, const QString& name,
                       const Progress& progress = {});

} // namespace tobrin::fileutil
