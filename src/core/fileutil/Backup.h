#pragma once

#include "fileutil/FileJobs.h"

#include <QString>

namespace tobrin {
class UserInteraction;
}

namespace tobrin::fileutil {

// Backup copies and compaction in place of question-bank files, the results
// database and the file-options database. Every copy is the engine's compacted
// copy (VACUUM INTO reads a consistent snapshot; a file is never copied raw),
// and a file is only ever replaced by renaming a whole, checked copy over it.

inline constexpr const char* kBackupComplete = "Backup complete";
inline constexpr const char* kBackupCancelled = "Backup cancelled";
inline constexpr const char* kOverwriteQuestion = "File already exists, overwrite it?";
inline constexpr const char* kBackupPrompt =
    "disk & Name.ext (xxxx.tbd) for backup file, example: a:mybackup.tbd";
inline constexpr const char* kCompactComplete = "Complete";

// Writes a compacted copy of `sourcePath` to the new path `targetPath`
// (refused when it exists).
void backupToNew(const QString& sourcePath, const QString& targetPath);

// Replaces the existing `targetPath` with a compacted copy of `sourcePath`:
// the copy is made beside the target, synced and checked, then renamed over
// it. A failure leaves the old backup whole. A target that this program or
// another user has open is refused (Database::holdForReplacing) and left as
// it was.
void backupOver(const QString& sourcePath, const QString& targetPath,
                const RenameStep& rename = renameReplacing);

// Where a typed backup name goes: a relative name (such as "mybackup.tbd")
// lies beside the file backed up, not in the folder the program was started
// from; an absolute path stays as it is.
QString backupTargetPath(const QString& sourcePath, const QString& typed);

// "Backup complete" and, on the next line, the full path of the backup.
QString backupCompleteMessage(const QString& targetPath);

// The backup's questions and messages: a new target gives the complete
// message; an existing one asks "File already exists, overwrite it?" (titled
// with the file's name): Yes replaces it and gives the complete message, No
// gives "Backup cancelled". An empty target does nothing. An existing target
// that is open anywhere is refused before the question. Failures are thrown
// (DbError) for the caller to show. Returns true when a copy was written.
bool runBackup(UserInteraction& ui, const QString& sourcePath, const QString& targetPath,
               const RenameStep& rename = renameReplacing);

struct CompactResult {
    // A scratch copy left beside the file by an earlier compaction that was
    // stopped, now kept under this name (never overwritten); empty when none.
    QString keptScratch;
};

// Compacts a file in place: a compacted copy is written beside it under
// scratchPathFor(), synced and checked, and renamed over the file, so there is
// never a moment without a whole copy under the file's name. A file that this
// program or another user has open is refused first, with a message naming it,
// and nothing is changed (Database::holdForReplacing); the hold keeps anybody
// from opening it until the job ends. While it runs the file is also held
// against writers that do not take that hold (a writer elsewhere is waited for, then the job
// is refused with the engine's text). A file in WAL mode is first brought back
// to a single file, which fails while another connection has it open. A
// failure, also at the rename, leaves the file as it was and removes the
// scratch copy.
CompactResult compactInPlace(const QString& path, const RenameStep& rename = renameReplacing);

// The scratch name an in-place compaction of `path` uses beside it.
QString scratchPathFor(const QString& path);

} // namespace tobrin::fileutil
