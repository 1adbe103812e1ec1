#pragma once

#include "fileutil/FileJobs.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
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

} // namespace tobrin::fileutil
