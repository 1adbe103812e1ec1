/*
 * Loads pictures and converts their sizes between pixels, dots per metre, inches and units. load()
 * settles the resolution once, so that dpiX(), dpiY() and naturalUnits() can work from the image
 * alone. Typed sizes come in through parseInches(), which refuses bad text by throwing and returns
 * units, the measure that the labels and previewRect() take.
 */
#include "authoring/PictureSize.h"

#include "authoring/BoxText.h"
#include "data/DbError.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <cmath>

namespace tobrin::pictures {

namespace {

int dpiOf(int dotsPerMeter) {
    if (dotsPerMeter <= 0)
        return kDefaultDpi;
    const int dpi = qRound(dotsPerMeter * 0.0254);
    // A very small value rounds to 0 (10 dots per metre give 0.254). The default then stands in,
    // which keeps naturalUnits() from dividing by zero.
    return dpi >= 1 ? dpi : kDefaultDpi;
}

int dotsPerMeterOf(int dpi) {
    return qRound(dpi / 0.0254);
}

QString cannotShow(const QString& path, const QString& why) {
    return QStringLiteral("Cannot show the picture \"%1\": %2").arg(path, why);
}

} // namespace

QImage load(const QString& path) {
    if (path.trimmed().isEmpty())
        throw DbError(QStringLiteral("No picture file is named."));
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(cannotShow(path, QStringLiteral("the file does not exist.")));
    if (!info.isFile())
        throw DbError(cannotShow(path, QStringLiteral("it is not a file.")));

    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw DbError(cannotShow(path, reader.errorString()));

    // A reader leaves the resolution of a new image when the file gives none;
    // such a picture is taken at the default resolution instead.
    const QImage fresh(1, 1, QImage::Format_ARGB32);
    // Both axes must match the untouched image before the default is set. 96 dpi becomes 3780 dots
    // per metre, which dpiOf() turns back into 96.
    if (image.dotsPerMeterX() == fresh.dotsPerMeterX() &&
        image.dotsPerMeterY() == fresh.dotsPerMeterY()) {
        image.setDotsPerMeterX(dotsPerMeterOf(kDefaultDpi));
        image.setDotsPerMeterY(dotsPerMeterOf(kDefaultDpi));
    }
    return image;
}

int dpiX(const QImage& image) {
    return dpiOf(image.dotsPerMeterX());
}
int dpiY(const QImage& image) {
    return dpiOf(image.dotsPerMeterY());
}

QSizeF naturalUnits(const QImage& image) {
    if (image.isNull())
        return {};
    return {image.width() * double(kUnitsPerInch) / dpiX(image),
            image.height() * double(kUnitsPerInch) / dpiY(image)};
}

QString inchesText(double units) {
    // Single precision and 7 digits cut the long tail of the division: 1000 units show as
    // "0.6944444".
    const float inches = static_cast<float>(units / kUnitsPerInch);
    return QLocale::c().toString(static_cast<double>(inches), 'g', 7);
}

QString heightLabel(const QSizeF& units) {
    return QLatin1String(kHeightLabel) + inchesText(units.height());
}

QString widthLabel(const QSizeF& units) {
    return QLatin1String(kWidthLabel) + inchesText(units.width());
}

double parseInches(const QString& text, const QString& what) {
    const auto inches = boxtext::toNumber(text);
    // The product is tested, not just the number, because a finite entry near the top of the
    // double range overflows when multiplied by 1440.
    if (!inches || !std::isfinite(*inches * kUnitsPerInch))
        throw DbError(boxtext::typeMismatch(text, what));
    if (*inches <= 0)
        throw DbError(notGreaterThanZero(what, text));
    return *inches * kUnitsPerInch;
}

QString notGreaterThanZero(const QString& what, const QString& text) {
    return QStringLiteral("%1 must be greater than 0: \"%2\"").arg(what, text);
}

QRectF previewRect(double heightUnits, double widthUnits, double logicalDpiX, double logicalDpiY) {
    const double sx = logicalDpiX / kUnitsPerInch;
    const double sy = logicalDpiY / kUnitsPerInch;
    // QRectF takes the width before the height, the reverse of this function's parameters. At 96
    // dpi, 1440 units make 96 pixels and the corner lands at about 33.3.
    return {kPreviewOrigin * sx, kPreviewOrigin * sy, widthUnits * sx, heightUnits * sy};
}

} // namespace tobrin::pictures
