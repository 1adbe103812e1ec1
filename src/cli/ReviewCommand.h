#pragma once

#include <QStringList>

namespace tobrin::cli {

// tobrin-cli review TEST --question DBQ [--accept TEXT | --reject TEXT]
//                  [--bank FILE.tbd] [--data-dir DIR] [--results-server STRING]
// Without --accept or --reject: one line per distinct typed answer to the
// question, the largest group first: count, TAB, mark (Y, N, empty when
// ungraded, "mixed"), TAB, the answer (a tab or line break in it shown as a
// blank). --accept / --reject mark every response of that answer's group
// right / wrong, rescore the takings, and print "changed", TAB, the number
// of takings whose score changed. With --bank, --accept also adds the answer
// to the question's acceptable answers in that file. A failure prints its
// message and returns 1; wrong arguments return 2.
int runReview(const QStringList& arguments);

} // namespace tobrin::cli
