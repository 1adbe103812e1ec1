#pragma once

#include "data/DbError.h"

#include <QString>

#include <exception>
#include <functional>

namespace tobrin::fileutil {

// Told how far a long file job has got (`done` of `total` steps). Returns
// false to cancel: the job then throws Cancelled and leaves no half-made file
// and no half-copied test.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The user cancelled a job through its progress callback. Nothing was changed.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A job refused before changing anything, with the message to show
// ("Please Select Test to Copy", "This test already exists - ...").
class Refused : public DbError {
public:
    using DbError::DbError;
};

// The destination already holds a test of that name. Unlike other refusals,
// it ends the file-management window's copy before anything else happens.
class TestExists : public Refused {
public:
    using Refused::Refused;
};

// Renames `from` over `to`, replacing `to` atomically when it exists. Throws
// DbError with the system's text. Jobs that replace a file take this step as a
// parameter so that tests can make it fail.
using RenameStep = std::function<void(const QString& from, const QString& to)>;
void renameReplacing(const QString& from, const QString& to);

// Writes the engine's compacted copy of the database `sourcePath` into
// `emptyFile`, which is a new, empty scratch file (ScratchFile). The source is
// read as one consistent snapshot. The copy is not synced here: putting the
// scratch file in place does that. Throws DbError.
void compactIntoScratch(const QString& sourcePath, const QString& emptyFile);

} // namespace tobrin::fileutil
