#pragma once

#include "data/ProgramState.h"
#include "fileutil/FrmIView.h"
#include "interaction/UserInteraction.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tobrin {

// The import window: turns a comma-separated file of questions into a new
// question-bank file in the application directory. Not modal. The viewer opens
// on the file that the name box names.
class FrmImport : public QWidget {
    Q_OBJECT
public:
    FrmImport(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin: Import";
    static constexpr const char* kReadHelp =
        "PLEASE read the Help Section on Importing Data prior to use.";
    static constexpr const char* kNoFile = "Current File";
    static constexpr const char* kOpenTitle = "Open File";
    static constexpr const char* kOpenFilter = "CSV Delmited Files (*.*)";
    static constexpr const char* kComplete = "Import Complete";

    // ---- Controls; each one's objectName is its member name ---------------------------
    QLabel* Label4 = nullptr;         // the red request to read the help
    QPushButton* Command1 = nullptr;  // "&Open CSV File"
    QLabel* lblOpen = nullptr;        // the chosen file's path
    QLineEdit* txtIname = nullptr;    // the new file's name
    QPushButton* cmdImport = nullptr; // "&Begin Import"
    QPushButton* cmdView = nullptr;   // "&View File"
    QPushButton* cmdQuit = nullptr;   // "&Quit"

    // ---- Commands -------------------------------------------------------------------------
    void openCommand();   // "&Open CSV File"
    void importCommand(); // "&Begin Import"
    void viewCommand();   // "&View File"

    // The viewer while it is open.
    FrmIView* viewer() const { return m_viewer.data(); }

private:
    ProgramState& m_state;
    UserInteraction& m_ui;
    QPointer<FrmIView> m_viewer;
};

} // namespace tobrin
