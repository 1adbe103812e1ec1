#pragma once

#include <QStringList>

namespace tobrin::cli {

// tobrin-cli results-server init|import|export ... [--results-server STRING] [--data-dir DIR]
//   init: makes the results and file-options tables on the server's empty database.
//   import: copies tbstudnt.sdb and FOpt.sdb of the application directory into
//     the server in one transaction.
//   export DIR: writes the server's results into new files DIR/tbstudnt.sdb and
//     DIR/FOpt.sdb.
//   import and export print one line per table: its name, TAB, rows, TAB, checksum.
// The server is --results-server, else the [results] server line of Tobrin.ini.
// A failure prints its message to standard error and returns 1; wrong
// arguments return 2.
int runResultsServer(const QStringList& arguments);

} // namespace tobrin::cli
