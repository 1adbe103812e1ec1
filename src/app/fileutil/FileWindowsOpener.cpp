#include "common/WindowOpeners.h"

#include "interaction/UserInteraction.h"

namespace tobrin {

void openFileManagementWindow(ProgramState&, UserInteraction& ui, QWidget*) {
    ui.inform(QStringLiteral("File management is not available yet."));
}

void openBackupWindow(ProgramState&, UserInteraction& ui, QWidget*, bool) {
    ui.inform(QStringLiteral("The back-up window is not available yet."));
}

void openImportWindow(ProgramState&, UserInteraction& ui, QWidget*) {
    ui.inform(QStringLiteral("The import window is not available yet."));
}

} // namespace tobrin
