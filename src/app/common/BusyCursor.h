#pragma once

#include <QApplication>
#include <QCursor>

namespace tobrin {

// Shows the wait pointer for as long as the object lives. `restore()` gives the
// normal pointer back early (before a message box, say); `show()` takes the
// wait pointer again.
class BusyCursor {
public:
    BusyCursor() { show(); }
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void show() {
        if (!m_active) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_active = true;
        }
    }
    void restore() {
        if (m_active) {
            QApplication::restoreOverrideCursor();
            m_active = false;
        }
    }
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace tobrin
