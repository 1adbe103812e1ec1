#include "common/WindowOpeners.h"

#include "results/FrmResp.h"
#include "results/FrmStuhist.h"

#include <QApplication>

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
                         QWidget* owner) {
    if (owner) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* open = qobject_cast<FrmResp*>(w);
            if (!open || open->owner() != owner)
                continue;
            // Brought to the front unchanged: its rows change with its next "&Sort".
            if (open->isMinimized())
                open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // The window belongs beside its owner, not to it: it stays open when the
    // owner closes, and then reads the owner's boxes as empty.
    auto* responses =
        new FrmResp(state, ui, std::move(selection), owner ? owner->parentWidget() : nullptr);
    responses->setOwner(owner);
    responses->setAttribute(Qt::WA_DeleteOnClose);
    if (!responses->openView()) {
        delete responses;
        return;
    }
    responses->show();
}

} // namespace tobrin
