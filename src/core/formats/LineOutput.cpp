/*
 * Gathers output in memory and passes it to the device once 64 KiB have built up; a short write
 * throws with the buffer kept, and a smaller rest stays there until flush().
 */
#include "formats/LineOutput.h"

#include "data/DbError.h"

namespace tobrin::formats {

namespace {

constexpr qsizetype kChunk = 64 * 1024;

} // namespace

void LineOutput::raw(const QByteArray& bytes) {
    m_buffer += bytes;
    maybeFlush();
}

void LineOutput::line(const QString& text) {
    m_buffer += text.toUtf8();
    m_buffer += "\r\n";
    maybeFlush();
}

void LineOutput::maybeFlush() {
    if (m_buffer.size() >= kChunk)
        flush();
}

void LineOutput::flush() {
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size())
        throw DbError(m_device.errorString());
    m_buffer.clear();
}

} // namespace tobrin::formats
