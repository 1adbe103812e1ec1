/*
 * Opens a question file for testing and resolves a requested test name to an entry it lists.
 * chooseTest relies on listEntries, which fills the program state before it can tell whether the
 * file's own tests or a single entry apply. An unusable file throws DbError, while a file without
 * tests comes back with its reason in whyNone, which chooseTest turns into an exception.
 */
#include "testing/TestChoice.h"

#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "data/ResultsDatabase.h"
#include "testing/Admission.h"
#include "testing/FileOptions.h"

#include <QFileInfo>

namespace tobrin::testing {

bool isTemplateShell(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    return questionbank::isReservedName(path, questionbank::ReservedNameCase::Upper) ||
           questionbank::isReservedName(path, questionbank::ReservedNameCase::Lower);
}

TestEntries listEntries(ProgramState& state, const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    if (isTemplateShell(path))
        throw DbError(QString::fromLatin1(questionbank::kReservedNameMessage));
    // Set before the checks below, so a caller that catches a later DbError finds the state
    // already pointing at this path.
    state.currentFile = path;
    const QFileInfo info(path);
    if (!info.exists() || !info.lastModified().isValid())
        throw DbError(QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(path));

    Database fopt = openFileOptions(state.paths);
    // The options must be loaded first, since they decide whether the test names are read at all.
    const TestList list = loadTestingOptions(findFileOptions(fopt, path), state);
    if (!list.listsTests)
        return TestEntries{{list.singleEntry}, {}, true};
    const TestNames names = readTestNames(path);
    if (!names.whyNone.isEmpty())
        return TestEntries{{}, names.whyNone, false};
    return TestEntries{names.names, {}, false};
}

QString chooseTest(ProgramState& state, const QString& file, const QString& test) {
    const TestEntries listed = listEntries(state, file);
    // Tested before the search, as the empty entry list would otherwise end in the message about
    // no selection and hide the real reason.
    if (!listed.whyNone.isEmpty())
        throw DbError(listed.whyNone);
    // The one entry under codes "f" and "e" is also chosen by an empty name.
    if (listed.single && test.trimmed().isEmpty())
        return listed.entries.first();
    for (const QString& entry : listed.entries) {
        // Trimming serves only to detect a blank name; the comparison takes the name as given.
        if (!test.trimmed().isEmpty() && entry.compare(test, Qt::CaseInsensitive) == 0)
            return entry;
    }
    throw DbError(QString::fromLatin1(kNoTestSelected));
}

} // namespace tobrin::testing
