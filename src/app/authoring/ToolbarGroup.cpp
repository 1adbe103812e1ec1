/*
 * Shows a group's buttons as one picture and turns mouse and keyboard input into
 * commandRequested(). Mouse presses and releases go to the logic object, which decides what to
 * draw and calls back into drawButton(); that copies a cell from the source picture and schedules
 * a repaint. Keyboard clicks come from the child cells and skip the logic's press cycle.
 */
#include "authoring/ToolbarGroup.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tobrin {

namespace {

// A button's place in the focus chain and in the accessibility tree. It draws
// only the focus frame; the group's picture shows through.
class ToolbarCell : public QAbstractButton {
public:
    ToolbarCell(const QString& tip, QWidget* parent) : QAbstractButton(parent) {
        setAccessibleName(tip);
        setFocusPolicy(Qt::TabFocus);
        // Without this the cells would catch the presses, and the group's press and release cycle
        // would not see them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus())
            return;
        QPainter p(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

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

    // Neighbouring cells overlap by one column and the last keeps its 25th: three buttons need 2 *
    // 24 + 25 = 73.
    const int width =
        (m_logic.count() - 1) * ToolbarGroupLogic::kCellWidth + ToolbarGroupLogic::kSourceCell;
    m_picture = QPixmap(width, ToolbarGroupLogic::kSourceCell);
    m_picture.fill(QColor(0xc0, 0xc0, 0xc0));
    setFixedSize(m_picture.size());
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);

    for (int i = 0; i < m_logic.count(); ++i) {
        auto* cell = new ToolbarCell(m_tips.at(i), this);
        cell->setGeometry(i * ToolbarGroupLogic::kCellWidth, 0, ToolbarGroupLogic::kSourceCell,
                          ToolbarGroupLogic::kSourceCell);
        connect(cell, &QAbstractButton::clicked, this, [this, i] { emit commandRequested(i + 1); });
        m_cells << cell;
    }

    // Set only now because drawButton() uses m_picture and m_cells; reset() then draws the buttons
    // through it at once.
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
    // Button 3 disabled is copied from (50, 50) to x = 48. Its last column lands on the first
    // column of button 4, if there is one.
    const QRect from((static_cast<int>(look) - 1) * cell, (button - 1) * cell, cell, cell);
    QPainter p(&m_picture);
    p.drawPixmap(QPoint((button - 1) * ToolbarGroupLogic::kCellWidth, 0), m_source, from);
    p.end();
    // A disabled button cannot be pressed from the keyboard either.
    m_cells.at(button - 1)->setEnabled(look != ToolbarGroupLogic::Look::Disabled);
    update();
}

void ToolbarGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void ToolbarGroup::mousePressEvent(QMouseEvent* event) {
    // Other mouse buttons are passed on too, since any press while a button is held redraws that
    // button up.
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
    // Outside the buttons the tip is empty, and that is announced too.
    emit tipChanged(tipAt(event->position().toPoint().x()));
    event->accept();
}

} // namespace tobrin
