#pragma once

#include <QStringList>

namespace tobrin::cli {

// tobrin-cli take FILE.tbd --test NAME --student ID [--exam] --answer DBQ=VALUE ...
//                [--answers-stdin] [--data-dir DIR]
// Records one whole taking through the testing module's core and prints one
// line per answer as soon as it is committed, then the score line. Returns the
// exit code.
int runTake(const QStringList& arguments);

} // namespace tobrin::cli
