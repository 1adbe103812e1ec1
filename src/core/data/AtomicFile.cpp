#include "data/AtomicFile.h"

#include "data/DbError.h"
#include "data/ScratchFiles.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrin {

namespace {

FileCalls* g_installed = nullptr;

struct ProgramFiles {
    QMutex mutex;
    QStringList paths;
};

ProgramFiles& programFiles() {
    static ProgramFiles files;
    return files;
}

// The name of `path` with its folder's links and "..", "./" resolved, in one
// letter case: two names with the same key are the same file.
QString nameKey(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString base = folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder;
    return (base + QLatin1Char('/') + info.fileName()).toCaseFolded();
}


// What stands at `path` now, links not followed: nothing, a link (replaced
// itself, so that nothing is written where it leads), or an ordinary file
// that is no database. Anything else is refused with a message naming `path`.
void checkReplaceable(const QString& path, bool textOnly) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return;
    if (!S_ISREG(st.st_mode))
        throw DbError(
            QStringLiteral("Could not write \"%1\": it is not an ordinary file.").arg(path));
    QFile existing(path);
    if (!existing.open(QIODevice::ReadOnly))
        return; // the rename says why, if it fails
    const QByteArray head = existing.read(64 * 1024);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        throw DbError(
            QStringLiteral("\"%1\" is a database: an export or text file never replaces it.")
                .arg(path));
    // Preferences, pictures, documents: every text this program writes is
    // free of NUL bytes, so a file holding one is none of its outputs.
    if (textOnly && head.contains('\0'))
        throw DbError(
            QStringLiteral("\"%1\" is not a text file: an export or text file never replaces it.")
                .arg(path));
}

} // namespace

ssize_t FileCalls::write(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::sync(int fd) {
    return ::fdatasync(fd);
}

int FileCalls::rename(const char* from, const char* to) {
    return std::rename(from, to);
}

int FileCalls::renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A filesystem without the flag: a hard link is never made over an
    // existing name either.
    if (::link(from, to) != 0)
        return -1;
    if (::unlink(from) != 0) {
        const int error = errno;
        ::unlink(to);
        errno = error;
        return -1;
    }
    return 0;
}

int FileCalls::syncFolder(int fd) {
    return ::fsync(fd);
}

FileCalls& fileCalls() {
    static FileCalls system;
    return g_installed ? *g_installed : system;
}

FileCalls* setFileCalls(FileCalls* calls) {
    FileCalls* previous = g_installed;
    g_installed = calls;
    return previous;
}

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int renameOver(const QString& from, const QString& to) {
    return fileCalls().rename(QFile::encodeName(from).constData(),
                              QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
}

int renameToNew(const QString& from, const QString& to) {
    return fileCalls().renameNoReplace(QFile::encodeName(from).constData(),
                                       QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
}

int createUniqueFile(const QString& stem, QString& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            stem + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                            QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1; // errno is EEXIST
}

int syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fileCalls().syncFolder(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

void protectProgramFiles(const QStringList& paths) {
    ProgramFiles& files = programFiles();
    const QMutexLocker lock(&files.mutex);
    for (const QString& path : paths) {
        if (!path.isEmpty() && !files.paths.contains(path))
            files.paths << path;
    }
}

bool isProgramFile(const QString& path) {
    ProgramFiles& files = programFiles();
    QStringList own;
    {
        const QMutexLocker lock(&files.mutex);
        own = files.paths;
    }
    if (own.isEmpty())
        return false;
    // Renaming over another name never reaches the file itself, not even a
    // hard link's: only the name matters.
    const QString key = nameKey(path);
    return std::any_of(own.cbegin(), own.cend(),
                       [&](const QString& file) { return nameKey(file) == key; });
}

AtomicFile::AtomicFile(const QString& path, Target kind)
    : m_shown(path), m_target(QFileInfo(path).absoluteFilePath()) {
    if (kind == Target::ProgramFile) {
        // The program's own file is written where it is kept, even through a link.
        const QFileInfo at(m_target);
        if (at.isSymLink() && at.exists())
            m_target = at.canonicalFilePath();
    } else if (isProgramFile(m_target)) {
        throw DbError(QStringLiteral("\"%1\" is one of Tobrin's own files: an export or text "
                                     "file never replaces it. Please choose another name.")
                          .arg(path));
    }
    checkReplaceable(m_target, kind == Target::Output);
    const QFileInfo info(m_target);
    // A file replaced keeps who may read it; a new one (or one in a link's
    // place) gets the mode the umask gives.
    struct stat old {};
    const bool replacing = ::lstat(QFile::encodeName(m_target).constData(), &old) == 0 &&
                           S_ISREG(old.st_mode);
    // What a killed export left beside its file goes now.
    removeAbandonedScratchFiles(info.absolutePath());
    const QString stem =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-");
    m_fd = createUniqueFile(stem, m_temp);
    if (m_fd < 0) {
        const int error = errno;
        throw DbError(failure(error));
    }
    markAsScratch(m_fd);
    if (replacing)
        ::fchmod(m_fd, old.st_mode & 07777);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

AtomicFile::~AtomicFile() {
    discard();
}

QString AtomicFile::failure(int error) const {
    return QStringLiteral("Could not write \"%1\": %2").arg(m_shown, systemErrorText(error));
}

void AtomicFile::discard() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
    m_temp.clear();
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (m_error != 0 || m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = fileCalls().write(m_fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without saying why is a full disk.
            m_error = n < 0 ? errno : ENOSPC;
            setErrorString(failure(m_error));
            return -1;
        }
        done += n;
    }
    return done;
}

void AtomicFile::commit() {
    if (m_fd < 0)
        throw DbError(failure(EBADF));
    auto fail = [this](int error) {
        discard();
        QIODevice::close();
        throw DbError(failure(error));
    };
    if (m_error != 0)
        fail(m_error);
    unmarkScratch(m_fd);
    if (fileCalls().sync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (const int error = renameOver(m_temp, m_target))
        fail(error);
    m_temp.clear();
    QIODevice::close();
    if (const int error = syncFolderOf(m_target))
        throw DbError(failure(error));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, AtomicFile::Target kind) {
    AtomicFile file(path, kind);
    if (file.write(bytes) != bytes.size())
        throw DbError(file.errorString());
    file.commit();
}

} // namespace tobrin
