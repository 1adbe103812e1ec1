#pragma once

#include <QImage>
#include <QString>

namespace tobrin::browser {

// The QR code of `text` (an address to type), black on white with the quiet
// zone of four modules the readers expect around it, each module `scale`
// pixels square. A null image when the text does not fit a code.
QImage qrCode(const QString& text, int scale = 6);

} // namespace tobrin::browser
