#pragma once

#include "authoring/Mditb.h"
#include "authoring/StartPicture.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "testing/FrmTBIA.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace tobrin {

// The start window: the left picture enters the authoring program, the right
// one the testing module. Whenever either closes, this window comes back;
// closing this window ends the program.
class FrmStart : public QWidget {
    Q_OBJECT
public:
    FrmStart(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kNextScreenMessage =
        "When the next screen appears, select New or Open from the File Menu or the Toolbar";
    // The bank named at start; followed by its path.
    static constexpr const char* kBankMissing = "This question bank does not exist:\n";
    static constexpr const char* kBankNotAFile =
        "This is not a question bank file (it is a folder or a device):\n";

    StartPicture* pctAuthoring = nullptr;
    StartPicture* pctTesting = nullptr;
    QPushButton* cmdQuit = nullptr;

    // The main window while the authoring program runs, else null.
    Mditb* mainWindow() const { return m_main; }
    // The testing welcome window while the testing module runs, else null.
    FrmTBIA* testingWindow() const { return m_testing; }

    // Left picture: checks the instructor password, then opens the main window.
    void enterAuthoring();
    // Right picture: opens the testing module's welcome window.
    void enterTesting();
    // The program was started with a question bank (a double-click in a file
    // manager): after the instructor password the main window opens with the
    // bank in the editor. A file that is not there is refused before the
    // password is asked. Whenever the authoring program does not open, this
    // window shows instead.
    void openBank(const QString& path);

signals:
    // The start window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void comeBack();
    // Hides this window and opens the main window.
    Mditb* showMainWindow();

    ProgramState& m_state;
    UserInteraction& m_ui;
    QPointer<Mditb> m_main;
    QPointer<FrmTBIA> m_testing;
};

} // namespace tobrin
