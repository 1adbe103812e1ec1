#pragma once

#include "data/DbError.h"

#include <QString>

namespace tobrin {

// A job that writes a database file the user named (a backup, a compacted
// copy, a new bank, a copied test) tells its failures by that name: a full
// disk or a device that fails is said in plain words, and the scratch copy
// the job wrote meanwhile is never named as if it were the user's file.

// True when the engine failed because the disk is full (SQLITE_FULL) or the
// disk reported an error on anything but a read (SQLITE_IOERR).
bool isDiskFailure(const DbError& e);

// `Could not write "bank2.tbd": the disk is full.` for a full disk, the same
// with "the disk reported an error (input/output error)." for a device that
// fails; `shown` is the name as the user gave it. Keeps the engine's code.
DbError diskFailure(const DbError& e, const QString& shown);

// For a handler of `e`, met while writing `shown` through the scratch file
// `scratch`: throws diskFailure() for a disk failure, else `e` with every
// mention of the scratch file made `shown`, else `e` itself unchanged (its
// own type kept).
[[noreturn]] void rethrowAsFailureOf(const DbError& e, const QString& shown,
                                     const QString& scratch = {});

} // namespace tobrin
