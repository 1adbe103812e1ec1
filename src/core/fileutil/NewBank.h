#pragma once

#include "fileutil/FileJobs.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tobrin::fileutil {

// The making of a new question-bank file filled by an import: built from the
// template shell under a scratch name, filled in one transaction and renamed
// into place only when whole.

// The fields of one new question as an import gives them. Empty texts are null.
struct QuestionRow {
    QVariant question, a, b, c, d, e, correct, refCode, notes, picName, qType, reqComp;
    double spaceAns = 0, picHeight = 0, picWidth = 0;
};

// What goes into the new file: `count` questions, the i-th (from 0) given by
// `question(i)` and numbered DBQ i + 1; then the tests, each a name and the
// DBQs it holds.
struct NewBankContent {
    qint64 count = 0;
    std::function<QuestionRow(qint64 index)> question;
    QList<QPair<QString, QList<qint64>>> tests;
};

// Throws DbError when `targetPath` exists (or is a link): a new file is never
// made over another.
void refuseExistingTarget(const QString& targetPath);

// Makes `targetPath` from the template shell with the content, all in one
// transaction: DBQ from 1, DateUpd `now`, R1/R2 drawn, Lastdbq = count. A
// value that its field refuses (too long for it) is left out and the row is
// written with the others; a row the file refuses as a whole is left out but
// still counts for the numbering. `beforePlace` runs after the transaction
// and before the rename; a throw from it, a failure or a cancel (Cancelled)
// leaves no file. Returns the number of values left out.
int buildNewBank(const QString& templateShell, const QString& targetPath,
                 const NewBankContent& content, const Progress& progress, const QDateTime& now,
                 const std::function<void()>& beforePlace = {});

// The pictures an import writes into the folder beside its new bank, removed
// again unless the import completes. While the import runs, the folder holds a
// hidden record, locked, of every picture written so far and of whether the
// import made the folder; it goes when the import completes or fails. An
// import killed on the way leaves the record behind, and the next import
// into the same folder first removes exactly what it names, so that its
// pictures are not kept beside new copies named "pic (2).png".
class ImportPictures {
public:
    explicit ImportPictures(QString folder);
    // Removes the pictures written, the record and a folder it made, unless kept.
    ~ImportPictures();
    ImportPictures(const ImportPictures&) = delete;
    ImportPictures& operator=(const ImportPictures&) = delete;

    // Writes the bytes under `name` (a plain file name), or "STEM (2).EXT" and
    // so on when that is taken; returns the absolute path. The first write
    // clears what a killed import left and makes the folder if need be.
    // Throws DbError.
    QString write(const QString& name, const QByteArray& bytes);
    // The import completed: the pictures stay and the record goes.
    void keep();
    int count() const { return int(m_written.size()); }
    const QString& folder() const { return m_folder; }

private:
    void start();

    QString m_folder;
    QStringList m_written;
    int m_recordFd = -1;
    bool m_created = false;
    bool m_kept = false;
};

// Removes from `folder` what an import killed while writing pictures there left
// behind: the pictures its record names, the record, and the folder when that
// import made it and nothing else is in it. A record that a running import
// holds, or that is not such a record, is left alone. Returns the paths removed.
QStringList removeUnfinishedImportPictures(const QString& folder);

} // namespace tobrin::fileutil
