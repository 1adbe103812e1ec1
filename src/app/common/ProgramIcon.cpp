/*
 * Paints an icon from vector shapes at seven sizes, so that each is drawn for its own size instead
 * of being stretched from one picture.
 */
#include "common/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tobrin {

namespace {

// Drawn in a 64 by 64 frame and scaled.
QPixmap drawIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.25, so the square of 60 units becomes 15 pixels.
    p.scale(size / 64.0, size / 64.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2d, 0x5a, 0x8c));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The sheet with three lines of text.
    p.setBrush(QColor(0xff, 0xfe, 0xf8));
    p.drawRect(QRectF(14, 9, 34, 46));
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xb0), 2.5));
    for (qreal y : {19.0, 27.0, 35.0})
        p.drawLine(QPointF(19, y), QPointF(43, y));

    // The tick.
    QPainterPath tick;
    tick.moveTo(24, 42);
    tick.lineTo(32, 50);
    tick.lineTo(52, 26);
    // The brush still holds the sheet's colour, and drawPath would fill the open tick with it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2e, 0x9d, 0x3a), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return pm;
}

} // namespace

// Pixmaps need the application object, so call this only once that exists.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace tobrin
