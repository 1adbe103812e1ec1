#include "fileutil/FileJobs.h"

#include "data/AtomicFile.h"
#include "data/Database.h"
#include "data/ScratchFiles.h"

#include <QFile>
#include <QFileInfo>

namespace tobrin::fileutil {

void renameReplacing(const QString& from, const QString& to) {
    // rename(2) replaces `to` atomically: at every moment the name holds either
    // the old file or the new one. A failed rename is never made up for by a copy.
    int error = renameOver(from, to);
    if (error == 0)
        error = syncFolderOf(to);
    if (error != 0)
        throw DbError(QStringLiteral("Cannot replace \"%1\": %2").arg(to, systemErrorText(error)));
}

void compactIntoScratch(const QString& sourcePath, const QString& emptyFile) {
    Database source = Database::open(sourcePath, DbKind::QuestionBank, true);
    // The copy takes its sync setting from this connection; the scratch file
    // is synced as a whole when it is put in place.
    source.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    source.exec(QStringLiteral("VACUUM INTO ?"), {emptyFile});
}

} // namespace tobrin::fileutil
