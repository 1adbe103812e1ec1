#pragma once

#include <QString>
#include <QStringList>

namespace tobrin::cli {

// The file jobs of the command line, with the options of each:
//   import FILE NAME [--format csv|gift|moodle-xml|aiken]
//                                 makes NAME.tbd in the application directory; the
//                                 format by the extension when not given (.csv, .gift,
//                                 .xml, .aiken); exit 1 when no question was imported;
//                                 a CSV import also prints the values dropped as too long
//   export BANK.tbd OUT --format gift|moodle-xml|aiken [--test NAME] [--overwrite]
//                                 exit 1 when no question could be written
//   backup FILE TARGET [--overwrite]
//   compact FILE
//   copy-test SOURCE.tbd TEST DEST.tbd   (DEST made from the template shell when missing)
// All take --data-dir DIR. Errors go to stderr with a non-zero exit code.
// True when the command named by the arguments (the first operand, options
// and their values skipped) is one of these jobs.
bool isFileCommand(const QStringList& arguments);
int runFileCommand(const QStringList& arguments);

} // namespace tobrin::cli
