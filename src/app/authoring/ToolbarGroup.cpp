#include "authoring/ToolbarGroup.h"

#include <QMouseEvent>
#include <QPainter>

namespace tobrin {

namespace {
QList<toolbarart::Icon> iconsOf(const QList<ToolbarGroup::Button>& buttons) {
    QList<toolbarart::Icon> icons;
    for (const auto& b : buttons)
        icons << b.icon;
    return icons;
}
} // namespace

ToolbarGroup::ToolbarGroup(const QString& name, const QList<Button>& buttons, QWidget* parent)
    : QWidget(parent), m_logic(static_cast<int>(buttons.size())),
      m_source(toolbarart::sourcePicture(iconsOf(buttons))) {
    setObjectName(name);
    for (const auto& b : buttons)
        m_tips << b.tip;

    const int width =
        (m_logic.count() - 1) * ToolbarGroupLogic::kCellWidth + ToolbarGroupLogic::kSourceCell;
    m_picture = QPixmap(width, ToolbarGroupLogic::kSourceCell);
    m_picture.fill(QColor(0xc0, 0xc0, 0xc0));
    setFixedSize(m_picture.size());
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);

    m_logic.draw = [this](int button, ToolbarGroupLogic::Look look) { drawButton(button, look); };
    m_logic.reset();
}

QSize ToolbarGroup::sizeHint() const {
    return m_picture.size();
}

QString ToolbarGroup::tipAt(int x) const {
    const int button = m_logic.buttonAt(x);
    return button == 0 ? QString() : m_tips.at(button - 1);
}

void ToolbarGroup::drawButton(int button, ToolbarGroupLogic::Look look) {
    const int cell = ToolbarGroupLogic::kSourceCell;
    const QRect from((static_cast<int>(look) - 1) * cell, (button - 1) * cell, cell, cell);
    QPainter p(&m_picture);
    p.drawPixmap(QPoint((button - 1) * ToolbarGroupLogic::kCellWidth, 0), m_source, from);
    p.end();
    update();
}

void ToolbarGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void ToolbarGroup::mousePressEvent(QMouseEvent* event) {
    m_logic.press(event->position().toPoint().x(), event->button() == Qt::LeftButton);
    event->accept();
}

void ToolbarGroup::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click is one more press.
    mousePressEvent(event);
}

void ToolbarGroup::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (const int button = m_logic.release(event->button() == Qt::LeftButton))
        emit commandRequested(button);
}

void ToolbarGroup::mouseMoveEvent(QMouseEvent* event) {
    emit tipChanged(tipAt(event->position().toPoint().x()));
    event->accept();
}

} // namespace tobrin
