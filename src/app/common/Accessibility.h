#pragma once

#include <QComboBox>

namespace tobrin {

// A drop-down box that assistive tools know by its own name (its caption)
// whatever it shows. The stock box of this platform gives its current text as
// its name, so a test list would be announced as the test chosen last; here
// the text chosen is its value.
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

// Assistive tools are told that `window`, a plain widget shown as a window of
// its own, is a dialog, or a window (a plain widget reports itself as a
// panel).
void reportAsDialog(QWidget* window);
void reportAsWindow(QWidget* window);

} // namespace tobrin
