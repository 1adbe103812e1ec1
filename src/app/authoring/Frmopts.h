#pragma once

#include "authoring/EditorWidgets.h"
#include "data/PrefsRecord.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tobrin {

// The print preferences window: edits the preferences record (printing
// defaults and the question editor's performance options).
class Frmopts : public QDialog {
    Q_OBJECT
public:
    // Reads the preferences record; when that fails it shows the text and the
    // window closes as soon as events run.
    Frmopts(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin Print Options:  Preferences";
    static constexpr const char* kPerformanceNote =
        "Performance for machines with low RAM or video  memory can be improved  by checking "
        "the options below.  Options pertain to the Question Edit Screen.        File must be "
        "closed for option changes to take effect.";

    QLineEdit* txtInst = nullptr;
    QListWidget* List1 = nullptr;
    NumberBox* txtFontsize = nullptr;
    QLineEdit* txtmcsi = nullptr;
    QLineEdit* txttfsi = nullptr;
    QLineEdit* txtsesi = nullptr;
    QCheckBox* chkPerf[2] = {}; // objectNames "chkPerf(0)", "chkPerf(1)"
    // "Check spelling as you type": kept in the settings file, not in the record.
    QCheckBox* chkSpell = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;

    // "&Update": writes the record built from the controls and closes. A font
    // size that is not a whole number, or a failed write, shows its text and
    // keeps the window open with nothing written. The spelling option is
    // written to the settings file after the record.
    void updateCommand();

private:
    void fill();

    ProgramState& m_state;
    UserInteraction& m_ui;
    PrefsRecord m_record; // as read: its reserved text and original bytes are written back
};

} // namespace tobrin
