#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tobrin {

// A small file of the program's own (settings, preferences, password) opened
// only when it is an ordinary file, links followed. A FIFO, device or folder in
// its place is refused at once: nothing ever waits on it or reads it endlessly.
// Closed when the object dies.
class RegularFile {
public:
    enum class Mode { Read, ReadWrite };

    // Nothing at `path` gives no file. Anything else that cannot be opened, or
    // is not an ordinary file (a link pointing nowhere included), throws
    // DbError naming `path` and saying what it is (a folder, a named pipe, a
    // device).
    static std::optional<RegularFile> open(const QString& path, Mode mode);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    const QString& path() const { return m_path; }
    // Size in bytes at the time of opening.
    qint64 size() const { return m_size; }
    // The first bytes of the file, at most `max` of them. Throws DbError.
    QByteArray readHead(qint64 max) const;
    // At most `max` bytes from `offset` on, up to the end of the file as it is
    // now (it may have grown); empty at the end. Throws DbError.
    QByteArray readAt(qint64 offset, qint64 max) const;
    // Writes `bytes` over the start of the file (it grows when shorter, and is
    // never shortened) and syncs it to disk. Throws DbError.
    void writeHead(const QByteArray& bytes) const;

private:
    RegularFile(int fd, QString path, qint64 size)
        : m_fd(fd), m_path(std::move(path)), m_size(size) {}

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
};

} // namespace tobrin
