#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tobrin::pictures {

// Lengths on screen and on paper are measured in units of 1/1440 inch; the
// question record keeps print sizes in inches.
inline constexpr int kUnitsPerInch = 1440;
// Resolution assumed for a picture whose file does not give one.
inline constexpr int kDefaultDpi = 96;
// Where the print-size preview puts the picture's top left corner, in units.
inline constexpr double kPreviewOrigin = 500.0;

inline constexpr const char* kHeightLabel = "Actual Height = ";
inline constexpr const char* kWidthLabel = "Actual Width = ";

// Loads a picture file (BMP, PNG, JPEG, GIF). A file that gives no resolution
// gets kDefaultDpi. Throws DbError naming the file when it is missing, is not a
// file, cannot be read or is not a picture.
QImage load(const QString& path);

// Resolution of the picture in whole dots per inch, from its dots per metre;
// kDefaultDpi when it has none.
int dpiX(const QImage& image);
int dpiY(const QImage& image);

// Natural size of the picture in units (width, height).
QSizeF naturalUnits(const QImage& image);

// A length in units shown in inches as a single-precision number: 1440 -> "1",
// 2160 -> "1.5".
QString inchesText(double units);
// "Actual Height = 1", "Actual Width = 2".
QString heightLabel(const QSizeF& units);
QString widthLabel(const QSizeF& units);

// The refusal of a print size that is not greater than 0, naming the box.
QString notGreaterThanZero(const QString& what, const QString& text);

// A print size typed in inches (a decimal comma where the locale writes one),
// converted to units. `what` names the box in the message. Throws DbError when
// the text is not a number greater than 0, or too large to draw.
double parseInches(const QString& text, const QString& what);

// Where the print-size preview draws a picture `heightUnits` high and
// `widthUnits` wide, in pixels of a surface with the given logical resolution:
// top left at (kPreviewOrigin, kPreviewOrigin) units.
QRectF previewRect(double heightUnits, double widthUnits, double logicalDpiX, double logicalDpiY);

} // namespace tobrin::pictures
