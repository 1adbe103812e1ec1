#pragma once

#include "common/HelpWindow.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "testing/Seltest.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tobrin {

// The testing module's welcome window: leads to the test selection window or,
// behind the instructor password, to the instructor utilities. Whenever it
// closes it says so (`closed`), and the start window comes back.
class FrmTBIA : public QWidget {
    Q_OBJECT
public:
    FrmTBIA(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    // 26 leading blanks, as the window has always been captioned.
    static constexpr const char* kCaption = "                          Tobrin: Test - Welcome";

    QPushButton* cmdTest = nullptr;
    QPushButton* cmdInstructor = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdQuit = nullptr;
    // The small pictures above the two buttons act as those buttons do.
    QToolButton* picTest = nullptr;
    QToolButton* picInstructor = nullptr;
    QLabel* picLarge = nullptr;

    // The selection window while it is open, else null.
    Seltest* selectionWindow() const { return m_seltest; }
    HelpWindow* helpWindow() const { return m_help; }

    // When set, handed to every selection window this window opens in place of
    // its own start of a taking (the test window over the selection window).
    std::function<void(Seltest&)> beginTaking;

    void takeTests();
    void instructorUtilities();
    void showHelp();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramState& m_state;
    UserInteraction& m_ui;
    QPointer<Seltest> m_seltest;
    QPointer<HelpWindow> m_help;
};

} // namespace tobrin
