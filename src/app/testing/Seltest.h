#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "testing/Admission.h"
#include "testing/FileOptions.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace tobrin {

// The test selection window: the student opens a question-bank file (which
// loads its test administration options into the program state), picks a test,
// types an identification, chooses practice or exam and begins.
class Seltest : public QWidget {
    Q_OBJECT
public:
    Seltest(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin:  Select Test";
    static constexpr const char* kSteps = "1)  Open a File    2)  Select a Test 3)  Enter I.D.     "
                                          "4)  Sel Type Test 5)  Begin";
    static constexpr const char* kOpenTitle = "Open File";
    static constexpr const char* kFileFilter = "TB Test files (*.tbd)";
    static constexpr const char* kNoTests = testing::kNoTests;
    static constexpr const char* kNoTestSelected = testing::kNoTestSelected;
    static constexpr const char* kNoStudentId = testing::kNoStudentId;

    QLabel* Label2 = nullptr;
    QPushButton* cmdOpen = nullptr;
    std::array<QLabel*, 2> Label1{};
    QListWidget* List1 = nullptr;
    QLineEdit* txtID = nullptr;
    std::array<QRadioButton*, 2> optTestType{};
    QPushButton* cmdQuit = nullptr;
    QPushButton* cmdBegin = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuHelp = nullptr;

    // The steps of kSteps as Label2 shows them, one to a line.
    static QString stepsText();

    // What the test window reads of this window.
    QString selectedEntry() const;
    QString typedId() const;

    // Called by Begin once the student is found. It opens the test window
    // (modal) over this one, which keeps its list, identification and choices
    // for the next taking; tests put their own in its place.
    std::function<void(Seltest&)> beginTaking;

    void openFile();
    void begin();

signals:
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void say(const QString& text);

    ProgramState& m_state;
    UserInteraction& m_ui;
};

} // namespace tobrin
