#pragma once

#include "data/ProgramState.h"
#include "fileutil/FileJobs.h"
#include "interaction/UserInteraction.h"

#include <QDialog>

class QPushButton;

namespace tobrin {

// Backup and compaction: a compacted copy of a question-bank file to a path the
// user types, and the compaction in place of a question-bank file or of one of
// the two support databases.
class FrmBack : public QDialog {
    Q_OBJECT
public:
    FrmBack(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Backup & Compact Database";
    static constexpr const char* kBackupTitle = "Select File to Back Up";
    static constexpr const char* kBackupFilter = "TB Files (*.tbd)";
    static constexpr const char* kCompactTitle = "Select File to Compact";
    static constexpr const char* kCompactFilter = "TB Files (*.tbd *.sdb)";

    QPushButton* cmdBack = nullptr;   // "Backup DB"
    QPushButton* cmdRepair = nullptr; // "Compact DB"
    QPushButton* cmdExit = nullptr;   // "Close"

    void backupCommand();  // "Backup DB"
    void compactCommand(); // "Compact DB"

    // The file chosen last in the open dialog of either command.
    const QString& chosenPath() const { return m_path; }
    // The step that puts a finished copy in place; tests make it fail.
    void setRenameStep(fileutil::RenameStep rename) { m_rename = std::move(rename); }

private:
    // Shows the open dialog; false when it was cancelled, or when the results
    // live on a server and the file chosen is one of the results files here
    // (the server's backup is named instead), and the command then does nothing.
    bool choose(const char* title, const char* filter);

    ProgramState& m_state;
    UserInteraction& m_ui;
    QString m_path;
    fileutil::RenameStep m_rename = fileutil::renameReplacing;
};

} // namespace tobrin
