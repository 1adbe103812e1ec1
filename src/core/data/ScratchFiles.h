#pragma once

#include <QString>
#include <QStringList>

#include <future>

namespace tobrin {

// A new database file is built beside its final name under a hidden scratch
// name and renamed into place once it is whole: ".NAME.part-XXXXXXXX" for a
// compaction, ".NAME.new-XXXXXXXX" for a file made from a schema, and
// ".NAME.tmp-XXXXXXXX" for an export's or text file's temporary file (X: eight
// lower-case hexadecimal digits). While it is being built the process holds a
// lock on it, so that a sweep by another program or station leaves it alone.
// It is marked as the program's from the start with an extended attribute
// (where the filesystem keeps them), taken off when it is put in place.
class ScratchFile {
public:
    enum class Kind { Compaction, NewFile };

    // Creates the scratch file for `target`, new and empty, and locks it. Throws DbError.
    ScratchFile(const QString& target, Kind kind);
    // Removes the scratch file and its journals unless it was put in place.
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const QString& path() const { return m_path; }
    // Starts writing the scratch file's data to the disk while the caller goes
    // on (with checking it, say); putInPlace() waits for it.
    void syncInBackground();
    // Syncs the scratch file, renames it to the target (never over an existing
    // file) and syncs the folder. A failed sync fails the whole step. Throws
    // DbError naming the target.
    void putInPlace();

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_placed = false;
    std::future<int> m_sync; // errno of the background sync, 0 when it succeeded
};

// Marks the open file `fd` as one of the program's scratch files and locks it,
// as a ScratchFile is marked: the temporary files of exports get the same mark.
void markAsScratch(int fd);
// Takes the mark off again, before the finished file is put in place.
void unmarkScratch(int fd);

// Removes from `folder` what an interrupted compaction or file creation of this
// program left behind: files whose names match the scratch pattern exactly and
// that carry the program's mark (the application id of Schema.h in the header,
// or the attribute a ScratchFile is made with), with their
// "-journal", "-wal" and "-shm" files. A scratch file is removed only when it is
// a regular file, is older than a minute and no process holds a lock on it; a
// journal goes only together with its own scratch file. Nothing else is ever
// touched: a file of another program with a name of the same shape stays.
// Returns the paths removed; failures to remove are ignored.
QStringList removeAbandonedScratchFiles(const QString& folder);

// True when some process, this one included, holds a lock on any byte of the
// file at `path`, or when that cannot be found out. A link is not followed.
bool isLockedByAnyProcess(const QString& path);

// Flushes a file or a folder to the disk (best effort).
void syncToDisk(const QString& path);

} // namespace tobrin
