/*
 * Settles where the program's files live and creates what is missing there. standard() fixes the
 * two folders and registers the files in them as protected; bootstrapAppDirectory() then makes the
 * folders, clears abandoned scratch files and creates the missing databases.
 */
#include "data/AppPaths.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/Schema.h"
#include "data/ScratchFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tobrin {

AppPaths AppPaths::standard(const QString& dataDirOverride, const QString& configDirOverride) {
    AppPaths p;
    // An override is made absolute, so a later change of working directory does not move the
    // files.
    p.dataDir = dataDirOverride.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    : QDir(dataDirOverride).absolutePath();
    p.configDir = configDirOverride.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                      : QDir(configDirOverride).absolutePath();
    protectProgramFiles(p.ownFiles());
    return p;
}

QStringList AppPaths::ownFiles() const {
    return {resultsDb(),    fileOptionsDb(),   templateShell(),  prefsRecord(),
            passwordFile(), oldPasswordFile(), settingsFile(),   personalWordList()};
}

QStringList bootstrapAppDirectory(const AppPaths& paths) {
    for (const QString& dir : {paths.dataDir, paths.configDir}) {
        // With an empty folder the file names would start at the root, as in "/tmshell.tpl".
        if (dir.isEmpty())
            throw DbError(QStringLiteral("No folder is known for the program's files."));
        if (!QDir().mkpath(dir))
            throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(dir));
    }
    removeAbandonedScratchFiles(paths.dataDir);
    const struct {
        QString path;
        SchemaKind kind;
    } files[] = {
        {paths.templateShell(), SchemaKind::QuestionBank},
        {paths.resultsDb(), SchemaKind::Results},
        {paths.fileOptionsDb(), SchemaKind::FileOptions},
    };
    QStringList created;
    for (const auto& f : files) {
        const QFileInfo info(f.path);
        // exists() follows links and is false for a dangling one; the second test keeps such a
        // link from being taken for a missing file.
        if (info.exists() || info.isSymLink())
            continue;
        createDatabaseFile(f.path, f.kind);
        created << f.path;
    }
    return created;
}

} // namespace tobrin
