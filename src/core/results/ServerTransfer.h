#pragma once

#include "data/Database.h"

#include <QList>
#include <QString>

namespace tobrin::results {

// Moving a school's results between the two files (tbstudnt.sdb, FOpt.sdb) and
// a results server, either way. Every table is copied in rowid order, so the
// order in which rows were recorded is kept, and checked afterwards on both
// sides by its row count and checksum.

// A table's row count and checksum. The checksum is a SHA-256 over the table's
// rows read in rowid order, each value written in one form whatever the engine
// (no value, a whole number, a real number, a text), shown as its first 16 hex
// digits. Two tables with the same rows in the same order have the same one.
struct TableCheck {
    QString table;
    qint64 rows = 0;
    QString checksum;

    bool operator==(const TableCheck&) const = default;
};

// The checks of the results tables (student, test, response) of `results`.
QList<TableCheck> resultsChecks(const Database& results);
// The check of the file-options table (FileOpts) of `fileOptions`.
QList<TableCheck> fileOptionsChecks(const Database& fileOptions);

// Copies the results file and the file-options file into the server, whose
// tables must be made and empty, in one transaction: a failure leaves the
// server as it was. Each table is checked on the server against the file before
// the transaction ends. Returns the checks, results tables first. Throws DbError:
// refused when the server already holds results, so nothing is ever there twice.
QList<TableCheck> importIntoServer(Database& server, const Database& resultsFile,
                                   const Database& fileOptionsFile);

// Writes the server's results and file options into two new files at
// `resultsPath` and `fileOptionsPath` (neither may exist), each checked against
// the server. A failure removes what was made. Returns the checks, results
// tables first. Throws DbError.
QList<TableCheck> exportFromServer(const Database& server, const QString& resultsPath,
                                   const QString& fileOptionsPath);

} // namespace tobrin::results
