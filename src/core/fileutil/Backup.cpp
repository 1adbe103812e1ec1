#include "fileutil/Backup.h"

#include "data/AtomicFile.h"
#include "data/Database.h"
#include "data/WriteFailure.h"
#include "interaction/UserInteraction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace tobrin::fileutil {

namespace {

// A scratch copy found beside a file is whole (a compaction puts it there only
// once checked), and it may be the one a user wants back: it is moved, never
// overwritten, to a name that says what it is and keeps the file's extension,
// so that the program lists and opens it.
QString keepLeftover(const QString& scratch, const QString& path) {
    if (!QFileInfo::exists(scratch) && !QFileInfo(scratch).isSymLink())
        return {};
    const QFileInfo info(path);
    const QDateTime made = QFileInfo(scratch).lastModified();
    const QString stamp = (made.isValid() ? made : QDateTime::currentDateTime())
                              .toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString extra = n == 1 ? QString() : QStringLiteral(" %1").arg(n);
        const QString kept =
            info.absoluteDir().filePath(QStringLiteral("%1 (copy left by compaction %2%3)%4")
                                            .arg(info.completeBaseName(), stamp, extra, suffix));
        if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
            continue;
        // Never over an existing file, and never by copying.
        const int error = renameToNew(scratch, kept);
        if (error == 0) {
            syncFolderOf(kept); // the copy is kept either way; the job goes on
            return kept;
        }
        if (error == EEXIST)
            continue;
        break;
    }
    throw DbError(QStringLiteral("A copy left by an earlier compaction is in the way: \"%1\". "
                                 "Move or remove it, then try again.")
                      .arg(scratch));
}

// Compacts `source` into the scratch name beside `target` and renames it over
// `target`. A failure removes the scratch copy and names the file as the user
// gave it (`shown`); `target` stays as it was.
void replaceWithCompacted(const QString& source, const QString& target, const QString& shown,
                          const QString& scratch, const RenameStep& rename) {
    const bool scratchFree = !QFileInfo::exists(scratch) && !QFileInfo(scratch).isSymLink();
    try {
        Database::compactInto(source, scratch);
    } catch (const DbError& e) {
        // The copy may have got its name before the folder could not be
        // synced. The user knows only the target.
        if (scratchFree)
            QFile::remove(scratch);
        rethrowAsFailureOf(e, shown, scratch);
    }
    try {
        rename(scratch, target);
    } catch (const DbError& e) {
        QFile::remove(scratch);
        rethrowAsFailureOf(e, shown, target);
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
}

} // namespace

QString scratchPathFor(const QString& path) {
    const QFileInfo info(path);
    return info.absoluteDir().filePath(info.fileName() + QStringLiteral(".compacting"));
}

void backupToNew(const QString& sourcePath, const QString& targetPath) {
    Database::compactInto(sourcePath, targetPath);
}

void backupOver(const QString& sourcePath, const QString& targetPath, const RenameStep& rename) {
    const FileHold hold = Database::holdForReplacing(targetPath);
    const QString scratch = scratchPathFor(targetPath);
    keepLeftover(scratch, targetPath);
    replaceWithCompacted(sourcePath, targetPath, targetPath, scratch, rename);
}

bool runBackup(UserInteraction& ui, const QString& sourcePath, const QString& targetPath,
               const RenameStep& rename) {
    if (targetPath.isEmpty())
        return false;
    const QFileInfo target(targetPath);
    if (!target.exists() && !target.isSymLink()) {
        backupToNew(sourcePath, targetPath);
        ui.inform(backupCompleteMessage(targetPath));
        return true;
    }
    // Refused before the question when the old backup is open somewhere.
    const FileHold hold = Database::holdForReplacing(targetPath);
    const auto answer =
        ui.message(QString::fromLatin1(kOverwriteQuestion), UserInteraction::Buttons::YesNo,
                   UserInteraction::Icon::Question, target.fileName());
    if (answer != UserInteraction::Answer::Yes) {
        ui.inform(QString::fromLatin1(kBackupCancelled));
        return false;
    }
    backupOver(sourcePath, targetPath, rename);
    ui.inform(backupCompleteMessage(targetPath));
    return true;
}

QString backupTargetPath(const QString& sourcePath, const QString& typed) {
    if (typed.isEmpty() || !QFileInfo(typed).isRelative())
        return typed;
    return QDir::cleanPath(QFileInfo(sourcePath).absoluteDir().filePath(typed));
}

QString backupCompleteMessage(const QString& targetPath) {
    return QString::fromLatin1(kBackupComplete) + QLatin1Char('\n') +
           QDir::toNativeSeparators(QFileInfo(targetPath).absoluteFilePath());
}

CompactResult compactInPlace(const QString& path, const RenameStep& rename) {
    const QFileInfo info(path);
    // The copy would take the link's name and leave the file it leads to as it
    // was, opened meanwhile as a single-file database.
    if (info.isSymLink())
        throw DbError(QStringLiteral("Cannot compact \"%1\": it is a link. Compact the file it "
                                     "leads to instead: \"%2\".")
                          .arg(path, info.symLinkTarget()));
    if (!info.exists())
        throw DbError(QStringLiteral("Cannot open \"%1\": the file does not exist.").arg(path));
    const QString file = info.absoluteFilePath();
    // Nobody may have the file open: a connection to it would be left on the
    // old file, unable to save, once the compacted copy takes its name.
    const FileHold hold = Database::holdForReplacing(path);

    // The guard holds the file against writers while the copy is made and put
    // in place, so no change made elsewhere in between is lost. Opening it as a
    // single-file database also folds a WAL file back into the file, which the
    // engine allows only when no other connection has it open.
    Database guard = Database::open(file, DbKind::QuestionBank);
    if (guard.isReadOnly())
        throw DbError(
            QStringLiteral("Cannot compact \"%1\": the file cannot be written.").arg(path));
    if (guard.journalMode() != QLatin1String("delete"))
        throw DbError(
            QStringLiteral("Cannot compact \"%1\": it is open elsewhere. Close it there and try "
                           "again.")
                .arg(path));

    CompactResult result;
    const QString scratch = scratchPathFor(file);
    result.keptScratch = keepLeftover(scratch, file);

    guard.exec(QStringLiteral("BEGIN IMMEDIATE"));
    auto release = [&]() noexcept {
        try {
            guard.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // Nothing was written on the guard; closing it releases the lock.
        }
    };
    try {
        replaceWithCompacted(file, file, path, scratch, rename);
    } catch (...) {
        release();
        throw;
    }
    release();
    return result;
}

} // namespace tobrin::fileutil
