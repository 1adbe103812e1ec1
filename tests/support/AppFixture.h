#pragma once

#include "data/AppPaths.h"
#include "data/ProgramState.h"
#include "data/QuestionBank.h"
#include "support/ResultsEngine.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

namespace tobrin::test {

// What most window tests start from: a populated throw-away application
// directory, the program state pointing at it, and a scripted interaction.
// The results and file options are where the current engine pass keeps them
// (ResultsEngine.h): open them with openResults(dirs.paths) and
// openFileOptions(dirs.paths).
struct AppFixture {
    TempAppDirs dirs;
    ProgramState state;
    ScriptedInteraction ui;

    AppFixture() {
        bootstrapAppDirectory(dirs.paths);
        placeResults(dirs.paths);
        state.paths = dirs.paths;
    }

    // A new, empty question-bank file in the temporary folder.
    QString newBank(const QString& name = QStringLiteral("bank.tbd")) const {
        const QString path = dirs.file(name);
        questionbank::createFromShell(dirs.paths.templateShell(), path);
        return path;
    }
};

// The program's own texts are kept as `const char*`; tests compare them as QString.
inline QString text(const char* s) {
    return QString::fromLatin1(s);
}

} // namespace tobrin::test
