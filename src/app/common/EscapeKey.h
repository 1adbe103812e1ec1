#pragma once

class QAbstractButton;
class QWidget;

namespace tobrin {

// Escape closes `window` exactly as its Close or Cancel button does: the button
// is clicked; a window without one simply closes. For windows that are not
// dialogs (a dialog already takes Escape as its Cancel).
void closeOnEscape(QWidget* window, QAbstractButton* button = nullptr);

} // namespace tobrin
