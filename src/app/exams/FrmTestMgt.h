#pragma once

#include "authoring/QuestionSet.h"
#include "data/ProgramState.h"
#include "exams/FrmRand.h"
#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tobrin {

class EditorNavBar;
class Mditb;

// Test management: the instructor adds and deletes the tests of the open file,
// puts questions in tests and takes them out, and chooses what the question
// editor shows (one test, or every question of the file). Random tests and
// printing start from here too.
//
// The window browses questions with a navigator of its own (`Data1`); every
// other command opens the file, works and closes it again.
class FrmTestMgt : public QDialog {
    Q_OBJECT
public:
    FrmTestMgt(ProgramState& state, UserInteraction& ui, Mditb& main, QWidget* parent = nullptr);
    ~FrmTestMgt() override;

    // System texts.
    static constexpr const char* kCaptionPrefix = "********* Current Test = ";
    static constexpr const char* kCaptionAll = "*********Current Test = All Questions in Database";
    static constexpr const char* kInstructOpening = "Instructions:  Select Option 1, 2 or 3";
    static constexpr const char* kNoRecordsForTest = "There are no records for selected test";
    static constexpr const char* kNoMatch = "No Match ";
    static constexpr const char* kRemoveQuestion =
        "Do you really want to remove this question from the test? - ";
    static constexpr const char* kDeleteTest =
        "Do you really want to delete all references to this test? - ";
    static constexpr const char* kEnterTestName = "Please Enter Name of Test";
    static constexpr const char* kNothingToDelete = " Nothing to Delete";
    // %1 is the caption of the list to choose from.
    static constexpr const char* kNoTestSelected =
        "No test is selected. Select the test in \"%1\" first.";
    static constexpr int kTestNameMax = 100;

    // ---- Controls; each one's objectName is its member name ---------------------------
    QPushButton* cmdEdit = nullptr;  // "&Close"
    QPushButton* cmdPrint = nullptr; // "&Print Test"
    QGroupBox* fraOptions = nullptr; // "Select Option"
    QPushButton* cmdOptions[4] = {}; // "cmdOptions(0)" .. "cmdOptions(3)"

    QGroupBox* fSelect = nullptr;
    QPushButton* cmdSeltest = nullptr;
    QPushButton* cmdSelAll = nullptr;

    QGroupBox* fAvail = nullptr;
    QListWidget* List1 = nullptr;

    QGroupBox* fQuestion = nullptr;
    QListWidget* List2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    EditorNavBar* Data1 = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdAdd = nullptr;

    QGroupBox* fAdd = nullptr;
    QLineEdit* txtNewTest = nullptr;
    QPushButton* cmdNewTest = nullptr;
    QPushButton* cmdDeltest = nullptr;

    QLabel* lblInstruct = nullptr;

    // ---- Commands -------------------------------------------------------------------------
    // Shows the frames and instructions of option `index` (0 to 3); option 3
    // opens the random test window.
    void chooseOption(int index);
    void selectTest();     // "&Selected Test Only"
    void showAll();        // "Show &All Questions in File"
    void addToTest();      // "&Add to Test"
    void removeFromTest(); // "D&elete from Test"
    void addTest();        // "Add &New Test"
    // "&Delete Selected Test". When the editor shows the deleted test, it
    // shows all questions afterwards, as after "Show &All Questions in File"
    // (the window stays open).
    void deleteTest();
    void list1Activated(); // double-click (or Enter) on a test name
    void closeCommand();   // "&Close"
    void printCommand();   // "&Print Test"

    // The navigator's question set; null when the file could not be opened.
    QuestionSet* data1Set() const { return m_data.get(); }
    // The random test window while it is open.
    FrmRand* randomWindow() const { return m_random.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showFrames(QGroupBox* first, QGroupBox* second);
    void fillList1();
    void fillList2();
    void data1Moved();
    void moveData1(void (QuestionSet::*move)());
    void alignData1();
    // Gives the editor the program state's base query and sort clause; on a
    // failure the state gets back what it held before. Returns whether the
    // editor has questions now.
    bool applyToEditor(const QString& baseQuery, const QString& testName,
                       const QString& currentTest);
    // The editor shows the whole file; the caption says so. Shows a failure
    // and returns false.
    bool showAllInEditor();
    QString selectedTest() const;
    // Says that no test is chosen in the list of that frame.
    void noTestSelected(const QGroupBox* list);
    Database openFile() const;

    ProgramState& m_state;
    UserInteraction& m_ui;
    Mditb& m_main;
    std::unique_ptr<QuestionSet> m_data;
    QPointer<FrmRand> m_random;
    bool m_opened = false; // moves of Data1 are handled from here on
};

} // namespace tobrin
