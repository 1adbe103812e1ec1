#include "data/ScratchFiles.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tobrin {

namespace {

// The byte a builder locks. It lies beyond the bytes the engine locks
// (0x40000000 to 0x400001FF), so the two kinds of lock never meet.
constexpr off_t kGuardByte = 0x40001000;
// A scratch file younger than this may have just been made by a builder that
// has not locked it yet.
constexpr qint64 kMinimumAgeSeconds = 60;

// Set on a scratch file when it is made, so that the sweep knows it for ours
// even before the engine has written the database header with the program's
// id (a compaction writes the first page last). Not every filesystem keeps
// such attributes; there the header alone tells.
constexpr char kScratchAttribute[] = "user.org.tobrin.scratch";

const char* const kSidecars[] = {"-journal", "-wal", "-shm"};

const QRegularExpression& scratchPattern() {
    static const QRegularExpression re(
        QStringLiteral("^\\.(.+)\\.(part|new|tmp)-[0-9a-f]{8}(-journal|-wal|-shm)?$"));
    return re;
}

QString systemText(int error) {
    return QString::fromLocal8Bit(::strerror(error));
}

void removeWithSidecars(const QString& path) {
    QFile::remove(path);
    for (const char* suffix : kSidecars)
        QFile::remove(path + QLatin1String(suffix));
}

// True when `path` is a regular file (not a link) last changed long enough ago.
bool isOldRegularFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return QDateTime::currentSecsSinceEpoch() - st.st_mtime >= kMinimumAgeSeconds;
}

// True when the file carries the program's mark: the application id in its
// header, or the attribute of a scratch file. A link is not followed.
bool isOurs(const QString& path) {
    char value[2] = {};
    const ssize_t size =
        ::lgetxattr(QFile::encodeName(path).constData(), kScratchAttribute, value, sizeof value);
    return (size == 1 && value[0] == '1') || carriesApplicationId(path);
}

// True when some process, this one included, holds a lock on any byte of the
// file, or when that cannot be found out.
bool isHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno != ENOENT;
    struct flock probe {};
    probe.l_type = F_WRLCK; // conflicts with every lock
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // to the end, and beyond
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

bool isLockedByAnyProcess(const QString& path) {
    return isHeld(path);
}

void syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

ScratchFile::ScratchFile(const QString& target, Kind kind) : m_target(target) {
    const QFileInfo info(target);
    const QString stem =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() +
        (kind == Kind::Compaction ? QStringLiteral(".part-") : QStringLiteral(".new-"));
    m_fd = createUniqueFile(stem, m_path);
    if (m_fd < 0) {
        const int error = errno;
        throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(target, systemText(error)));
    }
    markAsScratch(m_fd);
}

void unmarkScratch(int fd) {
    ::fremovexattr(fd, kScratchAttribute);
}

void markAsScratch(int fd) {
    ::fsetxattr(fd, kScratchAttribute, "1", 1, 0);
    // An open-file-description lock stays while the engine opens and closes the
    // same file. Where the filesystem has none, the minimum age still protects
    // the file while it is being written.
    struct flock guard {};
    guard.l_type = F_WRLCK;
    guard.l_whence = SEEK_SET;
    guard.l_start = kGuardByte;
    guard.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &guard);
}

ScratchFile::~ScratchFile() {
    if (m_sync.valid())
        m_sync.wait();
    if (!m_placed)
        removeWithSidecars(m_path);
    // Closing drops this process's locks on the file; no connection has it open now.
    ::close(m_fd);
}

void ScratchFile::syncInBackground() {
    if (m_sync.valid())
        return;
    const int fd = m_fd;
    m_sync = std::async(std::launch::async,
                        [fd] { return fileCalls().sync(fd) == 0 ? 0 : errno; });
}

void ScratchFile::putInPlace() {
    syncInBackground();
    if (const int error = m_sync.get())
        throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(m_target, systemText(error)));
    unmarkScratch(m_fd); // the finished file carries the id alone
    // The system's rename, never over an existing file and never by copying.
    if (const int error = renameToNew(m_path, m_target))
        throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(m_target, systemText(error)));
    m_placed = true;
    if (const int error = syncFolderOf(m_target)) {
        // The new name might not last: the job fails, and leaves no new file.
        QFile::remove(m_target);
        throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(m_target, systemText(error)));
    }
}

QStringList removeAbandonedScratchFiles(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*.part-*"), QStringLiteral(".*.new-*"),
                       QStringLiteral(".*.tmp-*")},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList removed;
    auto remove = [&](const QString& path) {
        if (QFile::remove(path))
            removed << path;
    };
    for (const QString& name : names) {
        const QRegularExpressionMatch m = scratchPattern().match(name);
        // A journal is never judged alone: it goes with its own scratch file.
        if (!m.hasMatch() || !m.captured(3).isEmpty())
            continue;
        const QString path = dir.filePath(name);
        // Another program may use names of the same shape: only a file that
        // carries our mark is ours to remove.
        if (!isOldRegularFile(path) || isHeld(path) || !isOurs(path))
            continue;
        for (const char* suffix : kSidecars) {
            const QString sidecar = path + QLatin1String(suffix);
            if (QFileInfo(sidecar).isFile() && !QFileInfo(sidecar).isSymLink() && !isHeld(sidecar))
                remove(sidecar);
        }
        remove(path);
    }
    return removed;
}

} // namespace tobrin
