#pragma once

class QWidget;

namespace tobrin {

// Centres `window` the first time it is shown: on its screen, or inside the MDI
// area when it lives in an MDI subwindow (after the area has placed it).
void centreOnFirstShow(QWidget* window);

// Centres `window` now, as above.
void centreNow(QWidget* window);

} // namespace tobrin
