/*
 * Opens a path as a plain file and reads or writes it through a POSIX descriptor that the object
 * owns and closes. open() checks the file type before and after opening, and hands back nothing
 * when the path does not exist. Reads and writes give their own offsets, so no file position is
 * shared between calls, and they loop until the bytes are done or, when reading, the file ends.
 * Failed system calls end in a DbError with the path and the system's text.
 */
#include "data/RegularFile.h"

#include "data/DbError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tobrin {

namespace {

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void failRead(const QString& path, int err) {
    throw DbError(QStringLiteral("Cannot read \"%1\": %2").arg(path, systemText(err)));
}

[[noreturn]] void failWrite(const QString& path, int err) {
    throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(path, systemText(err)));
}

// What a path that is not an ordinary file is, in the user's words.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

[[noreturn]] void notOrdinary(const QString& path, mode_t mode) {
    throw DbError(QStringLiteral("Cannot use \"%1\": it is %2, not an ordinary file.")
                      .arg(path, kindOf(mode)));
}

} // namespace

std::optional<RegularFile> RegularFile::open(const QString& path, Mode mode) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: opening some devices already does something.
    if (::stat(native.constData(), &st) != 0) {
        // Kept before lstat() can overwrite errno. lstat() does not follow links, so its success
        // here can mean a link whose target is missing, which is reported rather than treated as
        // no file.
        const int err = errno;
        struct stat link {};
        if (err == ENOENT && ::lstat(native.constData(), &link) != 0)
            return std::nullopt; // nothing there at all
        failRead(path, err);
    }
    if (!S_ISREG(st.st_mode))
        notOrdinary(path, st.st_mode);

    // O_NONBLOCK keeps the open from waiting should a FIFO have replaced the file since stat(),
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        const int err = errno;
        if (mode == Mode::Read)
            failRead(path, err);
        failWrite(path, err);
    }
    // Takes ownership of fd before the checks below, so a throw from them still closes it.
    RegularFile file(fd, path, 0);
    // Something else may have been put in its place between the two looks.
    if (::fstat(fd, &st) != 0)
        failRead(path, errno);
    if (!S_ISREG(st.st_mode))
        notOrdinary(path, st.st_mode);
    file.m_size = static_cast<qint64>(st.st_size);
    return file;
}

// The source is left holding -1, so its destructor closes nothing and the descriptor has one
// owner.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_size(other.m_size) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_size = other.m_size;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray RegularFile::readHead(qint64 max) const {
    return readAt(0, std::min(max, m_size));
}

QByteArray RegularFile::readAt(qint64 offset, qint64 max) const {
    // pread() may return fewer bytes than asked for. With `max` 100 and 30 bytes left, the loop
    // gets 30, then 0, and the buffer is cut to 30; a negative `max` gives an empty result.
    QByteArray out(static_cast<qsizetype>(std::max<qint64>(0, max)), '\0');
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + done, static_cast<size_t>(out.size() - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRead(m_path, errno);
        }
        if (n == 0)
            break; // the end (a file may have shrunk since it was opened)
        done += n;
    }
    out.truncate(done);
    return out;
}

// Needs a file opened ReadWrite, since pwrite() fails on a read-only descriptor. Ten bytes written
// over a file of 50 leave bytes 10 to 49 as they were.
void RegularFile::writeHead(const QByteArray& bytes) const {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                     static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWrite(m_path, errno);
        }
        done += n;
    }
    if (::fsync(m_fd) != 0)
        failWrite(m_path, errno);
}

} // namespace tobrin
