#pragma once

// For the question editor's own files only: how the editor opens a side
// window that belongs to its question.

#include "authoring/FrmEdit.h"

namespace tobrin {

template <typename Window, typename Signal>
void FrmEdit::openModal(Window* window, Signal changed, bool modal) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, changed, this, &FrmEdit::showRecord);
    track(window);
    if (modal) {
        window->open();
    } else {
        window->setWindowModality(Qt::NonModal);
        window->show();
    }
}

} // namespace tobrin
