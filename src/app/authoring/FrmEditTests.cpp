// The question editor's tests: the tests of the question shown and the test
// management window.
#include "authoring/FrmEdit.h"
#include "authoring/FrmEditWindows.h"
#include "exams/FrmTestMgt.h"

#include <QListWidget>

namespace tobrin {

void FrmEdit::fillTestList() {
    lstTests->clear();
    if (m_noTestList)
        return;
    lstTests->addItems(m_set->testsOf(m_set->currentDbq()));
}

void FrmEdit::testsCommand() {
    showTestManagement(true);
}

void FrmEdit::showTestManagement(bool modal) {
    if (!saveRecord())
        return;
    // Afterwards the editor shows its question again, with its tests read anew.
    openModal(new FrmTestMgt(m_state, m_ui, m_main, this), &QDialog::finished, modal);
}

} // namespace tobrin
