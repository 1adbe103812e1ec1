#include "browser/QrCode.h"

#include <algorithm>
#include <memory>
#include <qrencode.h>

namespace tobrin::browser {

QImage qrCode(const QString& text, int scale) {
    const QByteArray utf8 = text.toUtf8();
    // Level M: a phone's camera reads it off a projected screen or a smudged
    // printout; an address is short, so the code stays small.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || scale < 1)
        return {};
    constexpr int kQuiet = 4;
    const int modules = code->width + 2 * kQuiet;
    QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int row = 0; row < scale; ++row) {
            uchar* line = image.scanLine((y + kQuiet) * scale + row);
            for (int x = 0; x < code->width; ++x) {
                // Bit 0 of each byte is the module's colour.
                if (code->data[y * code->width + x] & 1)
                    std::fill_n(line + (x + kQuiet) * scale, scale, uchar(0));
            }
        }
    }
    return image;
}

} // namespace tobrin::browser
