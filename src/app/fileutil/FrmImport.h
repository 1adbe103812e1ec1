#pragma once

#include "data/ProgramState.h"
#include "fileutil/FrmIView.h"
#include "formats/Interchange.h"
#include "interaction/UserInteraction.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tobrin {

// The import window: turns a file of questions (the program's comma-separated
// layout, or GIFT, Moodle XML or Aiken) into a new question-bank file in the
// application directory. Not modal. The viewer opens on the file that the name
// box names.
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
    static constexpr const char* kFormatCaption = "File &format:";
    static constexpr const char* kAllFiles = "All files (*)";

    // ---- Controls; each one's objectName is its member name ---------------------------
    QLabel* Label4 = nullptr;         // the red request to read the help
    QComboBox* cmbFormat = nullptr;   // the format of the file to read; CSV first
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

    // The format chosen in cmbFormat.
    interchange::Format format() const;
    // Chooses `format` in cmbFormat.
    void setFormat(interchange::Format format);

    // The viewer while it is open.
    FrmIView* viewer() const { return m_viewer.data(); }

private:
    // The open button names the chosen format.
    void showFormat();

    ProgramState& m_state;
    UserInteraction& m_ui;
    QPointer<FrmIView> m_viewer;
};

} // namespace tobrin
