#include "fileutil/FileJobs.h"

#include "data/Database.h"
#include "data/ScratchFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tobrin::fileutil {

void renameReplacing(const QString& from, const QString& to) {
    // rename(2) replaces `to` atomically: at every moment the name holds either
    // the old file or the new one.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("Cannot replace \"%1\": %2")
                          .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
    syncToDisk(QFileInfo(to).absolutePath());
}

void compactIntoScratch(const QString& sourcePath, const QString& emptyFile) {
    Database source = Database::open(sourcePath, DbKind::QuestionBank, true);
    // The copy takes its sync setting from this connection; the scratch file
    // is synced as a whole when it is put in place.
    source.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    source.exec(QStringLiteral("VACUUM INTO ?"), {emptyFile});
}

} // namespace tobrin::fileutil
