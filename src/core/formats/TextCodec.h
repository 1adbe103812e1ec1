#pragma once

#include <QByteArray>
#include <QString>

namespace tobrin::text {

// Decodes bytes from an old 8-bit file: UTF-8 when the bytes are valid UTF-8,
// otherwise Windows-1252.
QString decodeLegacy(const QByteArray& bytes);
QString decodeWindows1252(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);

} // namespace tobrin::text
