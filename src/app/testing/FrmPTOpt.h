#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "testing/FileOptionsForm.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tobrin {

class NumberBox;

// The test administration options of one question-bank file at a time
// (FOpt.sdb). The rules live in `testing::FileOptionsForm`; this window shows a
// form and reads it back.
class FrmPTOpt : public QDialog {
    Q_OBJECT
public:
    FrmPTOpt(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Test Administration Options";
    static constexpr const char* kOpenTitle = "Open File";
    static constexpr const char* kFilter = "TB Test files (*.tbd)";

    // Controls; each one's objectName is its member name, arrays "optPT(0)" ...
    QPushButton* cmdOpen = nullptr; // "&Get File"
    QLineEdit* txtFile = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optPT[3] = {};       // seconds, attempts, "Do Not Show Correct Answer"
    NumberBox* txtOpt[2] = {};         // seconds, attempts
    QLabel* lblAttemptsNote = nullptr; // at which wrong answer the attempts number reveals
    QCheckBox* chkHint = nullptr;
    QPushButton* cmdHelp = nullptr;
    QCheckBox* chkSScore = nullptr;
    QLabel* lblTimeLimit = nullptr;    // "Time limit (minutes)"
    NumberBox* txtTimeLimit = nullptr; // empty: no limit
    QGroupBox* Frame2 = nullptr;
    QRadioButton* Option1[5] = {}; // "s", "t", "f", "e", "n"
    NumberBox* xQuest[3] = {};     // counts of "t", "f", "e"
    QLineEdit* txtRanFile = nullptr;
    QLineEdit* txtRanEach = nullptr;
    QLabel* Label3 = nullptr; // "Use Test Name of:"
    QPushButton* cmdSaveOpts = nullptr;
    QPushButton* cmdQuit = nullptr;

    // Commands
    void getFile();     // "&Get File"
    void saveOptions(); // "&Save File Options"
    void showHelp();    // "&Help"

    // The inputs as the rules see them, and back.
    testing::FileOptionsForm form() const;
    void showForm(const testing::FileOptionsForm& form);

private:
    void buildControls();

    ProgramState& m_state;
    UserInteraction& m_ui;
};

} // namespace tobrin
