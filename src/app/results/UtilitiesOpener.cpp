#include "common/WindowOpeners.h"

#include "results/FrmUtil.h"

namespace tobrin {

void openInstructorUtilities(ProgramState& state, UserInteraction& ui, QWidget* parent) {
    // One utilities window per opener: a second request brings it forward.
    if (parent) {
        for (FrmUtil* open :
             parent->findChildren<FrmUtil*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!open->isVisible())
                continue; // closed, waiting for its deletion
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* w = new FrmUtil(state, ui, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

} // namespace tobrin
