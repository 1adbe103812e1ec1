#pragma once

namespace tobrin::cli {

// True when the command line names the `print` command: the first argument
// that is neither an option nor an option's value.
bool isPrintCommand(int argc, char* argv[]);

// `tobrin-cli print`: the print run without windows, into PDF files or the
// test text file. Makes its own application object; returns the exit status
// (0 done, 1 a failure, 2 a wrong command line).
int runPrint(int argc, char* argv[]);

} // namespace tobrin::cli
