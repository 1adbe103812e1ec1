/*
 * Turns an Escape key press that reaches a window into a click on its button, or into a close when
 * there is no button. The filter sits on the window alone, so a focused control that uses Escape
 * has it first.
 */
#include "common/EscapeKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tobrin {

namespace {

// Sees the Escape key that the window's controls leave unused.
class EscapeCloser : public QObject {
public:
    EscapeCloser(QWidget* window, QAbstractButton* button)
        : QObject(window), m_window(window), m_button(button) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape with Shift, Ctrl or Alt is passed on; the keypad flag does not count.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (m_button) {
            // While the button is disabled the key is swallowed and the window stays open.
            if (m_button->isEnabled())
                m_button->click();
        } else {
            m_window->close();
        }
        return true;
    }

private:
    QWidget* m_window;
    QPointer<QAbstractButton> m_button;
};

} // namespace

void closeOnEscape(QWidget* window, QAbstractButton* button) {
    new EscapeCloser(window, button);
}

} // namespace tobrin
