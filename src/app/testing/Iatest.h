#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "testing/PracticeFeedback.h"
#include "testing/Taking.h"
#include "testing/TypedAnswerSaver.h"

#include <QDialog>

#include <optional>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTimer;
class QWidget;

namespace tobrin {

// The test window: one student takes one question set. The window only shows
// and forwards; `testing::Taking` opens the taking, finds and writes the
// response rows, grades and scores; `testing::PracticeFeedback` decides what
// practice help shows. Every answer is committed before the window shows it as
// given.
class Iatest : public QDialog {
    Q_OBJECT
public:
    // `selectedEntry` is the entry chosen in the selection window's test list,
    // `typedId` the identification the student typed. Opening happens here:
    // when the taking cannot be opened (no such student) the message is shown
    // and the window closes as soon as it is shown; `opened()` tells. The
    // practice clock is read through `clock`, the time of day (the taking's
    // times and its time limit) through `wallClock`. A resumed taking whose
    // time was up is finished as it opens: the student is told, and the
    // window closes as soon as it is shown.
    Iatest(ProgramState& state, const QString& selectedEntry, const QString& typedId,
           UserInteraction& ui, QWidget* parent = nullptr,
           testing::UniformSource draw = testing::clockSeededSource(),
           std::chrono::milliseconds patience = testing::ResultsStore::kDefaultPatience,
           testing::PracticeClock clock = testing::steadyClock(),
           testing::WallClock wallClock = testing::systemWallClock());

    static constexpr const char* kCloseRefused = "Please Exit with the Finish button";
    static constexpr const char* kSaeLabel = "Enter answer in the space below:";

    bool opened() const { return m_taking.has_value(); }
    // Null when the window could not open.
    const testing::Taking* taking() const { return m_taking ? &*m_taking : nullptr; }
    int currentIndex() const { return m_index; }
    bool autoAdvance() const { return m_autoAdvance; }
    const testing::PracticeFeedback& practice() const { return m_practice; }
    // The one-second timer of the practice clock.
    QTimer* clockTimer() const { return m_clockTimer; }
    // The timer that waits for a pause in typing an answer.
    QTimer* typingTimer() const { return m_typingTimer; }
    // The one-second timer of a taking's time limit; it runs only under one.
    QTimer* limitTimer() const { return m_limitTimer; }

    // Controls; each one's objectName is its member name.
    QMenuBar* menuBar = nullptr;
    QMenu* mnuOptions = nullptr;   // "&Options"
    QAction* mnuFont = nullptr;    // "Change &Font"
    QAction* mnuAutoOn = nullptr;  // "&Auto Advance to Next Question"
    QAction* mnuAutoOff = nullptr; // "Turn Auto Advance &OFF"
    QTextEdit* txtQuestion = nullptr;
    QWidget* pMulti = nullptr;
    QRadioButton* optCorr[5] = {};     // "optCorr(0)" .. "optCorr(4)": "&A" .. "&E"
    QPlainTextEdit* txtChoice[5] = {}; // "txtA" .. "txtE"
    QWidget* pTF = nullptr;
    QRadioButton* optTF[2] = {}; // "optTF(0)" "&True", "optTF(1)" "&False"
    QWidget* pSAE = nullptr;
    QPlainTextEdit* txtAns = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdPrev = nullptr; // random codes
    QLabel* lblRec = nullptr;
    QPushButton* cmdNext = nullptr;
    QWidget* recNavigator = nullptr; // code "n": first, previous, next, last and a caption
    QPushButton* recFirst = nullptr;
    QPushButton* recPrevious = nullptr;
    QPushButton* recNext = nullptr;
    QPushButton* recLast = nullptr;
    QLabel* recCaption = nullptr;
    QPushButton* cmdPrevN = nullptr;
    QPushButton* cmdNextN = nullptr;
    QPushButton* cmdFinish = nullptr;
    // Practice feedback; hidden until it is used.
    QPushButton* cmdInfo = nullptr; // "&Hint"
    QPlainTextEdit* txtNotes = nullptr;
    QPlainTextEdit* txtCorrect = nullptr;
    QLabel* imgLight[2] = {}; // green "Right", red "Wrong"
    QLabel* lblTime = nullptr;
    // The time limit; hidden without one.
    QLabel* lblTimeLeft = nullptr;    // "Time left: 14:32"
    QLabel* lblTimeWarning = nullptr; // shown once, at one minute left

    // Commands
    void nextQuestion();            // "&Next Question" in use
    void previousQuestion();        // "&Previous" in use
    void moveToPosition(int index); // record navigator (code "n")
    void finish();                  // "&Finish"
    void changeFont();              // "Change &Font"
    void showFullPicture();         // double-click on the picture
    void showHint();                // "&Hint"
    void clockTick();               // a tick of the one-second timer
    void typingPaused();            // the typing timer ran out: store the text so far
    void limitTick();               // a tick of the time limit's timer

signals:
    // The warning a minute before the end was given: the line shown and
    // announced to assistive tools (an alert), once in a taking.
    void timeWarned();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Practice feedback, at its places in showing and answering.
    // When a question is about to be shown: reset the wrong-answer count, the
    // clock, the revealed answer, the hint box and the hint button.
    void practiceReset();
    // Once the question is on the screen: start the clock, set the lights.
    void practiceStart();
    // After a choice answer is recorded; `right` is its IsRight.
    void practiceAfterAnswer(bool right);
    // Shows what the practice feedback says and runs the timer as it says.
    void showPractice();

    void buildControls();
    QWidget* buildMultiPanel();
    QWidget* buildTrueFalsePanel();
    QWidget* buildShortAnswerPanel();
    void openTaking(const QString& selectedEntry, const QString& typedId,
                    testing::UniformSource draw, std::chrono::milliseconds patience,
                    testing::WallClock wallClock);
    void setNavigation(bool byList);
    // Leaves the shown question (its short answer) and shows the one at `index`.
    void moveTo(int index, bool reportRcount);
    void showQuestion(int index);
    // Grades and stores the typed answer of the question shown; throws
    // DbError when it could not be stored (the text stays in the box).
    void leaveShortAnswer();
    // The student typed in the answer box.
    void answerTyped();
    // Records the answer of a clicked option, then shows the stored answer.
    void answered(QRadioButton* option);
    // Marks exactly the option of the stored answer of the question shown.
    void showStoredChoice();
    // Shows the picture of the question; only a picture takes a Tab stop.
    void showPicture(const QString& path);
    // Sizes the answer and practice boxes to their fonts, then holds room for
    // the window's fullest state.
    void fitToFont();
    void holdRoomForEverything();
    void closeTaking(int result);
    // Shows the time left and starts its timer, under a limit.
    void startTimeLimit();
    // The time is up: the typed answer on the screen is stored, the taking
    // finishes without asking, and the window closes. True when the time was
    // up (whatever became of the finish), so that the caller does nothing more.
    bool endIfTimeIsUp();
    void timeIsUp();

    ProgramState& m_state;
    UserInteraction& m_ui;
    std::optional<testing::Taking> m_taking;
    testing::PracticeFeedback m_practice;
    QTimer* m_clockTimer = nullptr;
    testing::TypedAnswerSaver m_typed;
    QTimer* m_typingTimer = nullptr;
    QTimer* m_refit = nullptr; // fitToFont() once a change of font has settled
    QTimer* m_limitTimer = nullptr;
    testing::TimeWatch m_watch;
    bool m_over = false; // finished (or failed to) because the time ran out
    QButtonGroup* m_corrGroup = nullptr;
    QButtonGroup* m_tfGroup = nullptr;
    int m_index = 0;
    bool m_busy = false;
    bool m_autoAdvance = false;
    bool m_mayClose = false;
    bool m_closeOnShow = false;
    QString m_picture;
};

} // namespace tobrin
