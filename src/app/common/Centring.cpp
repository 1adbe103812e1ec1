/*
 * Moves a window to the middle of its screen, of another window or of its MDI area, either at once
 * or when it first appears. For the delayed case an event filter owned by the window waits for the
 * first show event, takes itself off and queues the move, which centreNow then makes.
 */
#include "common/Centring.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace tobrin {

namespace {

class FirstShowCentring : public QObject {
public:
    FirstShowCentring(QWidget* window, QWidget* over)
        : QObject(window), m_window(window), m_over(over) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Show) {
            // One show is enough: later ones leave the window where the user has put it.
            m_window->removeEventFilter(this);
            // Queued, so that an MDI area has placed its subwindow first.
            QPointer<QWidget> window = m_window;
            QTimer::singleShot(0, window, [window, over = m_over] {
                if (window)
                    centreNow(window, over);
            });
            deleteLater();
        }
        // The event is only watched, so the window still handles it.
        return false;
    }

private:
    QWidget* m_window;
    QPointer<QWidget> m_over;
};

} // namespace

void centreNow(QWidget* window, QWidget* over) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            QRect r = sub->geometry();
            r.moveCenter(area->viewport()->rect().center());
            // Held at 0 so that a subwindow wider than the area keeps its left edge in view: 800
            // in an area of 600 would start at -100.
            sub->move(std::max(0, r.left()), std::max(0, r.top()));
        }
        return;
    }
    if (!window->isWindow())
        return;
    if (const QScreen* s = window->screen()) {
        const QRect screen = s->availableGeometry();
        QRect frame = window->frameGeometry();
        // A parent that is hidden gives no useful centre, so the screen's is taken.
        frame.moveCenter(over && over->window()->isVisible()
                             ? over->window()->frameGeometry().center()
                             : screen.center());
        // Wholly on the screen where it fits.
        frame.moveLeft(
            std::max(screen.left(), std::min(frame.left(), screen.right() - frame.width() + 1)));
        // The lower limit is applied last, so a frame taller than the screen keeps its title bar
        // visible.
        frame.moveTop(
            std::max(screen.top(), std::min(frame.top(), screen.bottom() - frame.height() + 1)));
        window->move(frame.topLeft());
    }
}

void centreOnFirstShow(QWidget* window, QWidget* over) {
    new FirstShowCentring(window, over);
}

} // namespace tobrin
