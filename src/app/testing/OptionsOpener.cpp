/*
 * Opens the options dialog without blocking the caller; the window deletes itself once it closes.
 */
#include "common/WindowOpeners.h"

#include "testing/FrmPTOpt.h"

namespace tobrin {

void openOptionsWindow(ProgramState& state, UserInteraction& ui, QWidget* parent) {
    auto* window = new FrmPTOpt(state, ui, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

} // namespace tobrin
