/*
 * Paints the toolbar icons and builds from them the picture that holds each button in its three
 * looks. sourcePicture() walks the icons row by row and has paintCell() draw the face, the bevel
 * and the icon for each look. paintCell() gets the icon through iconImage(), which runs
 * paintIcon() on a transparent 16 by 16 image, because the disabled look is derived from that
 * image's pixels. The single icon painters draw from back to front and leave their pen and brush
 * set; paintIcon() restores the painter around them.
 */
#include "authoring/ToolbarArt.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tobrin::toolbarart {

namespace {

const QColor kFace(0xc0, 0xc0, 0xc0);
const QColor kHighlight(Qt::white);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kDarkShadow(0x40, 0x40, 0x40);
const QColor kOutline(0x20, 0x20, 0x20);

constexpr int kIcon = 16;

// The miter join keeps the corners of outlines pointed; QPen's own default is a bevel.
QPen pen(const QColor& c, qreal width = 1.0) {
    QPen p(c, width);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

void polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill,
             const QColor& line) {
    p.setPen(pen(line));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// Every second line is 2 shorter, so the block looks like ragged text: x = 2, width 5 and three
// lines give ends at 7, 5 and 7.
void textLines(QPainter& p, qreal x, qreal y, qreal width, int count, qreal gap,
               const QColor& color) {
    p.setPen(pen(color));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * gap), QPointF(x + width - (i % 2) * 2, y + i * gap));
}

void paintNewFile(QPainter& p) {
    // The corners lie on half coordinates because a pen 1 wide then covers exactly one row or
    // column of pixels, which keeps the straight edges sharp under antialiasing.
    polygon(p, {{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}}, Qt::white,
            kOutline);
    polygon(p, {{9.5, 0.5}, {9.5, 4.5}, {13.5, 4.5}}, QColor(0xd8, 0xd8, 0xd8), kOutline);
    // A small spark: the page is new.
    p.setPen(pen(QColor(0xe0, 0xa0, 0x00), 1.2));
    p.drawLine(QPointF(5.5, 6.0), QPointF(5.5, 11.0));
    p.drawLine(QPointF(3.0, 8.5), QPointF(8.0, 8.5));
    p.drawLine(QPointF(4.0, 7.0), QPointF(7.0, 10.0));
    p.drawLine(QPointF(4.0, 10.0), QPointF(7.0, 7.0));
}

void paintOpen(QPainter& p) {
    const QColor line(0x80, 0x50, 0x00);
    polygon(p, {{0.5, 3.5}, {5.5, 3.5}, {7.0, 5.5}, {13.5, 5.5}, {13.5, 14.5}, {0.5, 14.5}},
            QColor(0xd8, 0xa0, 0x20), line);
    polygon(p, {{0.5, 14.5}, {3.5, 8.5}, {15.5, 8.5}, {12.5, 14.5}}, QColor(0xff, 0xe0, 0x60),
            line);
}

void paintBackUp(QPainter& p) {
    const QColor body(0x20, 0x50, 0xa0);
    const QColor edge(0x10, 0x20, 0x48);
    polygon(p, {{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}, body, edge);
    // Metal shutter with its slot.
    p.setPen(pen(QColor(0x60, 0x60, 0x60)));
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.fillRect(QRectF(8.5, 2.5, 2, 3), body);
    // Label.
    p.setPen(pen(edge));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 8.5, 9, 6));
    textLines(p, 5, 10.5, 5, 2, 2, QColor(0x90, 0x90, 0x90));
}

void paintPrint(QPainter& p) {
    // Painted from back to front: the body hides the lower edge of the upper sheet, and the lower
    // page then lies over the body.
    p.setPen(pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 0.5, 8, 6));
    p.setPen(pen(kDarkShadow));
    p.setBrush(QColor(0xd8, 0xd8, 0xd8));
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    p.fillRect(QRectF(12, 7, 2, 1.5), QColor(0x00, 0xc0, 0x00));
    p.setPen(pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 10.5, 9, 5));
    textLines(p, 5, 12.5, 5, 2, 2, QColor(0x50, 0x50, 0x50));
}

void paintCut(QPainter& p) {
    // Blades: a dark edge with a bright ridge.
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.0, 10.0), QPointF(11.0, 0.8));
    p.drawLine(QPointF(11.0, 10.0), QPointF(5.0, 0.8));
    p.setPen(QPen(QColor(0xe8, 0xe8, 0xe8), 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.6, 9.0), QPointF(10.6, 1.4));
    p.drawLine(QPointF(10.4, 9.0), QPointF(5.4, 1.4));
    // Handles.
    p.setPen(QPen(QColor(0x20, 0x30, 0xa0), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.0, 12.5), 2.6, 2.6);
    p.drawEllipse(QPointF(12.0, 12.5), 2.6, 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(8.0, 6.2), 1.0, 1.0);
}

void paintCopy(QPainter& p) {
    const QColor lines(0x30, 0x50, 0xc0);
    p.setPen(pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 0.5, 9, 11));
    textLines(p, 2, 3.5, 5, 3, 2, lines);
    // textLines() has left its blue pen set, so the outline pen is needed again for the front
    // page.
    p.setPen(pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 4.5, 9, 11));
    textLines(p, 7, 7.5, 5, 4, 2, lines);
}

void paintPaste(QPainter& p) {
    p.setPen(pen(QColor(0x60, 0x30, 0x00)));
    p.setBrush(QColor(0xb0, 0x78, 0x30));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 13), 1, 1);
    p.setPen(pen(kDarkShadow));
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawRect(QRectF(4.5, 0.5, 4, 3));
    p.setPen(pen(kOutline));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 6.5, 8, 9));
    textLines(p, 9, 9.5, 4, 3, 2, QColor(0x30, 0x50, 0xc0));
}

void paintSort(QPainter& p) {
    const QColor arrow(0x00, 0x40, 0xc0);
    p.setPen(QPen(arrow, 2.0));
    p.drawLine(QPointF(4.0, 0.5), QPointF(4.0, 11.0));
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPolygon(QPolygonF({QPointF(0.5, 10.0), QPointF(7.5, 10.0), QPointF(4.0, 15.5)}));
    // Bars growing from short to long: the order the arrow gives.
    p.setBrush(kOutline);
    p.drawRect(QRectF(9, 2, 3, 2));
    p.drawRect(QRectF(9, 6.5, 5, 2));
    p.drawRect(QRectF(9, 11, 7, 2));
}

void paintSearch(QPainter& p) {
    p.setPen(QPen(QColor(0x80, 0x50, 0x20), 3.0, Qt::SolidLine, Qt::RoundCap));
    // The handle comes first, so that the lens covers its inner round end.
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(0xc8, 0xe8, 0xff));
    p.drawEllipse(QPointF(6.0, 6.0), 4.8, 4.8);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc() takes sixteenths of a degree, counter-clockwise from three o'clock: this starts at
    // 100 degrees and runs over 70 more, which puts the glint at the upper left of the lens.
    p.drawArc(QRectF(3.0, 3.0, 6.0, 6.0), 100 * 16, 70 * 16);
}

void paintExit(QPainter& p) {
    const QColor wood(0xc0, 0x80, 0x40);
    const QColor frame(0x60, 0x30, 0x00);
    // Dark doorway, the door swung open toward the viewer.
    p.setPen(pen(frame));
    p.setBrush(QColor(0x28, 0x28, 0x28));
    p.drawRect(QRectF(0.5, 0.5, 8, 15));
    polygon(p, {{0.5, 0.5}, {4.5, 2.5}, {4.5, 14.0}, {0.5, 15.5}}, wood, frame);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd0, 0x00));
    p.drawEllipse(QPointF(3.5, 8.5), 0.8, 0.8);
    // Way out.
    const QColor green(0x00, 0xa0, 0x00);
    p.setPen(QPen(green, 2.5));
    p.drawLine(QPointF(6.5, 8.5), QPointF(11.5, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygonF({QPointF(11.0, 4.5), QPointF(15.8, 8.5), QPointF(11.0, 12.5)}));
}

QImage iconImage(Icon icon) {
    QImage img(kIcon, kIcon, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, icon);
    return img;
}

// The classic greyed look: dark parts of the icon as grey with a white relief,
// light parts dropped.
QImage disabledImage(const QImage& icon, const QColor& color) {
    QImage out(icon.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb px = icon.pixel(x, y);
            // Nearly transparent pixels and light ones stay clear. The outline grey of 32 is below
            // 150 and is kept, while white at 255 is dropped. The source alpha is copied so that
            // antialiased edges stay soft.
            if (qAlpha(px) > 64 && qGray(px) < 150)
                out.setPixel(x, y, qRgba(color.red(), color.green(), color.blue(), qAlpha(px)));
        }
    }
    return out;
}

// look is the column number from 1: 1 is up, 2 pressed, 3 disabled. Up and disabled share the
// raised bevel and differ only in the icon. The painter is restored at the end, so the next cell
// starts from the same origin.
void paintCell(QPainter& p, const QPoint& origin, Icon icon, int look) {
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing, false);

    p.fillRect(QRect(0, 0, kCell, kCell), kFace);
    // Column 24 is covered by the next button of the group; keep it light so
    // that it matches the left edge of whatever lies under it.
    p.fillRect(QRect(kCell - 1, 0, 1, kCell - 1), kHighlight);

    const bool pressed = look == 2;
    // Both bevels stay within rows and columns 0 to 23, the distance from one button to the next.
    // The pressed one swaps light and dark, so the light seems to come from the upper left in
    // either case.
    if (pressed) {
        p.fillRect(QRect(2, 2, 21, 21), QColor(0xb4, 0xb4, 0xb4));
        p.fillRect(QRect(0, 0, 23, 1), kDarkShadow);
        p.fillRect(QRect(0, 0, 1, 23), kDarkShadow);
        p.fillRect(QRect(1, 1, 21, 1), kShadow);
        p.fillRect(QRect(1, 1, 1, 21), kShadow);
        p.fillRect(QRect(0, 23, 24, 1), kHighlight);
        p.fillRect(QRect(23, 0, 1, 24), kHighlight);
    } else {
        p.fillRect(QRect(0, 0, 23, 1), kHighlight);
        p.fillRect(QRect(0, 0, 1, 23), kHighlight);
        p.fillRect(QRect(1, 22, 22, 1), kShadow);
        p.fillRect(QRect(22, 1, 1, 22), kShadow);
        p.fillRect(QRect(0, 23, 24, 1), kDarkShadow);
        p.fillRect(QRect(23, 0, 1, 24), kDarkShadow);
    }

    const QImage img = iconImage(icon);
    // The icon takes pixels 4 to 19 each way, or 5 to 20 when pressed; the shift by one makes the
    // button seem to sink.
    const QPoint at = pressed ? QPoint(5, 5) : QPoint(4, 4);
    if (look == 3) {
        // The white copy goes first, one pixel lower and to the right; the grey copy then covers
        // it except along those edges, which gives the relief.
        p.drawImage(at + QPoint(1, 1), disabledImage(img, kHighlight));
        p.drawImage(at, disabledImage(img, kShadow));
    } else {
        p.drawImage(at, img);
    }
    p.restore();
}

} // namespace

// The caller places the origin and chooses the render hints. The switch has a case for each Icon
// and no default, so a new icon needs its own case or nothing is painted for it.
void paintIcon(QPainter& p, Icon icon) {
    p.save();
    switch (icon) {
    case Icon::NewFile:
        paintNewFile(p);
        break;
    case Icon::Open:
        paintOpen(p);
        break;
    case Icon::BackUp:
        paintBackUp(p);
        break;
    case Icon::Print:
        paintPrint(p);
        break;
    case Icon::Cut:
        paintCut(p);
        break;
    case Icon::Copy:
        paintCopy(p);
        break;
    case Icon::Paste:
        paintPaste(p);
        break;
    case Icon::Sort:
        paintSort(p);
        break;
    case Icon::Search:
        paintSearch(p);
        break;
    case Icon::Exit:
        paintExit(p);
        break;
    }
    p.restore();
}

QPixmap sourcePicture(const QList<Icon>& icons) {
    // Ten icons give a picture of 75 by 250. The row is the icon's index and the column is look -
    // 1; ToolbarGroup::drawButton() relies on this layout when it cuts cells out.
    QImage img(3 * kCell, static_cast<int>(icons.size()) * kCell, QImage::Format_RGB32);
    img.fill(kFace);
    QPainter p(&img);
    for (int row = 0; row < icons.size(); ++row)
        for (int look = 1; look <= 3; ++look)
            paintCell(p, QPoint((look - 1) * kCell, row * kCell), icons.at(row), look);
    p.end();
    return QPixmap::fromImage(img);
}

} // namespace tobrin::toolbarart
