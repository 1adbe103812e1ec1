#include "formats/Interchange.h"

#include <QFileInfo>

namespace tobrin::interchange {

const FormatInfo& info(Format format) {
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return f;
    return kFormats.front();
}

std::optional<Format> formatFromKey(const QString& key) {
    for (const FormatInfo& f : kFormats)
        if (key == QLatin1String(f.key))
            return f.format;
    return std::nullopt;
}

std::optional<Format> formatOfPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatInfo& f : kFormats)
        if (suffix == QLatin1String(f.extension))
            return f.format;
    return std::nullopt;
}

QString fileFilter(Format format) {
    const FormatInfo& f = info(format);
    // GIFT and Aiken files are often plain .txt files.
    const bool text = format == Format::Gift || format == Format::Aiken;
    return QStringLiteral("%1 files (*.%2%3)")
        .arg(QLatin1String(f.name), QLatin1String(f.extension),
             text ? QStringLiteral(" *.txt") : QString());
}

} // namespace tobrin::interchange
