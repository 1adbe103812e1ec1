/*
 * Paints the two scenes of the start window and wraps them in a button. Both scene painters work
 * in fixed 340 by 300 coordinates; render() sets the scale for the wanted size and then calls one
 * of them. paintEvent() asks render() for a fresh pixmap at each repaint, clips it to rounded
 * corners and adds the frame itself, so the pixmap carries no focus or hover state. The captions
 * come from title(), which also supplies the accessible name.
 */
#include "authoring/StartPicture.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tobrin {

namespace {

// These are qreal so that render() divides an integer size by them without truncation; the caption
// band takes the 52 units from kCaptionTop down to kH.
constexpr qreal kW = 340; // the scenes are drawn in this frame and scaled
constexpr qreal kH = 300;
constexpr qreal kCaptionTop = 248;

void paintBackground(QPainter& p, const QColor& top, const QColor& bottom) {
    QLinearGradient g(0, 0, 0, kCaptionTop);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRectF(0, 0, kW, kCaptionTop), g);
}

// Leaves its font and pen set in the painter and covers whatever a scene has drawn below
// kCaptionTop, so the scenes call it last.
void paintCaption(QPainter& p, const QString& title, const QString& line, const QColor& band) {
    p.fillRect(QRectF(0, kCaptionTop, kW, kH - kCaptionTop), band);
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, kCaptionTop + 2, kW, 28), Qt::AlignCenter, title);
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0xf0, 0xf0, 0xf0));
    p.drawText(QRectF(0, kCaptionTop + 28, kW, 20), Qt::AlignCenter, line);
}

// A sheet with a multiple-choice question and a pencil resting across it.
void paintAuthoring(QPainter& p) {
    paintBackground(p, QColor(0xd9, 0xe8, 0xf5), QColor(0x9f, 0xbf, 0xdc));

    // Desk edge.
    p.fillRect(QRectF(0, 200, kW, 48), QColor(0x8b, 0x5e, 0x34));
    p.fillRect(QRectF(0, 200, kW, 4), QColor(0xa8, 0x76, 0x48));

    // The sheet, turned a little.
    p.save();
    // The origin becomes the turning point, so the sheet is laid out around (0, 0). Its lower left
    // corner, (-95, 130), lands at about y = 264 after the turn, below kCaptionTop, and the
    // caption band painted later hides that part.
    p.translate(150, 125);
    p.rotate(-6);
    const QRectF sheet(-95, -105, 190, 235);
    p.fillRect(sheet.translated(5, 6), QColor(0, 0, 0, 60));
    p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
    p.setBrush(QColor(0xff, 0xfe, 0xf8));
    p.drawRect(sheet);

    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x22, 0x33, 0x66));
    p.drawText(QRectF(-80, -95, 160, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Unit 1 Test"));
    p.setPen(QPen(QColor(0x22, 0x33, 0x66), 1.5));
    p.drawLine(QPointF(-80, -72), QPointF(80, -72));

    // Question 1: five answer circles, one filled.
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    // Draws one question with its first text line at y. filled is the index of the dark circle,
    // counted from 0; -1 matches no circle and leaves the question unanswered. Five answers put
    // the circles at x = -74, -44, -14, 16 and 46.
    auto question = [&](qreal y, int filled, int answers) {
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawLine(QPointF(-80, y), QPointF(70, y));
        p.drawLine(QPointF(-80, y + 9), QPointF(30, y + 9));
        for (int i = 0; i < answers; ++i) {
            const QPointF c(-74 + i * 30, y + 26);
            p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.2));
            p.setBrush(i == filled ? QColor(0x33, 0x33, 0x33) : Qt::transparent);
            p.drawEllipse(c, 6, 6);
            p.setPen(QColor(0x55, 0x55, 0x55));
            p.drawText(QRectF(c.x() + 8, c.y() - 7, 14, 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QString(QChar(u'A' + i)));
        }
    };
    question(-58, 2, 5);
    question(0, 0, 2);
    question(58, -1, 4);
    p.restore();

    // The pencil.
    p.save();
    // The pencil lies along the x axis around its middle, with the tip at -75 and the eraser end
    // at 75; the negative angle turns it counter-clockwise, so the tip points down to the left.
    p.translate(215, 150);
    p.rotate(-38);
    const qreal len = 150, w = 16;
    p.fillRect(QRectF(-len / 2 + 8, -w / 2 + 8, len, w), QColor(0, 0, 0, 50));
    QLinearGradient body(0, -w / 2, 0, w / 2);
    body.setColorAt(0, QColor(0xff, 0xd5, 0x4a));
    body.setColorAt(0.5, QColor(0xf5, 0xb8, 0x00));
    body.setColorAt(1, QColor(0xc8, 0x8a, 0x00));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    // The parts meet without gaps: wood from -75 to -45, body from -45 to 55, ferrule to 63,
    // eraser to 75.
    p.drawRect(QRectF(-len / 2 + 30, -w / 2, len - 50, w));
    // Ferrule and eraser.
    p.setBrush(QColor(0xb8, 0xb8, 0xc0));
    p.drawRect(QRectF(len / 2 - 20, -w / 2, 8, w));
    p.setBrush(QColor(0xe8, 0x7a, 0x8a));
    p.drawRoundedRect(QRectF(len / 2 - 12, -w / 2, 12, w), 3, 3);
    // Sharpened wood and lead.
    QPainterPath tip;
    tip.moveTo(-len / 2 + 30, -w / 2);
    tip.lineTo(-len / 2 + 30, w / 2);
    tip.lineTo(-len / 2, 0);
    tip.closeSubpath();
    p.setBrush(QColor(0xf0, 0xcf, 0x9c));
    p.drawPath(tip);
    QPainterPath lead;
    // The lead's edges run along those of the wood: 10 of the 30 units from the point, the wood's
    // half width is 8 * 10 / 30, about 2.67, which is w / 6.
    lead.moveTo(-len / 2 + 10, -w / 6);
    lead.lineTo(-len / 2 + 10, w / 6);
    lead.lineTo(-len / 2, 0);
    lead.closeSubpath();
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawPath(lead);
    p.restore();

    paintCaption(p, StartPicture::title(StartPicture::Scene::Authoring),
                 QStringLiteral("for the instructor"), QColor(0x2d, 0x5a, 0x8c));
}

// A monitor showing a question with the chosen answer ticked.
void paintTesting(QPainter& p) {
    paintBackground(p, QColor(0xe3, 0xf2, 0xe1), QColor(0xa9, 0xd3, 0xa5));

    // Stand.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x5a, 0x60));
    p.drawRect(QRectF(155, 190, 30, 28));
    p.drawRoundedRect(QRectF(110, 214, 120, 12), 5, 5);

    // Bezel and screen.
    const QRectF bezel(40, 22, 260, 175);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(bezel.translated(4, 5), 10, 10);
    p.setBrush(QColor(0x2c, 0x30, 0x36));
    p.drawRoundedRect(bezel, 10, 10);
    // The lower margin is 18 instead of 12 to make room for the green light, whose centre is 9
    // above the bezel's bottom edge.
    const QRectF screen = bezel.adjusted(12, 12, -12, -18);
    QLinearGradient g(screen.topLeft(), screen.bottomLeft());
    g.setColorAt(0, QColor(0xfb, 0xfd, 0xff));
    g.setColorAt(1, QColor(0xdd, 0xe8, 0xf2));
    p.setBrush(g);
    p.drawRect(screen);
    p.setBrush(QColor(0x4c, 0xaf, 0x50));
    p.drawEllipse(QPointF(bezel.center().x(), bezel.bottom() - 9), 3, 3);

    // Question and answers on the screen.
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x22, 0x33, 0x66));
    p.drawText(QRectF(screen.left() + 12, screen.top() + 8, 200, 16),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Question 3 of 20"));
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.drawLine(QPointF(screen.left() + 12, screen.top() + 32),
               QPointF(screen.right() - 40, screen.top() + 32));
    f.setBold(false);
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < 4; ++i) {
        const qreal y = screen.top() + 50 + i * 24;
        const bool chosen = i == 1;
        p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.2));
        p.setBrush(chosen ? QColor(0x2d, 0x5a, 0x8c) : Qt::white);
        p.drawEllipse(QPointF(screen.left() + 20, y), 6, 6);
        p.setPen(chosen ? QColor(0x22, 0x22, 0x22) : QColor(0x77, 0x77, 0x77));
        p.drawText(QRectF(screen.left() + 32, y - 8, 30, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString(QChar(u'A' + i)) + QLatin1Char(')'));
        p.setPen(QColor(0xaa, 0xaa, 0xaa));
        p.drawLine(QPointF(screen.left() + 56, y), QPointF(screen.left() + 120 + (i % 2) * 30, y));
    }

    // The big checkmark.
    QPainterPath check;
    check.moveTo(screen.right() - 92, screen.top() + 88);
    check.lineTo(screen.right() - 62, screen.top() + 118);
    check.lineTo(screen.right() - 10, screen.top() + 42);
    // drawPath() also fills the area a path encloses, so the white brush left by the last answer
    // row has to go before the tick is drawn.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 50), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check.translated(3, 4));
    p.setPen(QPen(QColor(0x2e, 0x9d, 0x3a), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);

    paintCaption(p, StartPicture::title(StartPicture::Scene::Testing),
                 QStringLiteral("for the student"), QColor(0x2e, 0x7d, 0x32));
}

} // namespace

StartPicture::StartPicture(Scene scene, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_scene(scene) {
    setObjectName(name);
    setAccessibleName(title(scene));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(260, 230);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With this attribute Qt repaints the widget when the pointer enters or leaves, which keeps
    // the frame in paintEvent() in step with underMouse().
    setAttribute(Qt::WA_Hover);
}

QString StartPicture::title(Scene scene) {
    return scene == Scene::Authoring ? QStringLiteral("Write and Print Tests")
                                     : QStringLiteral("Take a Test on Screen");
}

QPixmap StartPicture::render(Scene scene, const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Width and height scale separately, so a size that is not in the ratio 340 to 300 stretches
    // the scene; 680 by 600 scales both by 2.
    p.scale(size.width() / kW, size.height() / kH);
    if (scene == Scene::Authoring)
        paintAuthoring(p);
    else
        paintTesting(p);
    return pm;
}

void StartPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keep the picture's proportions inside the widget.
    QSizeF size(kW, kH);
    // The 8 pixels taken off leave room for the frame and the pressed shift. At the minimum size
    // of 260 by 230 the room is 252 by 222; the height is the limit, and the picture becomes 251.6
    // by 222.
    size.scale(QSizeF(width() - 8, height() - 8), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    if (isDown())
        target.translate(1, 1);

    const QPixmap pm = render(m_scene, size.toSize());
    QPainterPath clip;
    clip.addRoundedRect(target, 8, 8);
    // The clip must end before the frame is drawn, or it would cut off the outer part of the line
    // that is 3 wide.
    p.save();
    p.setClipPath(clip);
    p.drawPixmap(target.topLeft(), pm);
    p.restore();

    const bool marked = underMouse() || hasFocus();
    const QColor frame = marked ? palette().color(QPalette::Highlight) : QColor(0x90, 0x90, 0x90);
    p.setPen(QPen(frame, marked ? 3 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void StartPicture::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key; Enter works too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked() as a mouse click would; the return keeps the key from the base
        // class.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tobrin
