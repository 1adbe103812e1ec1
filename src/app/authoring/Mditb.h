#pragma once

#include "authoring/ToolbarGroup.h"
#include "common/HelpWindow.h"
#include "data/ProgramState.h"
#include "data/RecentFiles.h"
#include "interaction/UserInteraction.h"

#include <QMainWindow>
#include <QPointer>

#include <exception>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace tobrin {

class FrmEdit;
class FrmExport;
class Prtform;

// The authoring program's frame: file commands, recent files, the toolbar strip
// and the test and sort labels. The question editor and the print-test window
// open inside its MDI area.
class Mditb : public QMainWindow {
    Q_OBJECT
public:
    Mditb(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);
    ~Mditb() override;

    // System texts.
    static constexpr const char* kClosingQuestion = "Closing & Saving Current File";
    static constexpr const char* kPleaseOpenFile = "Please open file";
    static constexpr const char* kBackupRefused = "All files must be closed to run backup";
    static constexpr const char* kOpenTitle = "Open File";
    static constexpr const char* kNewTitle = "Create NEW File: Enter File name (no extension)";
    static constexpr const char* kFileFilter = "TB Files (*.tbd)";
    static constexpr const char* kNotTobrinFile = "File may not be a Tobrin file format: ";
    static constexpr const char* kOpenCancelled = "No file was chosen.";
    // Follows the path of a recent entry whose file is gone.
    static constexpr const char* kNoLongerExists =
        " no longer exists.\n\nDo you want to remove it from the list of recent files?";
    // Followed by the path.
    static constexpr const char* kLineBreakInName =
        "This file cannot be opened because its name contains a line break. Rename it first:\n";
    static constexpr const char* kNewFileExists =
        "The file \"%1\" already exists. No new file was made; choose another name.";
    static constexpr const char* kNoTextBox =
        "The control that has the focus holds no text. Click in a text box first.";

    // Controls; each one's objectName is its member name.
    QMdiArea* mdiArea = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSelect[RecentFiles::kSize] = {}; // objectNames "mnuSelect(0)" .. "mnuSelect(4)"
    QAction* mnuImport = nullptr;
    QAction* mnuExport = nullptr; // enabled while a bank is open; also in the editor's File menu
    QAction* mnuBackUp = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuPreferences = nullptr;
    QAction* mnuPassword = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;

    QWidget* pctToolbar = nullptr;
    ToolbarGroup* pctFile = nullptr; // New File, Open, BackUp, Print
    ToolbarGroup* pctEdit = nullptr; // Cut, Copy, Paste
    ToolbarGroup* pctSort = nullptr; // Sort
    ToolbarGroup* pctSrch = nullptr; // Search
    ToolbarGroup* pctExit = nullptr; // Exit
    QLabel* lblTip = nullptr;
    QLabel* lblCurrentTest = nullptr; // current test name; set by the editor and test management
    QLabel* lblsort = nullptr;        // current sort description; set by sorting

    // ---- File commands -------------------------------------------------------
    void newCommand();
    void openCommand();
    // Opens the file of recent entry `index` (0 = newest).
    void openRecent(int index);
    // Opens `path` in the editor as Open does once a file is chosen; used for a
    // bank named when the program starts (a double-click in a file manager).
    // A file that is open is closed first, with the usual question.
    void openPath(const QString& path);
    // The print entry, shared with the editor's and test management's print
    // buttons: "Please open file" without a file; otherwise the edits pending in
    // the editor are saved and its set read again, then the print-test window.
    void printEntry();
    // The toolbar's back-up button: refused while a file is open.
    void backupButton();

    // Shows the recent-files list of the program state in the File menu.
    void refreshRecentMenu();
    // Shows the program state's current test and sort description in the labels.
    void showStateLabels();

    // ---- Duties when the open file is closed ----------------------------------
    // The question editor calls this as it closes: the current file and the
    // labels are emptied, the recent-files list is written to the settings file
    // and the window mode is emptied.
    void fileClosed();

    // ---- Windows that open from here -------------------------------------------
    // Opens the question editor on the current file, maximised in the MDI area.
    // When the file cannot be opened the editor says so and closes again.
    // True when the editor has the file open.
    bool openEditor();
    // Closes the question editor when a file is open (which runs fileClosed()).
    // False when the editor stayed open: an edit it could not save was kept.
    bool closeEditor();
    // The open question editor; null when none.
    FrmEdit* editor() const;
    // Apply order: the editor's set takes the base query and sort clause of the
    // program state; the labels show the current test and sort description.
    // Throws DbError.
    void applyOrder();
    // Shows the print-test window (or brings the open one forward); without a
    // file it says "Please open file" and no window stays open.
    void showPrintTest();
    // Closes the print-test window when it is open.
    void closePrintTest();
    // The open print-test window; null when none.
    Prtform* printTest() const;
    void showImport();
    // "E&xport Questions...": the pending edit is saved, then the export window
    // opens on the open bank.
    void exportCommand();
    // The export window while it is open.
    FrmExport* exportWindow() const;
    void showBackup(bool modal);
    void showPreferences();
    void showSort();
    void searchCommand();
    // Clipboard commands on the box that has the focus in the active inner
    // window. "Please open file" without a file (the clipboard is not touched).
    void cutCommand();
    void copyCommand();
    void pasteCommand();
    void showHelp();
    void changePassword();

    HelpWindow* helpWindow() const { return m_help; }

signals:
    // The main window closed: the start window comes back.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void buildMenus();
    void buildToolbar();
    void runFileButton(int button);
    void runEditButton(int button);
    // After a choice of file: it becomes the current file, heads the recent
    // list and the editor opens on it.
    void takeFile(const QString& path);
    // A path that the recent-files list cannot hold is refused with a message.
    bool refuseUnlistable(const QString& path);
    // The template shell is refused with the reserved-name message.
    bool refuseReserved(const QString& path);
    // When the file of recent entry `index` no longer exists: says so, offers
    // to remove the entry and returns true.
    bool offerToForget(int index);
    bool askToCloseOpenFile();
    // Saves the question being edited and reads the editor's set again, as
    // commands that read the whole file need. False when the save failed.
    bool savePendingEdit();
    void showFailure(const std::exception& e);
    // While an inner window with menus of its own (the question editor) is the
    // active one, its menus take the place of the frame's in the menu bar.
    void updateMenus();
    enum class Clip { Cut, Copy, Paste };
    void clipboardCommand(Clip op);
    QWidget* focusedControl() const;

    ProgramState& m_state;
    UserInteraction& m_ui;
    QPointer<HelpWindow> m_help;
    QPointer<FrmEdit> m_editor;
    QPointer<QMdiSubWindow> m_editorWindow;
    QPointer<QWidget> m_sort;
    QPointer<FrmExport> m_export;
    QPointer<Prtform> m_printTest;
    QPointer<QMdiSubWindow> m_printTestWindow;
};

} // namespace tobrin
