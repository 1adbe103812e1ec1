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
    explicit FirstShowCentring(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            // Queued, so that an MDI area has placed its subwindow first.
            QPointer<QWidget> window = m_window;
            QTimer::singleShot(0, window, [window] {
                if (window)
                    centreNow(window);
            });
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void centreNow(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            QRect r = sub->geometry();
            r.moveCenter(area->viewport()->rect().center());
            sub->move(std::max(0, r.left()), std::max(0, r.top()));
        }
        return;
    }
    if (!window->isWindow())
        return;
    if (const QScreen* s = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void centreOnFirstShow(QWidget* window) {
    new FirstShowCentring(window);
}

} // namespace tobrin
