/*
 * Runs the print window for the open question file: the user sets headings, options, number of
 * questions and sets, then prints, previews, or saves as PDF or text. Each command first saves the
 * editor's record, turns the controls into a PrintRequest and builds a PrintRun from it. The run
 * reaches the editor and main window only through EditorHost, and lays its pages into a
 * PrintDocuments object for printer, preview or PDF; the text file comes from the run as bytes.
 * Failures and cancels travel as exceptions to the command that started the run. The program
 * state's window mode is "print" from openWindow until the window closes.
 */
#include "exams/Prtform.h"

#include "authoring/FrmEdit.h"
#include "authoring/Frmopts.h"
#include "authoring/Mditb.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/HelpWindow.h"
#include "data/DbError.h"
#include "exams/PageSurfacePainter.h"
#include "exams/PrintRunPdf.h"
#include "exams/TestTextFile.h"
#include "fileutil/FileJobs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tobrin {

namespace {

// Takes one character per byte, so the constants passed in must be ASCII or Latin-1; UTF-8 bytes
// above 0x7F would come out as wrong letters.
QString latin(const char* s) {
    return QString::fromLatin1(s);
}

// An accessible name from a caption: the mnemonic marker and the blanks around it go.
QString accessible(QString caption) {
    // For example, "Print  &Test" becomes "Print Test": the marker is removed, then simplified()
    // folds the two blanks into one. The caption is a copy, because remove() changes the string in
    // place.
    return caption.remove(QLatin1Char('&')).simplified();
}

// Plain text is set because a QLabel otherwise guesses the format, and a text that looks like
// markup would be rendered instead of shown as written.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Sets on paper: each set is a print job of its own on the chosen printer.
class PrinterDocuments final : public PrintDocuments {
public:
    // Holds the printer by reference, so the printer must outlive this object. Its name, copies
    // and document name must be set before the first set begins to paint.
    explicit PrinterDocuments(QPrinter& printer) : m_printer(printer) {}
    // The new surface is built before the assignment would drop an old one, so finish() has to
    // come between two sets; otherwise two surfaces would hold the same printer at once. The
    // returned reference is good only until finish().
    PageSurface& begin(int) override {
        m_surface = std::make_unique<PainterPageSurface>(m_printer, m_metrics);
        return *m_surface;
    }
    void finish(int, bool) override {
        // A set that stopped still sends the pages it laid out.
        m_surface.reset();
    }

private:
    QPrinter& m_printer;
    // Shared by the surfaces of all sets, so it outlives the surface that each set gets for
    // itself.
    std::shared_ptr<PageMetricsCache> m_metrics = std::make_shared<PageMetricsCache>();
    std::unique_ptr<PainterPageSurface> m_surface;
};

// Sets in a preview: one painting; each set begins on a new page, numbered from 1.
class PreviewDocuments final : public PrintDocuments {
public:
    // One surface serves all sets, because the preview hands over one printer for one painting.
    // NextPage makes the end of a set's document a page change instead of the end of the painting.
    explicit PreviewDocuments(QPrinter& printer)
        : m_surface(printer, {}, PainterPageSurface::DocumentEnd::NextPage) {}
    PageSurface& begin(int) override { return m_surface; }
    // A set that stopped early has not closed its document, so this closes it here; a complete set
    // needs nothing more. A DbError from that is dropped, so the run can go on to the next set.
    void finish(int, bool complete) override {
        if (complete)
            return;
        try {
            m_surface.endDocument();
        } catch (const DbError&) {
            // The next set still begins a document of its own.
        }
    }

private:
    PainterPageSurface m_surface;
};

} // namespace

// The editor's side of a run: its question set and the main window's apply order.
class Prtform::EditorHost final : public PrintRunHost {
public:
    // Keeps references only, so the state and the main window must outlive the host. The editor is
    // not kept, since it can come and go while the print window is open.
    EditorHost(ProgramState& state, Mditb& main) : m_state(state), m_main(main) {}

    // Looks the editor up afresh on each call and throws when there is none or it has no question
    // set. The host's database, order and moveFirst calls go through here, so an editor that has
    // gone ends in a DbError, not in a null pointer.
    FrmEdit& editor() {
        FrmEdit* ed = m_main.editor();
        if (!ed || !ed->hasQuestionSet())
            throw DbError(latin(printrun::kPleaseOpenFile));
        return *ed;
    }
    Database& database() override { return editor().questionSet().database(); }
    QList<qint64> currentOrder() override { return editor().questionSet().identifiers(); }
    QString sortClause() const override { return m_state.sortClause; }
    QString sortLabel() const override { return m_main.lblsort->text(); }
    // The state is written first because the main window's applyOrder() takes no arguments: clause
    // and description have to be in place when it is called.
    void applyOrder(const QString& clause, const QString& description) override {
        m_state.sortClause = clause;
        m_state.sortDescription = description;
        m_main.applyOrder();
    }
    // Moving the question set does not by itself redraw the editor here, so showRecord() follows
    // the move.
    void moveFirst() override {
        FrmEdit& ed = editor();
        ed.questionSet().moveFirst();
        ed.showRecord();
    }

private:
    ProgramState& m_state;
    Mditb& m_main;
};

// The host is made before the controls, so it exists before a command can be triggered. File and
// preferences are not read here but in openWindow(), which can refuse.
Prtform::Prtform(ProgramState& state, UserInteraction& ui, Mditb& main, QWidget* parent)
    : QWidget(parent), m_state(state), m_ui(ui), m_main(main),
      m_host(std::make_unique<EditorHost>(state, main)) {
    setObjectName(QStringLiteral("Prtform"));
    buildControls();
    buildMenus();
    centreOnFirstShow(this);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits the key to this widget and its children, so that Escape pressed elsewhere in the main
    // window, for instance in another subwindow, does not close this one.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &Prtform::closeWindow);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, &Prtform::helpCommand);
}

// Defined here because EditorHost is complete only in this file, and deleting the host needs the
// complete type.
Prtform::~Prtform() = default;

void Prtform::buildControls() {
    // Makes a box together with its caption. The label is the box's buddy, and the box is spoken
    // as the caption, so the two stay matched for screen readers.
    auto lineEdit = [this](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible(caption));
        auto* l = plainLabel(caption, this);
        l->setBuddy(e);
        return std::pair{e, l};
    };
    auto [title, titleLabel] = lineEdit("txtTestTitle", QStringLiteral("Test Title"));
    auto [date, dateLabel] = lineEdit("txtTestDate", QStringLiteral("Test Date:"));
    auto [instructor, instructorLabel] =
        lineEdit("txtInstructor", QStringLiteral("Instructor Name:"));
    auto [mc, mcLabel] = lineEdit("txtmcsi", QStringLiteral("Special Instructions:  Multi-Choice"));
    auto [tf, tfLabel] = lineEdit("txttfsi", QStringLiteral("Special Instructions:  True/False"));
    auto [sa, saLabel] =
        lineEdit("txtsesi", QStringLiteral("Special Instructions:  Short Answer/Essay"));
    txtTestTitle = title;
    txtTestDate = date;
    txtInstructor = instructor;
    txtmcsi = mc;
    txttfsi = tf;
    txtsesi = sa;

    auto* texts = new QVBoxLayout;
    for (auto [l, e] : {std::pair<QLabel*, QLineEdit*>{titleLabel, title},
                        {dateLabel, date},
                        {instructorLabel, instructor},
                        {mcLabel, mc},
                        {tfLabel, tf},
                        {saLabel, sa}}) {
        texts->addWidget(l);
        texts->addWidget(e);
    }
    texts->addStretch();

    // Print options
    fraPrintOpt = new QGroupBox(QStringLiteral("Print Options"), this);
    fraPrintOpt->setObjectName(QStringLiteral("fraPrintOpt"));
    auto* optionsLayout = new QVBoxLayout(fraPrintOpt);
    // Each letter is underlined once in the window: "&Options" (menu) takes
    // O, "Pr&int" I, "Print All &Questions" Q.
    const char* const captions[7] = {"Print Correct &Answers",
                                     "Print &Reference",
                                     "Print &Pictures",
                                     "Print &Notes",
                                     "Omit Q&uestion",
                                     "Omit &Space for Answers",
                                     "Print Sp&ecial Instructions"};
    // The position in the captions must match the index names used elsewhere, such as Answers,
    // Pictures and OmitSpace; request() reads the boxes by those names. A reordered caption would
    // switch a different option.
    for (int i = 0; i < 7; ++i) {
        chkPrintOpt[i] = new QCheckBox(latin(captions[i]), fraPrintOpt);
        chkPrintOpt[i]->setObjectName(QStringLiteral("chkPrintOpt(%1)").arg(i));
        chkPrintOpt[i]->setAccessibleName(accessible(latin(captions[i])));
        optionsLayout->addWidget(chkPrintOpt[i]);
        // clicked is sent for the user's clicks but not for setChecked(), so printOptionClicked()
        // can untick a box without being called again.
        connect(chkPrintOpt[i], &QCheckBox::clicked, this, &Prtform::printOptionClicked);
    }
    chkPrintOpt[Pictures]->setChecked(true);
    // After each set, a page of its question numbers and answer letters, for
    // marking by hand; "Print Correct &Answers" takes A.
    const QString keyCaption = QStringLiteral("Print Answer &Key");
    chkAnswerKey = new QCheckBox(keyCaption, fraPrintOpt);
    chkAnswerKey->setObjectName(QStringLiteral("chkAnswerKey"));
    chkAnswerKey->setAccessibleName(accessible(keyCaption));
    optionsLayout->addWidget(chkAnswerKey);

    // Number of questions
    fraNbrQ = new QGroupBox(QStringLiteral("Select Number of Questions"), this);
    fraNbrQ->setObjectName(QStringLiteral("fraNbrQ"));
    // Radio buttons exclude each other within one parent. These two belong to fraNbrQ and the
    // three set buttons to fraSets, so each frame keeps a choice of its own.
    optNbrQ[0] = new QRadioButton(QStringLiteral("Print All &Questions in Test"), fraNbrQ);
    optNbrQ[1] = new QRadioButton(QStringLiteral("Pr&int"), fraNbrQ);
    txtNbrQ = new QLineEdit(fraNbrQ);
    txtNbrQ->setObjectName(QStringLiteral("txtNbrQ"));
    txtNbrQ->setAccessibleName(QStringLiteral("Number of questions to print"));
    // Bounds only the width, to about six digits plus 16 pixels for the frame. The text itself is
    // not limited or checked here; it goes to the run as typed.
    txtNbrQ->setMaximumWidth(txtNbrQ->fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                             16);
    auto* questionsLabel = plainLabel(QStringLiteral("Questions"), fraNbrQ);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(optNbrQ[1]);
    numberRow->addWidget(txtNbrQ);
    numberRow->addWidget(questionsLabel);
    numberRow->addStretch();
    auto* numberLayout = new QVBoxLayout(fraNbrQ);
    numberLayout->addWidget(optNbrQ[0]);
    numberLayout->addLayout(numberRow);
    // As with the check boxes, clicked is used so that numberClicked() and setsClicked() can put
    // optNbrQ(0) back without setting off each other.
    for (int i = 0; i < 2; ++i) {
        optNbrQ[i]->setObjectName(QStringLiteral("optNbrQ(%1)").arg(i));
        optNbrQ[i]->setAccessibleName(accessible(optNbrQ[i]->text()));
        connect(optNbrQ[i], &QRadioButton::clicked, this, [this, i] { numberClicked(i); });
    }
    optNbrQ[0]->setChecked(true);

    // Sets
    fraSets = new QGroupBox(QStringLiteral("Print Sets "), this);
    fraSets->setObjectName(QStringLiteral("fraSets"));
    auto* setsLayout = new QVBoxLayout(fraSets);
    const char* const setCaptions[3] = {"&1:  (Current sort order)", "&2   (Scrambled)",
                                        "&3   (Scrambled)"};
    for (int i = 0; i < 3; ++i) {
        optSets[i] = new QRadioButton(latin(setCaptions[i]), fraSets);
        optSets[i]->setObjectName(QStringLiteral("optSets(%1)").arg(i));
        optSets[i]->setAccessibleName(accessible(latin(setCaptions[i])));
        setsLayout->addWidget(optSets[i]);
        connect(optSets[i], &QRadioButton::clicked, this, [this, i] { setsClicked(i); });
    }
    optSets[0]->setChecked(true);

    // Commands
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(latin(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible(latin(caption)));
        b->setAutoDefault(false);
        return b;
    };
    cmdPrint = button("cmdPrint", "Print  &Test");
    cmdPreview = button("cmdPreview", "Print Pre&view");
    cmdPdf = button("cmdPdf", "Save as P&DF...");
    cmdText = button("cmdText", "Save as Te&xt File...");
    // "Print  &Test" takes T.
    cmdManTest = button("cmdManTest", "Test &Management Options");
    cmdExit = button("cmdExit", "&Close");
    connect(cmdPrint, &QPushButton::clicked, this, &Prtform::printCommand);
    connect(cmdPreview, &QPushButton::clicked, this, &Prtform::previewCommand);
    connect(cmdPdf, &QPushButton::clicked, this, &Prtform::pdfCommand);
    connect(cmdText, &QPushButton::clicked, this, &Prtform::textCommand);
    connect(cmdExit, &QPushButton::clicked, this, &Prtform::closeWindow);
    // The editor is fetched at the click, not when the window is built; without an editor the
    // button does nothing.
    connect(cmdManTest, &QPushButton::clicked, this, [this] {
        if (FrmEdit* editor = m_main.editor())
            editor->showTestManagement(false);
    });

    lblsort = plainLabel(latin(kInitialSort), this);
    lblsort->setObjectName(QStringLiteral("lblsort"));
    lblsort->setAccessibleName(QStringLiteral("Current order"));
    QPalette red = lblsort->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    lblsort->setPalette(red);

    auto* right = new QVBoxLayout;
    right->addWidget(fraPrintOpt);
    right->addWidget(fraNbrQ);
    right->addWidget(fraSets);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(texts, 3);
    columns->addSpacing(12);
    columns->addLayout(right, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdPdf);
    buttons->addWidget(cmdText);
    buttons->addStretch();
    buttons->addWidget(cmdManTest);
    buttons->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(lblsort);
    layout->addLayout(buttons);

    setTabOrder(txtTestTitle, txtTestDate);
    setTabOrder(txtTestDate, txtInstructor);
    setTabOrder(txtInstructor, txtmcsi);
    setTabOrder(txtmcsi, txttfsi);
    setTabOrder(txttfsi, txtsesi);
}

// The menu entries lead to the same methods as the buttons, so a command behaves alike from either
// place. The menus are not shown by this window itself; menus() hands them out.
void Prtform::buildMenus() {
    auto action = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(latin(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuPreview = action(mnuFile, "mnuPreview", "Print Pre&view");
    mnuPdf = action(mnuFile, "mnuPdf", "Save as P&DF...");
    mnuText = action(mnuFile, "mnuText", "Save as Te&xt File...");
    mnuFile->addSeparator();
    mnuCloseWindow = action(mnuFile, "mnuCloseWindow", "&Close Window");
    mnuOptions = new QMenu(QStringLiteral("&Options"), this);
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuPreferences = action(mnuOptions, "mnuPreferences", "&Preferences");
    mnuHelp = new QMenu(QStringLiteral("&Help"), this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = action(mnuHelp, "mnuContents", "&Contents");

    connect(mnuPreview, &QAction::triggered, this, &Prtform::previewCommand);
    connect(mnuPdf, &QAction::triggered, this, &Prtform::pdfCommand);
    connect(mnuText, &QAction::triggered, this, &Prtform::textCommand);
    connect(mnuCloseWindow, &QAction::triggered, this, &Prtform::closeWindow);
    connect(mnuPreferences, &QAction::triggered, this, &Prtform::preferencesCommand);
    connect(mnuContents, &QAction::triggered, this, &Prtform::helpCommand);
}

QList<QMenu*> Prtform::menus() const {
    return {mnuFile, mnuOptions, mnuHelp};
}

// ---- Opening and closing -------------------------------------------------------------

void Prtform::readPreferences() {
    // The record is kept in m_prefs as well as shown, because request() and chooseFont() take the
    // preset font from it later. load() comes first, so if it throws, the boxes keep their texts.
    m_prefs = PrefsRecord::load(m_state.paths.prefsRecord());
    txtInstructor->setText(m_prefs.instructorName);
    txtmcsi->setText(m_prefs.mcInstructions);
    txttfsi->setText(m_prefs.tfInstructions);
    txtsesi->setText(m_prefs.saInstructions);
}

// Returns false, with the reason already shown, when no file is open or the preferences cannot be
// read. Both checks come before the window mode changes, so a refused opening leaves the mode as
// it was.
bool Prtform::openWindow() {
    if (!m_state.hasFile()) {
        m_ui.inform(latin(printrun::kPleaseOpenFile));
        return false;
    }
    try {
        readPreferences();
    } catch (const DbError& e) {
        m_ui.error(e.message() + latin(printrun::kLoadSuffix));
        return false;
    }
    setWindowTitle(latin(kCaptionPrefix) + m_state.currentFile);
    m_state.windowMode = QStringLiteral("print");
    // Only a starting value: the title is copied from the main window once, here, and the user may
    // then change it, as with the date.
    txtTestTitle->setText(m_main.lblCurrentTest->text());
    txtTestDate->setText(printrun::printedDate(QDate::currentDate()));
    return true;
}

// Inside the MDI area the surrounding subwindow is closed, which in turn closes this widget.
// Otherwise the widget is closed directly, so closeEvent() runs on both paths.
void Prtform::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Prtform::closeEvent(QCloseEvent* event) {
    // Pictures and files of a run are let go when the run ends.
    if (m_state.windowMode == QLatin1String("print"))
        m_state.windowMode = QStringLiteral("edit");
    event->accept();
}

void Prtform::preferencesCommand() {
    auto* prefs = new Frmopts(m_state, m_ui, this);
    prefs->setAttribute(Qt::WA_DeleteOnClose);
    // finished is sent for accepting and for cancelling alike, so the preferences are read again
    // in both cases. This refills the instructor and instruction boxes from the stored record,
    // replacing what was typed there; title and date are left alone.
    connect(prefs, &QDialog::finished, this, [this] {
        try {
            readPreferences();
        } catch (const DbError& e) {
            m_ui.error(e.message());
        }
    });
    // open() returns at once, so the dialog lives on after this method and deletes itself when
    // closed.
    prefs->open();
}

void Prtform::helpCommand() {
    // showHelp() comes first so that a help window can exist by the time it is asked for; then the
    // contents give way to the page on printing.
    m_main.showHelp();
    if (HelpWindow* help = m_main.helpWindow())
        help->browser()->setSource(QUrl(QStringLiteral("qrc:/help/authoring/printing.md")),
                                   QTextDocument::MarkdownResource);
}

// ---- Option interlocks ------------------------------------------------------------------

void Prtform::setsClicked(int index) {
    // Sets 2 and 3 need the whole test, so the number choice gives way and the set choice stays.
    // Example: with "Print" chosen, a click on set 3 gives index 2, and optNbrQ(0) is checked
    // again.
    if (index > 0 && optNbrQ[1]->isChecked()) {
        optNbrQ[0]->setChecked(true);
        m_ui.inform(latin(printrun::kSetsNeedFullTest));
    }
}

void Prtform::numberClicked(int index) {
    // The same rule from the other side: while set 2 or 3 is chosen, a click on "Print" falls back
    // to all questions. The set choice wins here too, whichever was clicked last.
    if (index == 1 && !optSets[0]->isChecked()) {
        optNbrQ[0]->setChecked(true);
        m_ui.inform(latin(printrun::kSetsNeedFullTest));
    }
}

void Prtform::printOptionClicked() {
    // Answers and omitted answer space exclude each other. Whichever of the two was ticked last,
    // it is OmitSpace that is cleared, so the answers stay on.
    if (chkPrintOpt[Answers]->isChecked() && chkPrintOpt[OmitSpace]->isChecked()) {
        m_ui.inform(latin(printrun::kOmitSpaceNeedsNoAnswers));
        chkPrintOpt[OmitSpace]->setChecked(false);
    }
}

// ---- Print run -----------------------------------------------------------------------------

PrintRequest Prtform::request() const {
    PrintRequest r;
    r.heading.title = txtTestTitle->text();
    r.heading.date = txtTestDate->text();
    r.heading.instructor = txtInstructor->text();
    r.heading.mcInstructions = txtmcsi->text();
    r.heading.tfInstructions = txttfsi->text();
    r.heading.saInstructions = txtsesi->text();
    PrintOptions& o = r.options;
    o.answers = chkPrintOpt[Answers]->isChecked();
    o.reference = chkPrintOpt[Reference]->isChecked();
    o.pictures = chkPrintOpt[Pictures]->isChecked();
    o.notes = chkPrintOpt[Notes]->isChecked();
    o.omitQuestion = chkPrintOpt[OmitQuestion]->isChecked();
    o.omitSpace = chkPrintOpt[OmitSpace]->isChecked();
    o.instructions = chkPrintOpt[Instructions]->isChecked();
    o.answerKey = chkAnswerKey->isChecked();
    // The value is the checked button's index plus one: button 2 gives 3, button 1 gives 2, and
    // otherwise it is 1.
    r.sets = optSets[2]->isChecked() ? 3 : optSets[1]->isChecked() ? 2 : 1;
    r.printSome = optNbrQ[1]->isChecked();
    // Passed on as raw text; it is the run that turns it into a number and objects when it is
    // none.
    r.countText = txtNbrQ->text();
    // The preset is only the default. Printing, PDF and preview replace it with the result of
    // chooseFont(); the text file keeps it.
    r.font = printrun::presetFont(m_prefs);
    return r;
}

// A cancelled font dialog throws instead of returning a value, so the calling command stops before
// any page is laid out and shows the cancel in its DbError handler.
PageFont Prtform::chooseFont() {
    const PageFont preset = printrun::presetFont(m_prefs);
    const auto chosen = m_ui.font({preset.name, static_cast<int>(preset.size)});
    if (!chosen)
        throw DbError(latin(printrun::kCancelled));
    PageFont f;
    // Each half of the answer is checked alone: an empty family or a size of 0 or less falls back
    // to the preset. The preset size then returns as stored, not in the whole-number form offered
    // to the dialog.
    f.name = chosen->family.isEmpty() ? preset.name : chosen->family;
    f.size = chosen->pointSize > 0 ? chosen->pointSize : preset.size;
    return f;
}

// The run holds a callback into this window, so it must not outlive it; the commands keep the run
// as a local or a temporary.
std::unique_ptr<PrintRun> Prtform::newRun(const PrintRequest& request) {
    return std::make_unique<PrintRun>(*m_host, request, [this](const QString& m) { report(m); });
}

void Prtform::report(const QString& message) {
    m_ui.error(message);
}

void Prtform::runFailed(const QString& message) {
    m_ui.error(message + latin(printrun::kRunSuffix));
}

// Used by the print and text commands. The PDF and preview commands pass the message text to the
// other overload, which adds the run suffix in every case.
void Prtform::runFailed(const DbError& e) {
    // A name or file the user chose that is refused is said as it is.
    if (dynamic_cast<const fileutil::Refused*>(&e))
        m_ui.inform(e.message());
    else
        runFailed(e.message());
}

// The run reads the questions from the editor's question set, so a pending change has to be saved
// first or the paper would show the old text. When this returns false, the commands stop without a
// message of their own.
bool Prtform::editorSaved() {
    FrmEdit* ed = m_main.editor();
    if (!ed || !ed->hasQuestionSet()) {
        m_ui.inform(latin(printrun::kPleaseOpenFile));
        return false;
    }
    return ed->saveRecord();
}

// The caller must keep the returned box for as long as the run may report progress, because the
// callback holds only a plain pointer to it.
std::unique_ptr<QProgressDialog> Prtform::watch(PrintRun& run) {
    auto progress =
        std::make_unique<QProgressDialog>(latin(kProgress), QStringLiteral("Cancel"), 0, 1, this);
    progress->setObjectName(QStringLiteral("dlgProgress"));
    progress->setAccessibleName(latin(kProgress));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(1000);
    // Without these two, reaching the maximum would reset and hide the box by itself, although the
    // run may not be finished.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    run.setProgress([p = progress.get()](int done, int total) {
        // A total of 0 becomes 1, since a range of 0 to 0 would show a busy bar without end. The
        // value is held to the same limit: done 5 of total 0 gives 1 of 1.
        p->setMaximum(std::max(total, 1));
        p->setValue(std::min(done, std::max(total, 1)));
        // setValue() on a modal progress box handles waiting events, so a click on Cancel arrives
        // there and is seen here directly afterwards. The exception then unwinds the whole run.
        if (p->wasCanceled())
            throw PrintCancelled{};
    });
    return progress;
}

void Prtform::printCommand() {
    if (!editorSaved())
        return;
    // Declared outside the try block so that the handler below can restore the cursor before its
    // message. It is also restored around the dialogs, so that the user is not asked under a busy
    // cursor.
    BusyCursor busy;
    try {
        PrintRequest req = request();
        busy.restore();
        const auto choice = m_ui.print(latin(printrun::kDialogTitle));
        if (!choice)
            throw DbError(latin(printrun::kCancelled));
        // A printer that writes to a file gets the test text file; the
        // dialog's own PDF output is printed like paper, into that file.
        if (choice->printToFile && !choice->pdf) {
            // The temporary run lives until the end of this statement, so the reference stays good
            // throughout writeTextFile(). No font is asked for on this path.
            writeTextFile(*newRun(req));
            return;
        }
        // Checked before the font dialog and the layout, so that the output path is compared with
        // the program's own files and the open question file before work is spent on it.
        if (choice->pdf)
            testtext::refuseOwnFile(choice->outputFile,
                                    testtext::ownFiles(m_state.paths) << m_state.currentFile,
                                    choice->outputFile);
        req.font = chooseFont();
        busy.show();
        const auto run = newRun(req);
        const auto progress = watch(*run);
        if (choice->pdf) {
            // commit() is reached only when every call in printSets() has returned normally; a
            // cancel discards the document instead and ends without a message.
            PdfFileDocuments documents(choice->outputFile, req.heading.title);
            try {
                run->printSets(documents);
            } catch (const PrintCancelled&) {
                documents.discard();
                return;
            }
            documents.commit();
            return;
        }
        // When set, these documents take the place of the printer: the chosen printer name and the
        // copies are not used, while font and progress box work as usual.
        if (m_paperDocuments) {
            run->printSets(*m_paperDocuments);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        // An empty name leaves the printer that QPrinter chose when it was made, which is the
        // system's default.
        if (!choice->printerName.isEmpty())
            printer.setPrinterName(choice->printerName);
        printer.setCopyCount(std::max(choice->copies, 1));
        printer.setDocName(req.heading.title);
        PrinterDocuments documents(printer);
        run->printSets(documents);
    } catch (const PrintCancelled&) {
        // The order is back; the sets printed before the cancel stay printed.
    } catch (const DbError& e) {
        // Run, documents and progress box are locals of the try block and already gone here, so
        // the message does not appear behind a progress box.
        busy.restore();
        runFailed(e);
    }
}

void Prtform::textCommand() {
    if (!editorSaved())
        return;
    try {
        writeTextFile(*newRun(request()));
    } catch (const DbError& e) {
        runFailed(e);
    }
}

// Asks for a name, settles the path, asks before replacing, and only then has the run produce the
// text. A cancelled name prompt throws Refused, which the commands show as a plain notice; a
// declined replacement just returns with the old file untouched.
void Prtform::writeTextFile(PrintRun& run) {
    const auto name = m_ui.input(latin(testtext::kNamePrompt));
    if (!name)
        throw fileutil::Refused(latin(testtext::kNoName));
    const testtext::OutputFile out =
        testtext::outputFile(m_state.paths, *name, {m_state.currentFile});
    if (out.exists &&
        m_ui.message(latin(testtext::kReplace).arg(*name), UserInteraction::Buttons::YesNo,
                     UserInteraction::Icon::Question) != UserInteraction::Answer::Yes)
        return;
    // Declared outside the block so that it outlives the busy cursor, which must be gone before
    // the message. No value means a test without questions: an empty file is written, and neither
    // message nor move follows.
    std::optional<QByteArray> bytes;
    {
        BusyCursor busy;
        bytes = run.textFile();
        // The file is made even for a test without questions; it then stays empty.
        testtext::write(out.path, bytes.value_or(QByteArray()));
    }
    if (!bytes)
        return;
    m_ui.inform(latin(testtext::kFileCreated) + out.path);
    // Leaves the editor on its first question once the file is made.
    m_host->moveFirst();
}

void Prtform::pdfCommand() {
    if (!editorSaved())
        return;
    // The save dialog starts in the folder of the open question file; an empty answer means the
    // user cancelled.
    const QString chosen = m_ui.saveFile(
        latin(kPdfTitle), QFileInfo(m_state.currentFile).absolutePath(), {latin(kPdfFilter)});
    if (chosen.isEmpty())
        return;
    BusyCursor busy;
    try {
        PrintRequest req = request();
        busy.restore();
        req.font = chooseFont();
        busy.show();
        const auto run = newRun(req);
        auto progress = watch(*run);
        // The paths are made from the chosen name and the number of sets, so one choice in the
        // dialog can lead to several files.
        PdfDocuments documents(printrun::pdfPaths(chosen, req.sets), req.heading.title);
        try {
            run->printSets(documents);
        } catch (const PrintCancelled&) {
            documents.discard();
            return;
        }
        // commit() reports the files it wrote; they are listed one to a line, and an empty list
        // gives no message.
        const QStringList written = documents.commit();
        // The files are written: the progress box goes before the message.
        progress.reset();
        busy.restore();
        if (!written.isEmpty())
            m_ui.inform(latin(testtext::kFileCreated) + written.join(QStringLiteral("\n")));
    } catch (const DbError& e) {
        busy.restore();
        runFailed(e.message());
    }
}

// Unlike the other outputs, the run here is repeated: the dialog asks for a painting as often as
// it needs one, and each gets a new run from the same request.
void Prtform::previewCommand() {
    if (!editorSaved())
        return;
    try {
        PrintRequest req = request();
        req.font = chooseFont();
        // Counts now, so that a number that is no number is said before the preview opens.
        PrintRun(*m_host, req, {});

        auto* preview = new QPrintPreviewDialog(this);
        preview->setObjectName(QStringLiteral("dlgPreview"));
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->setWindowTitle(latin(printrun::kDialogTitle));
        // The preview paints again whenever its page setup changes, and prints
        // the same way when its Print button is pressed.
        connect(preview, &QPrintPreviewDialog::paintRequested, this,
                [this, req](QPrinter* printer) {
                    // The request was captured by copy, because a painting can be asked for long
                    // after previewCommand() has returned. Changes made in the print window
                    // meanwhile do not reach an open preview.
                    BusyCursor busy;
                    // Exceptions are caught inside the slot because Qt does not support letting
                    // them pass through its signal and event handling; the outer handler covers
                    // only the steps up to the opening of the dialog.
                    try {
                        PreviewDocuments documents(*printer);
                        newRun(req)->printSets(documents);
                    } catch (const PrintCancelled&) {
                    } catch (const DbError& e) {
                        busy.restore();
                        runFailed(e.message());
                    }
                });
        preview->open();
    } catch (const DbError& e) {
        runFailed(e.message());
    }
}

} // namespace tobrin
