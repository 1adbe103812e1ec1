#pragma once

#include "fileutil/FileJobs.h"
#include "formats/Interchange.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tobrin {
struct AppPaths;
}

namespace tobrin::fileutil {

// Importing questions from the files of other tools into a new question-bank
// file, and writing a bank's questions in those tools' formats.

// A question left out, where it stood and why. Import: `where` is the line of
// the file (from 1). Export: the question's DBQ.
struct LeftOut {
    qint64 where = 0;
    QString reason;
};

struct QuestionImportSummary {
    QString path;            // the new file; empty when nothing was imported (no file made)
    int imported = 0;        // questions written, DBQ 1 to this; also Lastdbq
    QList<LeftOut> skipped;  // questions the bank cannot hold
    QList<LeftOut> notes;    // parts of imported questions left out, and other remarks
    int picturesSkipped = 0; // pictures that could not be carried over
    int pictures = 0;        // pictures written into pictureFolder
    QString pictureFolder;   // beside the new file; empty when no picture was written
    QStringList tests;       // tests made, in the order they first appear
};

// The folder beside a new bank that takes its imported pictures:
// "<folder>/<name> pictures" for "<folder>/<name>.tbd".
QString pictureFolderFor(const QString& bankPath);

// Makes `targetPath` from the template shell and fills it with the questions
// of `file` read in `format`, all in one transaction as importCsv does: DBQ
// from 1 in the order of the file, DateUpd `now`, R1/R2 drawn, Lastdbq the
// count; tests (categories) become Test rows with their QTest rows; embedded
// pictures are written into pictureFolderFor(targetPath) and named by PicName.
// The file is put in place only when complete; a failure or a cancel leaves
// neither the file nor any picture written. When no question can be imported
// no file is made and the summary says why. Throws DbError when the target
// exists or the input cannot be read, Refused when the reader refuses the
// input as a whole (the reason and line in the message) or it holds more
// than kMaxImportQuestions importable questions, Cancelled on a cancel.
// For Format::Csv this is importCsv; its dropped values become notes.
QuestionImportSummary importQuestions(const QString& file, interchange::Format format,
                                      const QString& templateShell, const QString& targetPath,
                                      const Progress& progress = {},
                                      const QDateTime& now = QDateTime::currentDateTime());

// The same in the application directory under a typed name (importTargetPath).
QuestionImportSummary importQuestions(const AppPaths& paths, const QString& file,
                                      const QString& name, interchange::Format format,
                                      const Progress& progress = {});

struct QuestionExportSummary {
    QString path;            // the file written; empty when nothing was written
    int written = 0;         // questions written, each once: the entries in the file
    QList<LeftOut> leftOut;  // questions not written, by DBQ, with the reason
    QList<LeftOut> notes;    // written questions with a part left out, by DBQ
    int picturesSkipped = 0; // pictures not written (the format has no place, or unreadable)
};

// Writes the questions of `bankPath` (all, or those of test `test` when not
// empty) to `outFile` in `format` (not Csv). The file is written under a
// temporary name beside it and renamed over `outFile` only when whole; when
// no question can be written nothing is written. Each question is written
// once: a whole bank's questions in no test first, then each test's under
// its category, a question in several tests under the first of them with the
// others carried (see interchange::Entry). Throws DbError when the bank
// cannot be read or the file written, Refused for an unknown test or Csv,
// Cancelled on a cancel.
QuestionExportSummary exportQuestions(const QString& bankPath, const QString& outFile,
                                      interchange::Format format, const QString& test = {},
                                      const Progress& progress = {});

} // namespace tobrin::fileutil
