#pragma once

class QWidget;

namespace tobrin {

// Centres `window` the first time it is shown: on its screen, or inside the MDI
// area when it lives in an MDI subwindow (after the area has placed it). With
// `over`, it is centred on the window of `over` instead, kept on its screen.
void centreOnFirstShow(QWidget* window, QWidget* over = nullptr);

// Centres `window` now, as above.
void centreNow(QWidget* window, QWidget* over = nullptr);

} // namespace tobrin
