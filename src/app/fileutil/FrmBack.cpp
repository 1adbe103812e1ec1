/*
 * Offers backup and compaction of a database file, both starting in choose(), which asks for the
 * file, stores it in m_path and decides whether the command may go on. Backup then asks for a
 * target and writes there, while compaction works on the chosen file itself. Both pass m_rename on
 * to the job, and a DbError from either job ends as a message with the dialog still open.
 */
#include "fileutil/FrmBack.h"

#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/ProgramIcon.h"
#include "fileutil/Backup.h"
#include "results/ServerUpkeep.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

namespace tobrin {

using namespace controls;

FrmBack::FrmBack(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmBack"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    cmdBack = button(QStringLiteral("cmdBack"), QStringLiteral("Backup DB"), this);
    cmdRepair = button(QStringLiteral("cmdRepair"), QStringLiteral("Compact DB"), this);
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("Close"), this);
    for (QPushButton* b : {cmdBack, cmdRepair, cmdExit})
        b->setMinimumHeight(36);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(cmdBack);
    layout->addWidget(cmdRepair);
    layout->addWidget(cmdExit);

    connect(cmdBack, &QPushButton::clicked, this, &FrmBack::backupCommand);
    connect(cmdRepair, &QPushButton::clicked, this, &FrmBack::compactCommand);
    // Escape is the dialog's own reject, as Close.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

bool FrmBack::choose(const char* title, const char* filter) {
    const QString path = m_ui.openFile(text(title), m_state.paths.dataDir, {text(filter)});
    if (path.isEmpty())
        return false;
    // Stored before the server check, so chosenPath() also reports a file that is then turned
    // down; a cancelled dialog leaves the earlier path.
    m_path = path;
    // With the results on a server, the files of the application directory
    // are not the results: the server's own backup is the tool.
    if (results::isResultsFileOffServer(m_state.paths, path)) {
        m_ui.inform(results::serverBackupAdvice(m_state.paths));
        return false;
    }
    return true;
}

void FrmBack::backupCommand() {
    if (!choose(kBackupTitle, kBackupFilter))
        return;
    const auto target = m_ui.input(text(fileutil::kBackupPrompt));
    // A cancelled prompt and an empty answer both end the command without a message.
    if (!target || target->isEmpty())
        return;
    try {
        fileutil::runBackup(m_ui, m_path, fileutil::backupTargetPath(m_path, *target), m_rename);
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

void FrmBack::compactCommand() {
    if (!choose(kCompactTitle, kCompactFilter))
        return;
    fileutil::CompactResult result;
    try {
        // Declared inside the try block so that it is destroyed before the error or the completion
        // message appears.
        BusyCursor busy;
        result = fileutil::compactInPlace(m_path, m_rename);
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    // An empty keptScratch means there is no older copy to report.
    if (!result.keptScratch.isEmpty())
        m_ui.inform(QStringLiteral("A copy left beside the file by an earlier compaction that was "
                                   "stopped has been kept as:\n%1\nOpen it to check it; delete it "
                                   "when it is no longer needed.")
                        .arg(QDir::toNativeSeparators(result.keptScratch)));
    m_ui.inform(text(fileutil::kCompactComplete));
}

} // namespace tobrin
