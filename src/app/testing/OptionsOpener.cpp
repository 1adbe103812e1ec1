#include "common/WindowOpeners.h"

#include "interaction/UserInteraction.h"

namespace tobrin {

void openOptionsWindow(ProgramState&, UserInteraction& ui, QWidget*) {
    ui.inform(QStringLiteral("The test administration options are not available yet."));
}

} // namespace tobrin
