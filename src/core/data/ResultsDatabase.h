#pragma once

#include "data/AppPaths.h"
#include "data/Database.h"

namespace tobrin {

// Where the results and the file options live: the files tbstudnt.sdb and
// FOpt.sdb in the application directory, or, when paths.resultsServer names
// one, a PostgreSQL server. Every window and command opens them here, so that
// the rest of the program does not know which.

// Sets paths.resultsServer from `override` (the --results-server option) or,
// when that is empty, from the settings file ([results] server). Throws
// DbError when the setting holds a password.
void chooseResultsServer(AppPaths& paths, const QString& override = {});

bool resultsOnServer(const AppPaths& paths);

// Throws DbError when a server's connection string carries a password, or is a
// URI that may: a password never comes from the program or its settings.
void refuseServerPassword(const QString& connection);

// Opens the results (students, takings, responses). Throws DbError. Opened
// for writing, results made before a column was added get it first (see
// addLateResultsColumns).
Database openResults(const AppPaths& paths, bool readOnly = false);

// The columns added to the results and file-options tables after the first
// results were recorded, in "table.column" form: test.printset (the printed
// set of a test answered on paper), test.timeused (the seconds a taking
// took), student.ExtraTime (a student's extra time in percent) and
// FileOpts.TimeLimit (a bank's time limit in minutes). Each holds a whole
// number or nothing.
QStringList lateResultsColumns();
// Adds each late column the open database lacks, empty, in one transaction,
// for the tables it holds (the results file has no FileOpts, the file-options
// file only that); one that has them all is left as it is. Throws DbError,
// except on a server whose tables the connection may not change: they stay as
// they are.
void addLateResultsColumns(Database& results);
// Whether `db` has the late column `late` ("table.column"): a server whose
// tables could not be changed may lack one, and what reads or writes it
// leaves it out there.
bool hasLateColumn(const Database& db, const QString& late);
// Opens the file options (the administration options of each bank). Throws
// DbError. Opened for writing, they get their late columns first.
Database openFileOptions(const AppPaths& paths);

// A column of a results or file-options table and its declared type.
struct ResultsColumn {
    QString name;   // as the files spell it, on either engine: for a header
    QString stored; // as the engine knows it: for a quoted name in a statement
    QString type;   // upper case: "INTEGER", "REAL", "TEXT"; a server's own words
};
// The columns of a results or file-options table in table order. A server's own
// row number (rowid) is left out, as the files keep theirs out of their columns.
// Throws DbError.
QList<ResultsColumn> resultsColumns(const Database& db, const QString& table);

// How the results are named to a user: the server's connection string, or the
// results file's path.
QString resultsPlace(const AppPaths& paths);

} // namespace tobrin
