#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace tobrin::formats {

// Lines of text to a device as UTF-8, each ended by CR LF, handed to the
// device in pieces of about 64 KiB.
class LineOutput {
public:
    explicit LineOutput(QIODevice& device) : m_device(device) {}

    // Bytes as they are (a byte-order mark).
    void raw(const QByteArray& bytes);
    void line(const QString& text);
    // Hands what is buffered to the device; call it at the end (the
    // destructor drops what is left). Throws DbError with the device's text.
    void flush();

private:
    void maybeFlush();

    QIODevice& m_device;
    QByteArray m_buffer;
};

} // namespace tobrin::formats
