#include "common/WindowOpeners.h"

#include "interaction/UserInteraction.h"

namespace tobrin {

void openHistoryWindow(ProgramState&, UserInteraction& ui, SelectionSource, QWidget*) {
    ui.inform(QStringLiteral("The history window is not available yet."));
}

void openResponsesWindow(ProgramState&, UserInteraction& ui, SelectionSource, QWidget*) {
    ui.inform(QStringLiteral("The responses window is not available yet."));
}

} // namespace tobrin
