#pragma once

#include "data/AppPaths.h"
#include "data/RecentFiles.h"

#include <QString>

#include <memory>

namespace tobrin {

class SpellingService;

// Program-wide state the windows hand each other. One object, owned by the
// application and passed by reference to every window.
struct ProgramState {
    AppPaths paths;

    // Authoring
    QString currentFile;  // full path of the question-bank file in use; empty when none
    QString windowMode;   // "edit", "print" or empty
    QString baseQuery;    // query of the current question set
    QString baseTestName; // the test the base query is limited to; empty for the whole file
    QString
        currentTest; // shown in the main window's test label ("All Questions" for the whole file)
    QString sortClause;      // empty or one of the fixed order clauses
    QString sortDescription; // shown in the sort labels
    QString recordSource;    // base query followed by the sort clause
    bool editorReady = false;
    RecentFiles recentFiles;
    // Opened by the editor on first use (from the standard set-up) and kept for
    // the session; set beforehand to use other dictionaries.
    std::shared_ptr<SpellingService> spelling;

    // Testing
    QString testType; // "p" practice, "e" exam
    int revealSeconds = 0;
    int revealAttempts = 0;
    bool showHints = false;
    bool hideScore = false;
    QString randomMode = QStringLiteral("n");
    int drawCount = 0;
    QString randomTestName;
    int timeLimit = 0; // minutes a taking may last; 0: no limit

    // Results
    QString reportMode; // "stud", "test" or "tstd"

    bool hasFile() const { return !currentFile.isEmpty(); }
};

} // namespace tobrin
