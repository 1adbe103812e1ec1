#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace tobrin {

// The system calls through which finished files are written and renamed into
// place. Each returns what the system call returns and leaves the reason in
// errno. The program uses the system's own; tests install others (see
// setFileCalls) to make a chosen step fail.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual ssize_t write(int fd, const char* data, size_t size);
    // Puts the file's data on the disk (fdatasync).
    virtual int sync(int fd);
    // rename(2): replaces `to` atomically when it exists.
    virtual int rename(const char* from, const char* to);
    // Like rename, but fails with EEXIST when `to` exists.
    virtual int renameNoReplace(const char* from, const char* to);
    // Puts a folder's entries on the disk (fsync of the folder).
    virtual int syncFolder(int fd);
};

// The calls in use: the system's unless a test has installed others.
FileCalls& fileCalls();
// Installs `calls` (nullptr: the system's again) and returns the ones that
// were in use, or nullptr when those were the system's.
FileCalls* setFileCalls(FileCalls* calls);

// The system's text for an errno value ("No space left on device").
QString systemErrorText(int error);

// Renames `from` over `to` with the system's rename, never by copying.
// Returns 0 or the errno.
int renameOver(const QString& from, const QString& to);
// The same, but never replaces an existing `to` (EEXIST).
int renameToNew(const QString& from, const QString& to);
// Creates a new file named `stem` and eight random lower-case hexadecimal
// digits (O_EXCL, no link followed, mode from the umask), open for reading and
// writing. Returns its descriptor and sets `path`, or returns -1 with errno set.
int createUniqueFile(const QString& stem, QString& path);
// Puts the entries of the folder holding `path` on the disk, so that a rename
// into it lasts. Returns 0 or the errno.
int syncFolderOf(const QString& path);

// A file written whole or not at all. Bytes go to a new temporary file in the
// target's folder (made without following links, O_EXCL, mode from the
// umask); every write is checked, and commit() syncs the data, renames the
// temporary file over the target and syncs the folder. A target that is a
// link is replaced itself: nothing is written where it leads. A database, a
// file holding NUL bytes (no text), or anything that is not an ordinary file
// is never replaced. Any failure removes the temporary
// file, leaves the target as it was and throws DbError naming the file as it
// was given with the system's reason: `Could not write "out.gift": No space
// left on device`. Dropped without commit(), it removes the temporary file.
//
// The temporary file carries the mark of the program's scratch files
// (ScratchFiles.h), so that one left by a killed process is swept later.
//
// A file replaced keeps its permissions; a new file gets those the umask gives.
//
// An output the user named (Target::Output, or Target::Document for one that
// is not text, such as a PDF, and may replace a file holding NUL bytes) never
// replaces one of the program's own files (see protectProgramFiles),
// recognised by name without regard to letter case. The program's own writers (Target::ProgramFile: settings, preferences, word list) may
// replace their file, text or not, and a link there is followed, so that a
// settings file kept elsewhere and linked in stays where the user keeps it.
class AtomicFile : public QIODevice {
public:
    enum class Target { Output, Document, ProgramFile };

    // Creates the temporary file and opens the device for writing. Throws DbError.
    explicit AtomicFile(const QString& path, Target kind = Target::Output);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Puts the file in place. Throws DbError; a failed folder sync is reported
    // too, though the new file then already has the target's name.
    void commit();
    // True once a write has failed (errorString() says why, naming the file).
    bool failed() const { return m_error != 0; }
    // The failure message for `error` naming this file.
    QString failure(int error) const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void discard() noexcept;

    QString m_shown;  // the name as given, for messages
    QString m_target; // where the file goes: the name given, made absolute
    QString m_temp;
    int m_fd = -1;
    int m_error = 0;
};

// Writes `bytes` as the whole file `path` through an AtomicFile. Throws DbError.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         AtomicFile::Target kind = AtomicFile::Target::Output);

// Adds `paths` to the program's own files, which no output replaces. Every
// start of the program registers those of its application directory.
void protectProgramFiles(const QStringList& paths);
// True when writing an output to `path` would replace one of the program's own
// files: the same name, letter case aside, with "./", ".." and links among the
// folders resolved. A link at `path` itself is not followed, since an output
// replaces the link itself.
bool isProgramFile(const QString& path);

} // namespace tobrin
