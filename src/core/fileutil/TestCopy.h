#pragma once

#include "fileutil/FileJobs.h"

#include <QString>
#include <QStringList>

namespace tobrin::fileutil {

// Copying tests and whole files between question-bank files, and deleting a
// test. Every change of a file is one transaction: a failure or a cancel
// leaves the destination as it was.

inline constexpr const char* kNotTbFile = "This is not a TB Data File";
inline constexpr const char* kSelectTest = "Please Select Test to Copy";
inline constexpr const char* kNoQuestions = "no questions in this file";
inline constexpr const char* kTestExists =
    "This test already exists - Delete the test from the destination database first";

// The tests of a file, in the order the file holds them. Throws Refused
// (kNotTbFile) when the file cannot be opened or has no readable Test table.
QStringList listTests(const QString& bankPath);

// The path of a new file in `dir` for a name typed without extension.
QString newBankPath(const QString& dir, const QString& name);

struct CopyResult {
    int questions = 0;
    qint64 firstDbq = 0; // identifiers given to the copies, in the order read
    qint64 lastDbq = 0;
};

// Copies test `test` of `sourcePath` into the existing file `destPath`: the
// questions (fields by name) get new identifiers following the destination's
// Lastdbq, each a QTest row, the test a Test row, and Lastdbq becomes one more
// than the last identifier used. Refused: an empty test name (kSelectTest), a
// test already in the destination (kTestExists), a test without questions
// (kNoQuestions).
CopyResult copyTest(const QString& sourcePath, const QString& test, const QString& destPath,
                    const Progress& progress = {});

// Makes `newPath` (which must not exist) from the template shell and copies
// the test into it. The file is built under a scratch name and put in place
// whole. When the test is not chosen or has no questions, the new empty file
// is still made, and then Refused (kSelectTest, kNoQuestions) is thrown; a
// cancel or a failure leaves no file.
CopyResult copyTestToNewFile(const QString& sourcePath, const QString& test,
                             const QString& templateShell, const QString& newPath,
                             const Progress& progress = {});

// Copies the whole file by compacting it into `newPath`, which must not exist.
void copyWholeFile(const QString& sourcePath, const QString& newPath);

// Deletes the test's QTest rows, then its Test row, in one transaction; the
// questions stay. Throws DbError when the file has no such test.
void deleteTest(const QString& bankPath, const QString& test);

} // namespace tobrin::fileutil
