/*
 * Each opener builds a dialog on the heap and returns without waiting for it to finish;
 * delete-on-close makes the dialog free itself, so callers keep no pointer.
 */
#include "common/WindowOpeners.h"

#include "fileutil/FrmBack.h"
#include "fileutil/FrmFileMgt.h"
#include "fileutil/FrmImport.h"

#include <QPointer>

namespace tobrin {

void openFileManagementWindow(ProgramState& state, UserInteraction& ui, QWidget* parent) {
    auto* window = new FrmFileMgt(state, ui, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void openBackupWindow(ProgramState& state, UserInteraction& ui, QWidget* parent, bool modal) {
    auto* window = new FrmBack(state, ui, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        window->open();
    } else {
        window->setModal(false);
        window->show();
    }
}

void openImportWindow(ProgramState& state, UserInteraction& ui, QWidget* parent) {
    // One import window at a time: a second request brings it to the front.
    static QPointer<FrmImport> open;
    // The guarded pointer turns null once the closed window is deleted, so a later request gets
    // past this test and builds a fresh window.
    if (open) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new FrmImport(state, ui, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    open = window;
    window->show();
}

} // namespace tobrin
