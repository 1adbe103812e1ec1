#pragma once

#include <QStringList>

namespace tobrin::cli {

// tobrin-cli paper FILE.tbd --test NAME --set N [--count N] --student ID
//                 --letters "B D - T F ..." [--data-dir DIR] [--results-server STRING]
// Records one student's answers to a printed set as an exam taking: one
// letter per printed question in printed order, "-" for one left blank or
// answered in words. Prints the score line. A letter that does not fit its
// question refuses the whole row (status 1, nothing recorded); wrong
// arguments return 2.
int runPaper(const QStringList& arguments);

} // namespace tobrin::cli
