#pragma once

#include "data/ProgramState.h"

#include <QString>
#include <QStringList>

namespace tobrin::testing {

// What the selection window lists for a file: the file's tests, or under codes
// "f" and "e" the one entry. `whyNone` says why a file lists no test.
struct TestEntries {
    QStringList entries;
    QString whyNone;
    bool single = false; // the one entry of codes "f" and "e", not the file's tests
};

// True for the template shell, in either letter case of its name: never a
// file to take a test from.
bool isTemplateShell(const QString& file);

// Opens the file for testing as the selection window does: the template shell
// refused in either letter case, a missing file refused, the file's
// administration options loaded into `state` (the current file set). Throws
// DbError with the window's message.
TestEntries listEntries(ProgramState& state, const QString& file);

// The selection window's steps without the window, for a test given by name:
// the file is opened for testing (the template shell refused in either letter
// case, a missing file refused), its administration options are loaded into
// `state` (the current file set), and `test` is found among the entries the
// window would list: the file's tests (letter case ignored), or under codes
// "f" and "e" the one entry (an empty `test` choosing it). Returns the entry
// as listed. Throws DbError with the window's message: the reserved-name
// message, the file's own failure, "There are no tests in this file", or
// "No Test has been selected, please select a test".
QString chooseTest(ProgramState& state, const QString& file, const QString& test);

} // namespace tobrin::testing
