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
        "When the next screen appears, select Open from the File Menu or the Toolbar";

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

signals:
    // The start window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void comeBack();

    ProgramState& m_state;
    UserInteraction& m_ui;
    QPointer<Mditb> m_main;
    QPointer<FrmTBIA> m_testing;
};

} // namespace tobrin
