/*
 * Builds the main frame window, with its menus, toolbar strip and MDI area, and turns their clicks
 * into commands on one open question file. Menu entries, toolbar buttons and recent entries lead
 * into the same methods, which close the old file through closeEditor() before takeFile() makes
 * the new path current and openEditor() shows it. The shared program state holds the current file,
 * window mode, sort order and recent list; fileClosed() empties the per-file part and saves the
 * list. Inner windows delete themselves when closed, so the frame tracks them through QPointers
 * that turn null by themselves.
 */
#include "authoring/Mditb.h"

#include "common/WindowOpeners.h"

#include "authoring/FrmEdit.h"
#include "authoring/Frmopts.h"
#include "authoring/PasswordGate.h"
#include "authoring/SearchCommand.h"
#include "authoring/SortForm.h"
#include "common/BusyCursor.h"
#include "common/HelpWindow.h"
#include "common/ProgramIcon.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "exams/Prtform.h"
#include "exams/TestCatalogue.h"
#include "fileutil/FrmExport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tobrin {

namespace {

// The header keeps its texts as plain char constants. They are read one byte per character, so a
// text added there must stay within Latin-1.
QString text(const char* s) {
    return QString::fromLatin1(s);
}

// Plain text format matters because test names and sort descriptions end up in these labels: a
// name such as "<b>1</b>" is shown as typed and not taken for markup.
QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The path of a New: ".tbd" is added to a name without an extension. A name
// that ends in dots has none either; it gets ".tbd" in place of its dots.
QString withBankExtension(const QString& path) {
    // suffix() is what follows the last dot: "unit.1" has the suffix "1" and is returned
    // unchanged, while "algebra" and "algebra.." have none and go on.
    const QFileInfo info(path);
    if (!info.suffix().isEmpty())
        return path;
    // Only the file name is trimmed, so dots in directory names stay. "/q/algebra.." gives
    // "algebra.tbd" behind the untouched "/q/". The loop leaves at least one character, so a name
    // made only of dots still yields a name.
    QString name = info.fileName();
    while (name.size() > 1 && name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return path.left(path.size() - info.fileName().size()) + name + QStringLiteral(".tbd");
}

// A menu caption shows '&' as a mnemonic marker; a path shows it as itself.
QString menuCaption(const QString& path) {
    // replace() changes the string it is called on, hence the copy. "R&D.tbd" becomes "R&&D.tbd",
    // which the menu draws as "R&D.tbd".
    QString caption = path;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The order of construction counts: the MDI area comes first because updateMenus() and
// eventFilter() read it, and the menus and toolbar must exist before the recent list and the tip
// label are touched.
Mditb::Mditb(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("mditb"));
    setWindowTitle(QStringLiteral("Tobrin"));
    // Inner windows and dialogs take the icon from here, not the toolkit's logo.
    setWindowIcon(programIcon());

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // Without tracking, Qt reports mouse moves only while a button is held, and the tip would stay
    // when the pointer just passes over. The viewport is the widget that gets these events, not
    // the area around it.
    mdiArea->viewport()->setMouseTracking(true);
    mdiArea->viewport()->installEventFilter(this);
    setCentralWidget(mdiArea);
    // The maximised editor stays as it is when a smaller window (notes) opens over it.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // The signal also comes when the last inner window is deactivated; updateMenus() then finds no
    // window and puts the frame's own menus back.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &Mditb::updateMenus);

    buildMenus();
    buildToolbar();

    // On loading: toolbar drawn (by the groups themselves), tip emptied,
    // recent-files list read.
    lblTip->clear();
    m_state.recentFiles = RecentFiles::load(m_state.paths.settingsFile());
    refreshRecentMenu();

    // The frame starts maximised; this size is the one it returns to when the user restores it.
    resize(1000, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Child widgets are deleted by the base class destructors, when the members of this class are
// already gone. A late activation signal would otherwise run updateMenus() on a partly destroyed
// frame.
Mditb::~Mditb() {
    // The inner windows go with the frame; the menus need no update by then.
    disconnect(mdiArea, nullptr, this, nullptr);
}

void Mditb::buildMenus() {
    // The object name is set apart from the caption, so a caption can change without breaking
    // lookups by name.
    auto action = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuNew = action(mnuFile, QStringLiteral("mnuNew"), QStringLiteral("&New"));
    mnuOpen = action(mnuFile, QStringLiteral("mnuOpen"), QStringLiteral("&Open"));
    mnuFile->addSeparator();
    // One action is made per list slot and kept for the life of the frame. Slots without a path
    // are hidden by refreshRecentMenu(), not removed.
    for (int i = 0; i < RecentFiles::kSize; ++i) {
        mnuSelect[i] = action(mnuFile, QStringLiteral("mnuSelect(%1)").arg(i), QString());
        mnuSelect[i]->setVisible(false);
        // The index is captured by value, so each action keeps its own slot number. The path is
        // looked up at the click, which lets the list change without new connections.
        connect(mnuSelect[i], &QAction::triggered, this, [this, i] { openRecent(i); });
    }
    mnuFile->addSeparator();
    mnuImport = action(mnuFile, QStringLiteral("mnuImport"), QStringLiteral("&Import"));
    mnuExport =
        action(mnuFile, QStringLiteral("mnuExport"), QStringLiteral("E&xport Questions..."));
    // Starts disabled because no file is open yet; updateMenus() enables it once there is both a
    // current file and a live editor.
    mnuExport->setEnabled(false);
    mnuBackUp = action(mnuFile, QStringLiteral("mnuBackUp"), QStringLiteral("&Back Up Files"));
    mnuPrint = action(mnuFile, QStringLiteral("mnuPrint"), QStringLiteral("&Print"));
    mnuFile->addSeparator();
    mnuExit = action(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("&Exit"));

    mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuPreferences =
        action(mnuOptions, QStringLiteral("mnuPreferences"), QStringLiteral("&Preferences"));
    mnuOptions->addSeparator();
    mnuPassword = action(mnuOptions, QStringLiteral("mnuPassword"),
                         QStringLiteral("Change Instructor Pass&word..."));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = action(mnuHelp, QStringLiteral("mnuContents"), QStringLiteral("&Contents"));

    connect(mnuNew, &QAction::triggered, this, &Mditb::newCommand);
    connect(mnuOpen, &QAction::triggered, this, &Mditb::openCommand);
    connect(mnuImport, &QAction::triggered, this, &Mditb::showImport);
    connect(mnuExport, &QAction::triggered, this, &Mditb::exportCommand);
    connect(mnuBackUp, &QAction::triggered, this, [this] { showBackup(true); });
    connect(mnuPrint, &QAction::triggered, this, &Mditb::printEntry);
    // Exit only asks the window to close, so it passes through closeEvent() and an editor with an
    // unsaved edit can still refuse.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuPreferences, &QAction::triggered, this, &Mditb::showPreferences);
    connect(mnuPassword, &QAction::triggered, this, &Mditb::changePassword);
    connect(mnuContents, &QAction::triggered, this, &Mditb::showHelp);
}

void Mditb::buildToolbar() {
    using toolbarart::Icon;

    pctToolbar = new QWidget(this);
    pctToolbar->setObjectName(QStringLiteral("pctToolbar"));
    pctToolbar->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the grey is not passed on to the labels and groups
    // inside the strip.
    pctToolbar->setStyleSheet(QStringLiteral("QWidget#pctToolbar { background-color: #c0c0c0; }"));
    pctToolbar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pctToolbar->setMouseTracking(true);
    pctToolbar->installEventFilter(this);

    // The order of the entries is a contract with runFileButton(), which picks the command by
    // position counted from 1. Reordering them here means renumbering the cases there; the same
    // holds for pctEdit and runEditButton().
    pctFile = new ToolbarGroup(QStringLiteral("pctFile"),
                               {{Icon::NewFile, QStringLiteral("New File")},
                                {Icon::Open, QStringLiteral("Open")},
                                {Icon::BackUp, QStringLiteral("BackUp")},
                                {Icon::Print, QStringLiteral("Print")}},
                               pctToolbar);
    pctEdit = new ToolbarGroup(QStringLiteral("pctEdit"),
                               {{Icon::Cut, QStringLiteral("Cut")},
                                {Icon::Copy, QStringLiteral("Copy")},
                                {Icon::Paste, QStringLiteral("Paste")}},
                               pctToolbar);
    pctSort = new ToolbarGroup(QStringLiteral("pctSort"), {{Icon::Sort, QStringLiteral("Sort")}},
                               pctToolbar);
    pctSrch = new ToolbarGroup(QStringLiteral("pctSrch"),
                               {{Icon::Search, QStringLiteral("Search")}}, pctToolbar);
    pctExit = new ToolbarGroup(QStringLiteral("pctExit"), {{Icon::Exit, QStringLiteral("Exit")}},
                               pctToolbar);

    lblTip = plainLabel(QStringLiteral("lblTip"), pctToolbar);
    lblTip->setMinimumWidth(140);
    lblTip->setFrameShape(QFrame::Panel);
    lblTip->setFrameShadow(QFrame::Sunken);
    lblTip->setIndent(4);

    auto* caption = plainLabel(QStringLiteral("lblTestSort"), pctToolbar);
    caption->setText(QStringLiteral("Test :  Sort :"));
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width has room for the wider of the two words plus 6 pixels, which forces the
    // wrapped caption onto two lines beside the two labels. With words of 34 and 32 pixels, say,
    // it is 40 wide, too narrow for both on one line.
    const QFontMetrics fm(caption->font());
    caption->setFixedWidth(qMax(fm.horizontalAdvance(QStringLiteral("Test :")),
                                fm.horizontalAdvance(QStringLiteral("Sort :"))) +
                           6);

    lblCurrentTest = plainLabel(QStringLiteral("lblCurrentTest"), pctToolbar);
    lblsort = plainLabel(QStringLiteral("lblsort"), pctToolbar);
    QFont bold = lblCurrentTest->font();
    bold.setBold(true);
    lblCurrentTest->setFont(bold);
    lblsort->setFont(bold);
    QPalette testPal = lblCurrentTest->palette();
    testPal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    lblCurrentTest->setPalette(testPal);
    QPalette sortPal = lblsort->palette();
    sortPal.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    lblsort->setPalette(sortPal);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(lblCurrentTest);
    labels->addWidget(lblsort);

    auto* strip = new QHBoxLayout(pctToolbar);
    strip->setContentsMargins(4, 3, 6, 3);
    strip->setSpacing(0);
    const int gap = 8;
    strip->addWidget(pctFile);
    strip->addSpacing(gap);
    strip->addWidget(pctEdit);
    strip->addSpacing(gap);
    strip->addWidget(pctSort);
    strip->addSpacing(gap / 2);
    strip->addWidget(pctSrch);
    strip->addSpacing(gap);
    strip->addWidget(pctExit);
    strip->addSpacing(gap * 2);
    // The stretch factors here and on the label column share the free width about 1 to 2, so that
    // long test names and sort descriptions get the larger part.
    strip->addWidget(lblTip, 1);
    strip->addSpacing(gap * 2);
    strip->addWidget(caption);
    strip->addSpacing(4);
    strip->addLayout(labels, 2);

    // All five groups write to the same tip label, so a new tip simply replaces the last one.
    for (ToolbarGroup* g : {pctFile, pctEdit, pctSort, pctSrch, pctExit})
        connect(g, &ToolbarGroup::tipChanged, lblTip, &QLabel::setText);
    connect(pctFile, &ToolbarGroup::commandRequested, this, &Mditb::runFileButton);
    connect(pctEdit, &ToolbarGroup::commandRequested, this, &Mditb::runEditButton);
    // The signal carries a button number, which Qt drops for slots that take no argument. The
    // groups with a single button need none.
    connect(pctSort, &ToolbarGroup::commandRequested, this, &Mditb::showSort);
    connect(pctSrch, &ToolbarGroup::commandRequested, this, &Mditb::searchCommand);
    connect(pctExit, &ToolbarGroup::commandRequested, this, &QWidget::close);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbrStrip"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    bar->addWidget(pctToolbar);
    addToolBar(Qt::TopToolBarArea, bar);
}

// Numbers follow the order in which buildToolbar() lists the buttons, from 1: 3 is BackUp. Other
// numbers are ignored.
void Mditb::runFileButton(int button) {
    switch (button) {
    case 1:
        newCommand();
        break;
    case 2:
        openCommand();
        break;
    case 3:
        backupButton();
        break;
    case 4:
        printEntry();
        break;
    default:
        break;
    }
}

void Mditb::runEditButton(int button) {
    switch (button) {
    case 1:
        cutCommand();
        break;
    case 2:
        copyCommand();
        break;
    case 3:
        pasteCommand();
        break;
    default:
        break;
    }
}

bool Mditb::eventFilter(QObject* watched, QEvent* event) {
    // Moving over the window's background (the strip between the groups, or
    // the empty MDI area) empties the tip.
    if (event->type() == QEvent::MouseMove &&
        (watched == pctToolbar || watched == mdiArea->viewport()))
        lblTip->clear();
    // The event is passed on and not consumed, so the strip and the MDI area still handle the
    // mouse as usual.
    return QMainWindow::eventFilter(watched, event);
}

void Mditb::refreshRecentMenu() {
    for (int i = 0; i < RecentFiles::kSize; ++i) {
        const QString& path = m_state.recentFiles.at(i);
        // The caption has its '&' doubled for display, while the action's data keeps the real
        // path. Code that needs the path must not take it from the caption.
        mnuSelect[i]->setText(menuCaption(path));
        mnuSelect[i]->setData(path);
        mnuSelect[i]->setVisible(!path.isEmpty());
    }
}

// The labels do not follow the state by themselves; code that changes the current test or the sort
// description has to call this afterwards.
void Mditb::showStateLabels() {
    lblCurrentTest->setText(m_state.currentTest);
    lblsort->setText(m_state.sortDescription);
}

void Mditb::updateMenus() {
    // This call means the member function. The local variable named editor further down hides it,
    // so the line has to stay above that declaration.
    mnuExport->setEnabled(m_state.hasFile() && editor());
    QList<QAction*> wanted;
    // currentSubWindow() still answers when the application is not the active one, where
    // activeSubWindow() gives null. The menus therefore do not jump when the user switches to
    // another program.
    QMdiSubWindow* active = mdiArea->currentSubWindow();
    auto* editor = active ? qobject_cast<FrmEdit*>(active->widget()) : nullptr;
    auto* printTest = active ? qobject_cast<Prtform*>(active->widget()) : nullptr;
    // A closed editor lives on until its deferred deletion runs. Checking isClosed() keeps its
    // menus out of the bar during that time.
    if (editor && !editor->isClosed()) {
        for (QMenu* m : editor->menus())
            wanted << m->menuAction();
    } else if (printTest) {
        for (QMenu* m : printTest->menus())
            wanted << m->menuAction();
    } else {
        wanted = {mnuFile->menuAction(), mnuOptions->menuAction(), mnuHelp->menuAction()};
    }
    // Activation signals come often; leaving an unchanged bar alone avoids taking it apart and
    // rebuilding it each time.
    if (menuBar()->actions() == wanted)
        return;
    // actions() returns a list by value, so removing entries from the bar does not disturb the
    // loop.
    for (QAction* a : menuBar()->actions())
        menuBar()->removeAction(a);
    menuBar()->addActions(wanted);
}

void Mditb::showFailure(const std::exception& e) {
    // A DbError brings its text as a QString; other exceptions only have the 8-bit what(), which
    // is read in the local encoding.
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        m_ui.error(db->message());
    else
        m_ui.error(QString::fromLocal8Bit(e.what()));
}

// Only asks. Without an open file it returns true at once; on a yes the caller still has to call
// closeEditor().
bool Mditb::askToCloseOpenFile() {
    return !m_state.hasFile() || m_ui.confirm(text(kClosingQuestion));
}

// True means refused, with the message already shown, so callers just return. refuseReserved()
// follows the same convention.
bool Mditb::refuseUnlistable(const QString& path) {
    if (RecentFiles::canHold(path))
        return false;
    m_ui.message(text(kLineBreakInName) + path, UserInteraction::Buttons::Ok,
                 UserInteraction::Icon::Warning);
    return true;
}

bool Mditb::refuseReserved(const QString& path) {
    if (!questionbank::isReservedName(path))
        return false;
    m_ui.message(text(questionbank::kReservedNameMessage), UserInteraction::Buttons::Ok,
                 UserInteraction::Icon::Warning);
    return true;
}

void Mditb::takeFile(const QString& path) {
    if (refuseUnlistable(path))
        return;
    // openFile() is given no path, so the state has to name the file before openEditor() is
    // called.
    m_state.currentFile = path;
    // Only a file the editor really opened goes to the head of the list; one
    // that failed (missing, foreign, unreadable) leaves the list as it was.
    if (!openEditor())
        return;
    // The new order exists in memory only; it reaches the settings file when fileClosed() runs or
    // an entry is removed in offerToForget().
    m_state.recentFiles.promote(path);
    refreshRecentMenu();
}

bool Mditb::offerToForget(int index) {
    const QString path = m_state.recentFiles.at(index);
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone. The link itself is still
    // there, so such an entry counts as present and goes on to the normal open.
    if (info.exists() || info.isSymLink())
        return false;
    // Yes and No both end in true, since the file cannot be opened either way; the answer only
    // decides whether the entry stays in the list.
    if (m_ui.message(path + text(kNoLongerExists), UserInteraction::Buttons::YesNo,
                     UserInteraction::Icon::Question) != UserInteraction::Answer::Yes)
        return true;
    m_state.recentFiles.remove(index);
    refreshRecentMenu();
    // A failed write is reported, but the entry stays removed from the list in memory and the
    // menu.
    try {
        m_state.recentFiles.save(m_state.paths.settingsFile());
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
    return true;
}

// ---- File commands -----------------------------------------------------------

void Mditb::openCommand() {
    if (!askToCloseOpenFile())
        return;
    BusyCursor busy;
    try {
        // The old file is closed before the dialog opens, so cancelling the dialog leaves the
        // program with no file open.
        if (!closeEditor())
            return;
        busy.restore(); // the file dialog gets the normal pointer
        const QString path =
            m_ui.openFile(text(kOpenTitle), m_state.paths.dataDir, {text(kFileFilter)});
        // Cancelling goes through the catch block below, which shows this text just as it shows a
        // real failure.
        if (path.isEmpty())
            throw DbError(text(kOpenCancelled));
        if (refuseReserved(path) || refuseUnlistable(path))
            return;
        takeFile(path); // the editor shows the wait pointer while it opens
    } catch (const std::exception& e) {
        // An exception may leave a current file set without a working editor; closeEditor() clears
        // that state before the message appears.
        closeEditor();
        busy.restore();
        showFailure(e);
    }
}

void Mditb::newCommand() {
    if (!askToCloseOpenFile())
        return;
    try {
        // The print-test window works on the open file, so it goes before the editor does.
        closePrintTest();
        if (!closeEditor())
            return;
        const QString chosen =
            m_ui.saveFile(text(kNewTitle), m_state.paths.dataDir, {text(kFileFilter)});
        // Unlike Open, a cancelled New ends without a message; the previous file is already closed
        // by then.
        if (chosen.isEmpty())
            return;
        const QString path = withBankExtension(chosen);
        if (refuseReserved(path))
            return;
        // A New never replaces a file, and says so before anything is tried.
        auto exists = [&path] {
            // A link with a missing target also counts as taken, although exists() alone would
            // call the name free.
            const QFileInfo info(path);
            return info.exists() || info.isSymLink();
        };
        if (exists()) {
            m_ui.message(text(kNewFileExists).arg(path), UserInteraction::Buttons::Ok,
                         UserInteraction::Icon::Warning);
            return;
        }
        {
            BusyCursor busy;
            m_state.currentFile = path;
            try {
                questionbank::createFromShell(m_state.paths.templateShell(), path);
            } catch (...) {
                // Nothing was made: no file is current.
                m_state.currentFile.clear();
                // The second check tells two failures apart. If the path is still free, the
                // original exception goes to the outer handler; if a file has appeared there since
                // the first check, the user is told that the name is taken.
                if (!exists())
                    throw;
                busy.restore();
                // Made by someone else meanwhile.
                m_ui.message(text(kNewFileExists).arg(path), UserInteraction::Buttons::Ok,
                             UserInteraction::Icon::Warning);
                return;
            }
        }
        takeFile(path);
    } catch (const std::exception& e) {
        showFailure(e);
    }
}

void Mditb::openRecent(int index) {
    if (index < 0 || index >= RecentFiles::kSize)
        return;
    // A copy, because takeFile() moves entries in the list while this path is still in use.
    const QString path = m_state.recentFiles.at(index);
    if (path.isEmpty())
        return;
    // A file that is gone is not worth closing the open one for.
    if (offerToForget(index))
        return;
    openPath(path);
}

void Mditb::openPath(const QString& path) {
    // Both refusals come before the closing question, so a path that can't be opened does not cost
    // the user the open file.
    if (refuseReserved(path) || refuseUnlistable(path))
        return;
    if (!askToCloseOpenFile())
        return;
    try {
        {
            // The inner block ends the wait pointer before takeFile(), since the editor handles
            // the pointer itself while opening.
            BusyCursor busy;
            if (!closeEditor())
                return;
        }
        takeFile(path);
    } catch (const std::exception& e) {
        showFailure(e);
    }
}

void Mditb::printEntry() {
    if (!m_state.hasFile()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    // A question being edited is saved and the editor's set read again first.
    if (!savePendingEdit())
        return;
    showPrintTest();
}

bool Mditb::savePendingEdit() {
    FrmEdit* ed = editor();
    // No editor, no question set or nothing changed all count as success, so callers can go on
    // without checking for these cases.
    if (!ed || !ed->hasQuestionSet() || !ed->questionSet().isDirty())
        return true;
    if (!ed->saveRecord())
        return false;
    try {
        ed->questionSet().refresh();
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return false;
    }
    // The set has just been read again, so the editor is told to display the record from the fresh
    // data.
    ed->showRecord();
    return true;
}

void Mditb::backupButton() {
    // The window mode is tested, not the current file, because it is the last part of the state
    // that fileClosed() empties.
    if (!m_state.windowMode.isEmpty()) {
        m_ui.inform(text(kBackupRefused));
        return;
    }
    showBackup(false);
}

void Mditb::fileClosed() {
    // The editor is gone (or never opened); so are the windows that worked on its file.
    m_editor = nullptr;
    m_editorWindow = nullptr;
    // The sort and print-test windows close before the mode is cleared further down. Closing the
    // print test sets the mode back to "edit", so clearing it earlier would leave "edit" behind
    // with no file open.
    if (m_sort)
        m_sort->close();
    closePrintTest();
    m_state.currentFile.clear();
    m_state.currentTest.clear();
    m_state.sortDescription.clear();
    lblCurrentTest->clear();
    lblsort->clear();
    // The failure text is held back until the state, labels and menus are all reset. The message
    // then appears over a frame that already agrees with itself.
    QString failure;
    try {
        m_state.recentFiles.save(m_state.paths.settingsFile());
    } catch (const DbError& e) {
        failure = e.message();
    }
    m_state.windowMode.clear();
    updateMenus();
    if (!failure.isEmpty())
        m_ui.error(failure);
}

// ---- Windows that open from here -----------------------------------------------

bool Mditb::openEditor() {
    if (m_editorWindow && !m_editorWindow->close())
        return false;
    // Callers must have set the current file; the editor and its MDI window are recorded before
    // openFile() runs, so that a close during opening finds them.
    auto* ed = new FrmEdit(m_state, m_ui, *this);
    QMdiSubWindow* sub = mdiArea->addSubWindow(ed);
    sub->setObjectName(QStringLiteral("frmEditWindow"));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = ed;
    m_editorWindow = sub;
    // The editor's File menu takes the frame's place while it is active.
    ed->mnuFile->insertAction(ed->mnuCloseFile, mnuExport);
    ed->mnuFile->insertSeparator(ed->mnuCloseFile);
    // The editor shows itself, maximised, once its file is open; when it cannot
    // open the file it has said why, and closing it closes the file.
    if (!ed->openFile()) {
        // Closing deletes the window later, from the event loop; the caller learns of the failure
        // from the return value.
        sub->close();
        return false;
    }
    mdiArea->setActiveSubWindow(sub);
    updateMenus();
    return true;
}

bool Mditb::closeEditor() {
    if (m_editorWindow) {
        if (!m_editorWindow->close())
            return false;
    }
    // An editor that closes has normally run fileClosed() already, and this test is then false. It
    // catches a current file or mode left without an editor window.
    if (m_state.hasFile() || !m_state.windowMode.isEmpty())
        fileClosed();
    return true;
}

FrmEdit* Mditb::editor() const {
    // A QPointer turns null only on deletion, which follows closing by a moment. The isClosed()
    // test hides the editor during that gap.
    return m_editor && !m_editor->isClosed() ? m_editor.data() : nullptr;
}

void Mditb::applyOrder() {
    // The two parts are joined with nothing between them, so the sort clause has to bring its own
    // leading space, or the base query a trailing one.
    m_state.recordSource = m_state.baseQuery + m_state.sortClause;
    // The query is stored even without an editor. With one, an exception from its applyOrder()
    // leaves the labels on the old description.
    if (FrmEdit* ed = editor())
        ed->applyOrder();
    showStateLabels();
    if (m_printTest && m_state.windowMode == QLatin1String("print"))
        m_printTest->lblsort->setText(m_state.sortDescription);
}

void Mditb::showPrintTest() {
    if (m_printTestWindow) {
        mdiArea->setActiveSubWindow(m_printTestWindow);
        return;
    }
    auto* form = new Prtform(m_state, m_ui, *this);
    // The form is opened before it is put into the MDI area. If that fails, no window owns it yet
    // and the members are still unset, so it is deleted directly.
    if (!form->openWindow()) {
        delete form;
        return;
    }
    // No close box of its own: "&Close" and Escape close it.
    QMdiSubWindow* sub =
        mdiArea->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setObjectName(QStringLiteral("PrtformWindow"));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_printTest = form;
    m_printTestWindow = sub;
    sub->show();
    mdiArea->setActiveSubWindow(sub);
    updateMenus();
}

Prtform* Mditb::printTest() const {
    return m_printTest.data();
}

void Mditb::closePrintTest() {
    // Closing it gives the window mode back to "edit".
    if (m_printTestWindow)
        m_printTestWindow->close();
}

void Mditb::showImport() {
    openImportWindow(m_state, m_ui, this);
}

void Mditb::exportCommand() {
    FrmEdit* ed = editor();
    if (!m_state.hasFile() || !ed || !ed->hasQuestionSet()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    // One export window at a time: a second request brings the open one forward, before any
    // pending edit is saved.
    if (m_export) {
        m_export->raise();
        m_export->activateWindow();
        return;
    }
    // The file is written as it is saved.
    if (!savePendingEdit())
        return;
    QStringList tests;
    try {
        // The names are read after the save above, through the database the editor already has
        // open.
        tests = exams::testNames(ed->questionSet().database());
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    auto* window = new FrmExport(m_ui, m_state.currentFile, tests, m_state.baseTestName, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_export = window;
    window->open();
}

FrmExport* Mditb::exportWindow() const {
    return m_export.data();
}

void Mditb::showBackup(bool modal) {
    // Modal from the menu, modeless from the toolbar.
    openBackupWindow(m_state, m_ui, this, modal);
}

void Mditb::showPreferences() {
    // open() shows the dialog window-modally and returns at once, so the dialog cannot be a local
    // variable; it deletes itself when closed.
    auto* prefs = new Frmopts(m_state, m_ui, this);
    prefs->setAttribute(Qt::WA_DeleteOnClose);
    prefs->open();
}

void Mditb::showSort() {
    if (m_sort) {
        m_sort->raise();
        m_sort->activateWindow();
        return;
    }
    // Not modal; without a file it says so and closes itself.
    auto* sort = new SortForm(
        m_state, m_ui, [this] { applyOrder(); }, this);
    sort->setAttribute(Qt::WA_DeleteOnClose);
    // Recorded before show(), so that a form which closes itself straight away is still covered:
    // the QPointer goes null when it is deleted.
    m_sort = sort;
    sort->show();
}

void Mditb::searchCommand() {
    FrmEdit* ed = editor();
    // The question being edited is saved first, with the editor's handling of failures.
    if (ed && ed->hasQuestionSet() && ed->questionSet().isDirty() && !ed->saveRecord())
        return;
    // Without an editor or a question set the search gets a null pointer, so it is the search that
    // deals with the case of no open file.
    QuestionSet* set = ed && ed->hasQuestionSet() ? &ed->questionSet() : nullptr;
    // The tobrin:: prefix is needed because the member function of the same name hides the free
    // one; without it the call would not compile. The callback holds a QPointer, so a result that
    // arrives after the editor is gone does nothing.
    tobrin::searchCommand(m_state, set, m_ui, [ed = QPointer<FrmEdit>(ed)] {
        if (ed)
            ed->showRecord();
    });
}

void Mditb::cutCommand() {
    clipboardCommand(Clip::Cut);
}

void Mditb::copyCommand() {
    clipboardCommand(Clip::Copy);
}

void Mditb::pasteCommand() {
    clipboardCommand(Clip::Paste);
}

QWidget* Mditb::focusedControl() const {
    QMdiSubWindow* active = mdiArea->currentSubWindow();
    if (!active)
        return nullptr;
    // A toolbar click or menu can take the focus out of the inner window. The window's own
    // focusWidget() then still names the box last used there, so Cut and Paste reach it.
    QWidget* focus = QApplication::focusWidget();
    if (focus && active->isAncestorOf(focus))
        return focus;
    return active->focusWidget();
}

void Mditb::clipboardCommand(Clip op) {
    if (!m_state.hasFile()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    QWidget* focus = focusedControl();
    // At most one of the three is set. A null focus gives three nulls and ends in the message
    // below.
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* plain = qobject_cast<QPlainTextEdit*>(focus);
    auto* rich = qobject_cast<QTextEdit*>(focus);
    if (!line && !plain && !rich) {
        m_ui.error(text(kNoTextBox));
        return;
    }

    QString selected;
    bool readOnly = false;
    QTextCursor cursor;
    if (line) {
        // A hidden entry (a password) is never copied out.
        if (line->echoMode() == QLineEdit::Normal)
            selected = line->selectedText();
        readOnly = line->isReadOnly();
    } else {
        // textCursor() returns a copy. Editing through it changes the document, but the box's own
        // cursor moves only when the copy is set back, as replaceSelection does.
        cursor = plain ? plain->textCursor() : rich->textCursor();
        selected = cursor.selectedText();
        // QTextCursor marks breaks between paragraphs with U+2029, not a newline. Without the
        // change other programs would receive that character as it is.
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        readOnly = plain ? plain->isReadOnly() : rich->isReadOnly();
    }

    // Replaces the selection with `with`, as typing would (one undo step; the
    // box's length limit applies).
    auto replaceSelection = [&](const QString& with) {
        if (readOnly)
            return;
        if (line) {
            // insert() removes the selected text first and respects the line edit's maximum
            // length.
            line->insert(with);
            return;
        }
        cursor.insertText(with);
        if (plain)
            plain->setTextCursor(cursor);
        else
            rich->setTextCursor(cursor);
    };

    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (op) {
    case Clip::Cut:
        // With nothing selected the clipboard ends up without text. A read-only box still gives
        // its selection to the clipboard but keeps its text, as replaceSelection returns early.
        clipboard->setText(selected);
        // Inserting an empty string over the selection deletes it. For a hidden entry the
        // selection was left empty above, so nothing is removed there either.
        if (!selected.isEmpty())
            replaceSelection(QString());
        break;
    case Clip::Copy:
        clipboard->clear();
        if (!selected.isEmpty())
            clipboard->setText(selected);
        break;
    case Clip::Paste:
        // A multi-line box takes the text through its own paste, which keeps
        // to its length limit.
        if (plain && !readOnly && !clipboard->text().isEmpty())
            plain->paste();
        else
            replaceSelection(clipboard->text());
        break;
    }
}

void Mditb::showHelp() {
    // The help window is made on first use and then kept; later calls send it back to its contents
    // page before bringing it forward.
    if (!m_help)
        m_help = new HelpWindow(HelpWindow::Half::Authoring, this);
    else
        m_help->showContents();
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void Mditb::changePassword() {
    PasswordGate(m_ui, m_state.paths, PasswordGate::kAuthoring).change();
}

// ---- Closing -------------------------------------------------------------------

void Mditb::closeEvent(QCloseEvent* event) {
    // Every other window of the authoring program closes first; the editor
    // writes the recent-files list as it goes. An editor that keeps an unsaved
    // edit keeps the main window open too.
    closePrintTest();
    // Nothing but the print-test window has been closed at this point, so after a refusal the user
    // can carry on in the editor.
    if (!closeEditor()) {
        event->ignore();
        return;
    }
    // By now the editor has closed; this takes care of inner windows the frame keeps no pointer
    // to.
    mdiArea->closeAllSubWindows();
    if (m_help)
        m_help->close();
    // The signal is sent only on this path, after the event is accepted, so a refused close does
    // not bring the start window back.
    event->accept();
    emit closed();
}

} // namespace tobrin
