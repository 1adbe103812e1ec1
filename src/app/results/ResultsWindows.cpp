#include "common/WindowOpeners.h"

#include "results/FrmResp.h"
#include "results/FrmStuhist.h"

namespace tobrin {

void openHistoryWindow(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                       QWidget* parent) {
    auto* history = new FrmStuhist(state, ui, std::move(selection), parent);
    history->setAttribute(Qt::WA_DeleteOnClose);
    if (!history->openView()) {
        delete history;
        return;
    }
    history->show();
}

void openResponsesWindow(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                         QWidget* parent) {
    if (parent) {
        if (auto* open = parent->findChild<FrmResp*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Brought to the front unchanged: its rows change with its next "&Sort".
            if (open->isMinimized())
                open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* responses = new FrmResp(state, ui, std::move(selection), parent);
    responses->setAttribute(Qt::WA_DeleteOnClose);
    if (!responses->openView()) {
        delete responses;
        return;
    }
    responses->show();
}

} // namespace tobrin
