#pragma once

#include <QStringList>

namespace tobrin::cli {

// tobrin-cli serve BANK.tbd --test NAME [--exam] [--bind ADDRESS] [--port N]
//                 [--tls-cert FILE --tls-key FILE] [--data-dir DIR] [--results-server STRING]
// Gives the test to browsers on the classroom network until SIGTERM (or
// SIGINT). Prints first "address<TAB>URL" and "join code<TAB>CODE", then one
// flushed line per event: "joined<TAB>ID", "answered<TAB>ID<TAB>DBQ",
// "finished<TAB>ID<TAB>SCORE". Stopping finishes no taking. Runs the event
// loop of the application object that main() made; returns the exit code (1
// when the session or the server cannot start, 2 for wrong arguments).
int runServe(const QStringList& arguments);

} // namespace tobrin::cli
