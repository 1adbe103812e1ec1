#pragma once

#include "authoring/EditorWidgets.h"
#include "authoring/QuestionSet.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tobrin {

class Mditb;
class SpellChecker;
class SpellHighlighter;
class SpellRun;
class SpellingDialog;
class SpellingService;

// The question editor: the authoring program's working window. It lives in an
// MDI subwindow of the main window, maximised, shows one question of its
// question set at a time and owns that set; the other authoring windows work
// on it through the few calls below.
//
// Bound boxes write into the set as the user types; every move saves first and
// closing saves. A save that fails is shown and the question stays on screen,
// unsaved edits and all.
//
// The command groups live in files of their own: FrmEditPictures.cpp (notes
// and pictures), FrmEditTests.cpp (tests) and FrmEditSpelling.cpp (spelling).
class FrmEdit : public QWidget {
    Q_OBJECT
public:
    FrmEdit(ProgramState& state, UserInteraction& ui, Mditb& main, QWidget* parent = nullptr);
    ~FrmEdit() override;

    // System texts.
    static constexpr const char* kCaptionPrefix = "Edit Questions ";
    static constexpr const char* kAllQuestions = "All Questions";
    static constexpr const char* kSortedByDateAdded = "Sorted by Date Added";
    static constexpr const char* kDeleteQuestion = "Do you really want to delete this question?";
    static constexpr const char* kLengthLimited =
        "This box holds at most %1 characters; the rest of the text was not added.";
    static constexpr const char* kDiscardOnClose =
        "The changes to this question could not be saved. Close anyway and discard them?";
    static constexpr const char* kOrderNotApplied =
        "The order was not applied: the question you are editing is not saved yet.";
    static constexpr const char* kReadOnlyFile =
        "The file \"%1\" is read-only: changes to it cannot be saved. It is open for viewing "
        "only.";
    static constexpr const char* kNoQuestions = "The file \"%1\" has no questions.";
    static constexpr const char* kSpellTitle = "Spell Checking";
    static constexpr const char* kSpellQuestion =
        "Check All Records in the current test?: %1\nSelect YES to check all questions\n"
        "Select NO to check this question only.\nSelect Cancel to Exit.";

    // ---- Opening and closing ------------------------------------------------------
    // Opens the question set of the current file: caption, main-window labels,
    // window mode "edit", preferences, whole-file query; an empty file gets its
    // first question. A file that cannot be written opens for viewing only, with
    // a message saying so (and, when empty, that it has no questions). On failure
    // the text is shown ("File may not be a Tobrin file format: ...") and false
    // returned; the caller then closes the window.
    bool openFile();
    bool isReadOnly() const { return m_readOnly; }
    // Closes the editor's MDI subwindow (or the editor itself when it has none).
    // Returns false when the editor stayed open (an unsaved edit was kept).
    bool closeWindow();
    // True once the closing duties have run.
    bool isClosed() const { return m_closed; }

    // ---- For the other authoring windows --------------------------------------------
    // The editor's question set, from a successful openFile() until closing
    // (throws DbError outside that time).
    QuestionSet& questionSet();
    bool hasQuestionSet() const { return m_set != nullptr; }
    // Shows the current record again, after another window moved the set or
    // changed the current question. The notes and picture windows follow.
    void showRecord();
    // Saves the edits pending on the current question. A failure is handled as
    // saveFailed() says and false returned unless the edits got saved after all.
    bool saveRecord();
    // The test management window, modal over the editor ("&5 Tests") or
    // modeless beside another window (the print-test window).
    void showTestManagement(bool modal);
    // The editor's part of applying an order (Mditb::applyOrder): the set takes
    // the program state's test limit and sort clause, is read again and shows
    // its first question. Pending edits are saved first; a question deleted or
    // changed elsewhere is handled as saveFailed() says. Throws DbError (the
    // caller shows it); the set then keeps its old source.
    void applyOrder();

    // The editor's menus, shown in the main window's menu bar while the editor
    // is the active inner window.
    QList<QMenu*> menus() const;

    // ---- Commands -----------------------------------------------------------------
    void insertCommand();
    void deleteCommand();
    void exitCommand(); // "&Close": asks first
    // "&8 Spell": asks whether to check every question of the set or the
    // current one, then checks each question's texts with the spelling dialog.
    // Corrections are saved as the editor moves; checking one question saves it
    // and stays on it.
    void spellCommand();
    // The spelling dialog the spell command asks (tests script one); null for
    // the program's own window.
    void setSpellingDialog(SpellingDialog* dialog) { m_spellingDialog = dialog; }
    // The underlining of misspelt words in the question and answer boxes, one
    // per box; empty when it is turned off or no dictionary is installed.
    const QList<SpellHighlighter*>& spellHighlighters() const { return m_highlighters; }
    // The context menu of a question or answer box at `pos` (viewport
    // coordinates): the box's own, with the spelling choices on top when the
    // word there is misspelt. The caller owns it.
    QMenu* boxContextMenu(EditorTextBox* box, const QPoint& pos);

    // ---- Controls; each one's objectName is its member name ----------------------------
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdNotes = nullptr;
    QPushButton* cmdPicture = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdManTest = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdTable = nullptr;
    QPushButton* cmdSpell = nullptr;
    QLabel* lblBut = nullptr;
    QPushButton* cmdExit = nullptr;

    EditorTextBox* txtQuestion = nullptr;
    QRadioButton* optqtype[3] = {}; // "optqtype(0)" .. "optqtype(2)"

    QWidget* pMulti = nullptr;
    EditorTextBox* txtA = nullptr;
    EditorTextBox* txtB = nullptr;
    EditorTextBox* txtC = nullptr;
    EditorTextBox* txtD = nullptr;
    EditorTextBox* txtE = nullptr;
    QRadioButton* optCorr[5] = {}; // "optCorr(0)" .. "optCorr(4)"

    QWidget* pTF = nullptr;
    QRadioButton* optTF[2] = {}; // "optTF(0)" true, "optTF(1)" false

    QWidget* pEssay = nullptr;
    QLabel* lblSpaceAns = nullptr;
    NumberBox* txtSpaceAns = nullptr;
    QLabel* lblReqPts = nullptr;
    EditorTextBox* txtReqPts = nullptr;

    QLabel* lblViewPicture = nullptr;  // "Dbl-Click to View Picture"
    QLabel* Image1 = nullptr;          // stretched thumbnail of the question's picture
    QLabel* lblCurrentTests = nullptr; // "Current Tests"
    QListWidget* lstTests = nullptr;
    EditorNavBar* Data1 = nullptr;
    QLabel* lblOptions = nullptr; // " Current Options:"
    QLabel* lblOptPictures = nullptr;
    QLabel* lblOptTests = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuCloseFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QMenu* mnuPopup = nullptr; // "Edit Questions"
    QAction* mnuPopHelp = nullptr;
    QAction* mnuPopInsert = nullptr;
    QAction* mnuPopDelete = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    // The keys of the navigation buttons (Alt+Home, Ctrl+PgUp, Ctrl+PgDown,
    // Alt+End) and of the correct-answer buttons (Ctrl+Shift+A to E).
    void buildKeys();
    void connectControls();

    // Record display
    void fillBoxes();
    void showPanelFor(const QString& type);
    void setButtonsFromRecord();
    void showThumbnail();
    void fillTestList();
    void showOptions();
    void enableEditing(bool on);
    // Viewing only: every editing command off, every box read-only.
    void setReadOnly(bool on);

    // Commands
    void navigate(void (QuestionSet::*move)());
    void typeClicked(int index);
    void correctClicked(int index);
    void trueFalseClicked(int index);
    void boxEdited(QField field, const QString& text);
    void notesCommand();
    void pictureCommand();
    void testsCommand();
    void tableCommand();
    // The session's spelling service (opened from the standard set-up the
    // first time); its checker is null when no dictionary is installed. Throws DbError.
    std::shared_ptr<SpellChecker> spellChecker();
    void attachHighlighters();
    // Checks the current question's texts and shows them; a failure is shown.
    void spellCheckCurrent(SpellRun& run);
    void viewPicture();
    void insertQuestion();
    void showFailure(const QString& text);

    // Saving against a file that other stations share. Runs a command that may
    // save, with the busy pointer; a failure goes to saveFailed(), and the
    // command runs again when that saved the edits. True when it ran.
    bool attempt(const std::function<void()>& command);
    // Handles a failed save (saving::handleFailedSave) and returns true when
    // the current question's edits got saved after all.
    bool saveFailed(const DbError& failure);
    void showLengthLimited(int maxLength);
    void clearTips();
    // Keeps a window opened from here, to be closed with the editor.
    void track(QWidget* window);
    // Opens a modal side window that deletes itself when closed; `changed` is
    // its signal after which the editor shows the current record again.
    template <typename Window, typename Signal>
    void openModal(Window* window, Signal changed, bool modal = true);

    bool saveBeforeClosing();
    void runClosingDuties();

    ProgramState& m_state;
    UserInteraction& m_ui;
    Mditb& m_main;
    std::unique_ptr<QuestionSet> m_set;

    QButtonGroup* m_typeGroup = nullptr;
    QButtonGroup* m_corrGroup = nullptr;
    QButtonGroup* m_tfGroup = nullptr;
    QWidget* m_rightColumn = nullptr;

    bool m_noThumbnail = false;
    bool m_noTestList = false;
    bool m_loading = false; // the window itself is setting the type and answer buttons
    bool m_filling = false; // the window itself is filling the bound boxes
    bool m_closed = false;
    bool m_readOnly = false; // the file cannot be written

    SpellingDialog* m_spellingDialog = nullptr;
    QList<SpellHighlighter*> m_highlighters;

    // Windows opened from here; closed with the editor.
    QList<QPointer<QWidget>> m_children;
};

} // namespace tobrin
