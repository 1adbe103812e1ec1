#include "common/WindowOpeners.h"

#include "interaction/UserInteraction.h"

namespace tobrin {

void openInstructorUtilities(ProgramState& state, UserInteraction& ui, QWidget* parent) {
    Q_UNUSED(state);
    Q_UNUSED(parent);
    ui.inform(QStringLiteral("The instructor utilities are not available yet."));
}

} // namespace tobrin
