#pragma once

#include "data/PrefsRecord.h"
#include "data/ProgramState.h"
#include "exams/PrintRun.h"
#include "interaction/UserInteraction.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QProgressDialog;
class QPushButton;
class QRadioButton;

namespace tobrin {

class DbError;
class Mditb;

// The print-test window: an inner window of the main window that prints the
// questions the question editor shows (the current test or the whole file, in
// the current order) in one to three sets, or writes them to a text file or
// PDF files. Its menus take the place of the main window's while it is active.
class Prtform : public QWidget {
    Q_OBJECT
public:
    Prtform(ProgramState& state, UserInteraction& ui, Mditb& main, QWidget* parent = nullptr);
    ~Prtform() override;

    // System texts.
    static constexpr const char* kCaptionPrefix = "Print ";
    static constexpr const char* kInitialSort = "Sorted by Date Added ";
    static constexpr const char* kPdfTitle = "Save as PDF";
    static constexpr const char* kPdfFilter = "PDF Files (*.pdf)";
    static constexpr const char* kProgress = "Printing the test...";

    // Opening: "Please open file" without a file; otherwise the preferences
    // fill their boxes (a failure shows its text and "loadprt"), the caption
    // names the file, the window mode becomes "print" and the title and date
    // are filled in. False when the window must close again.
    bool openWindow();

    // ---- Commands -------------------------------------------------------------------
    // "Print  &Test": the print run (print dialog; text file or font dialog and sets).
    void printCommand();
    // "Print Pre&view": the same run shown in a preview window.
    void previewCommand();
    // "Save as P&DF...": the same run into PDF files, one per set.
    void pdfCommand();
    // "Save as Te&xt File...": the test text file, as printing to a file writes it.
    void textCommand();
    // "&Preferences": the print preferences window; afterwards the instructor
    // and the special instructions are read again.
    void preferencesCommand();
    void helpCommand();
    // Closes the window's MDI subwindow.
    void closeWindow();

    // The window's menus, shown in the main window's menu bar while it is active.
    QList<QMenu*> menus() const;

    // For tests: the documents that sets printed on paper go to, instead of the
    // system printer chosen in the print dialog. Not owned; null for the printer.
    void setPaperDocuments(PrintDocuments* documents) { m_paperDocuments = documents; }

    // ---- Controls; each one's objectName is its member name ---------------------------
    QLineEdit* txtTestTitle = nullptr;
    QLineEdit* txtTestDate = nullptr;
    QLineEdit* txtInstructor = nullptr;
    QLineEdit* txtmcsi = nullptr;
    QLineEdit* txttfsi = nullptr;
    QLineEdit* txtsesi = nullptr;
    QGroupBox* fraPrintOpt = nullptr;
    QCheckBox* chkPrintOpt[7] = {};    // "chkPrintOpt(0)" .. "chkPrintOpt(6)"
    QCheckBox* chkAnswerKey = nullptr; // "Print Answer &Key": each set ends with its key
    QGroupBox* fraNbrQ = nullptr;
    QRadioButton* optNbrQ[2] = {}; // "optNbrQ(0)" all, "optNbrQ(1)" a number
    QLineEdit* txtNbrQ = nullptr;
    QGroupBox* fraSets = nullptr;
    QRadioButton* optSets[3] = {}; // "optSets(0)" .. "optSets(2)"
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdText = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdManTest = nullptr;
    QLabel* lblsort = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuPreview = nullptr;
    QAction* mnuPdf = nullptr;
    QAction* mnuText = nullptr;
    QAction* mnuCloseWindow = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuPreferences = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;

    // Indexes of chkPrintOpt.
    enum PrintOpt { Answers, Reference, Pictures, Notes, OmitQuestion, OmitSpace, Instructions };

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void readPreferences(); // throws DbError
    void setsClicked(int index);
    void numberClicked(int index);
    void printOptionClicked();

    // What the controls ask of a run (the font is set from the font dialog).
    PrintRequest request() const;
    // The font dialog, preset from the preferences. Cancelling it throws DbError.
    PageFont chooseFont();
    // A run of the request whose failures are shown.
    std::unique_ptr<PrintRun> newRun(const PrintRequest& request);
    // The text-file branch of the print run.
    void writeTextFile(PrintRun& run);
    // Shows progress while the run lasts more than a second; its Cancel ends
    // the run at the next page. The progress window lives as long as the result.
    std::unique_ptr<QProgressDialog> watch(PrintRun& run);
    void runFailed(const QString& message);
    // A refusal (fileutil::Refused) alone; any other failure as above.
    void runFailed(const DbError& e);
    void report(const QString& message);
    // Saves an edit pending in the editor, so that the run prints what it shows.
    bool editorSaved();

    ProgramState& m_state;
    UserInteraction& m_ui;
    Mditb& m_main;
    PrefsRecord m_prefs;
    PrintDocuments* m_paperDocuments = nullptr;
    class EditorHost;
    std::unique_ptr<EditorHost> m_host;
};

} // namespace tobrin
