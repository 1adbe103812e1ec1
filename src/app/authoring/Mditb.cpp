#include "authoring/Mditb.h"

#include "authoring/PasswordGate.h"
#include "common/BusyCursor.h"
#include "common/HelpWindow.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace tobrin {

namespace {

QString text(const char* s) {
    return QString::fromLatin1(s);
}

QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A menu caption shows '&' as a mnemonic marker; a path shows it as itself.
QString menuCaption(const QString& path) {
    QString caption = path;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

Mditb::Mditb(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("mditb"));
    setWindowTitle(QStringLiteral("Tobrin"));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->viewport()->setMouseTracking(true);
    mdiArea->viewport()->installEventFilter(this);
    setCentralWidget(mdiArea);

    buildMenus();
    buildToolbar();

    // On loading: toolbar drawn (by the groups themselves), tip emptied,
    // recent-files list read.
    lblTip->clear();
    m_state.recentFiles = RecentFiles::load(m_state.paths.settingsFile());
    refreshRecentMenu();

    resize(1000, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
}

Mditb::~Mditb() = default;

void Mditb::buildMenus() {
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
    for (int i = 0; i < RecentFiles::kSize; ++i) {
        mnuSelect[i] = action(mnuFile, QStringLiteral("mnuSelect(%1)").arg(i), QString());
        mnuSelect[i]->setVisible(false);
        connect(mnuSelect[i], &QAction::triggered, this, [this, i] { openRecent(i); });
    }
    mnuFile->addSeparator();
    mnuImport = action(mnuFile, QStringLiteral("mnuImport"), QStringLiteral("&Import"));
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
                         QStringLiteral("Change Instructor &Password..."));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = action(mnuHelp, QStringLiteral("mnuContents"), QStringLiteral("&Contents"));

    connect(mnuNew, &QAction::triggered, this, &Mditb::newCommand);
    connect(mnuOpen, &QAction::triggered, this, &Mditb::openCommand);
    connect(mnuImport, &QAction::triggered, this, &Mditb::showImport);
    connect(mnuBackUp, &QAction::triggered, this, [this] { showBackup(true); });
    connect(mnuPrint, &QAction::triggered, this, &Mditb::printEntry);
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
    pctToolbar->setStyleSheet(QStringLiteral("QWidget#pctToolbar { background-color: #c0c0c0; }"));
    pctToolbar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pctToolbar->setMouseTracking(true);
    pctToolbar->installEventFilter(this);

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
    strip->addWidget(lblTip, 1);
    strip->addSpacing(gap * 2);
    strip->addWidget(caption);
    strip->addSpacing(4);
    strip->addLayout(labels, 2);

    for (ToolbarGroup* g : {pctFile, pctEdit, pctSort, pctSrch, pctExit})
        connect(g, &ToolbarGroup::tipChanged, lblTip, &QLabel::setText);
    connect(pctFile, &ToolbarGroup::commandRequested, this, &Mditb::runFileButton);
    connect(pctEdit, &ToolbarGroup::commandRequested, this, &Mditb::runEditButton);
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
    return QMainWindow::eventFilter(watched, event);
}

void Mditb::refreshRecentMenu() {
    for (int i = 0; i < RecentFiles::kSize; ++i) {
        const QString& path = m_state.recentFiles.at(i);
        mnuSelect[i]->setText(menuCaption(path));
        mnuSelect[i]->setData(path);
        mnuSelect[i]->setVisible(!path.isEmpty());
    }
}

void Mditb::showFailure(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        m_ui.error(db->message());
    else
        m_ui.error(QString::fromLocal8Bit(e.what()));
}

void Mditb::notAvailable(const QString& what) {
    m_ui.inform(what + QStringLiteral(" is not available yet."));
}

bool Mditb::askToCloseOpenFile() {
    return !m_state.hasFile() || m_ui.confirm(text(kClosingQuestion));
}

void Mditb::takeFile(const QString& path) {
    m_state.currentFile = path;
    m_state.recentFiles.promote(path);
    refreshRecentMenu();
    openEditor();
}

// ---- File commands -----------------------------------------------------------

void Mditb::openCommand() {
    if (!askToCloseOpenFile())
        return;
    BusyCursor busy;
    try {
        closeEditor();
        busy.restore(); // the file dialog gets the normal pointer
        const QString path =
            m_ui.openFile(text(kOpenTitle), m_state.paths.dataDir, {text(kFileFilter)});
        if (path.isEmpty())
            throw DbError(text(kOpenCancelled));
        if (questionbank::isReservedName(path)) {
            m_ui.message(text(questionbank::kReservedNameMessage), UserInteraction::Buttons::Ok,
                         UserInteraction::Icon::Warning);
            return;
        }
        takeFile(path); // the editor shows the wait pointer while it opens
    } catch (const std::exception& e) {
        closeEditor();
        busy.restore();
        showFailure(e);
    }
}

void Mditb::newCommand() {
    if (!askToCloseOpenFile())
        return;
    try {
        closeEditor();
        closePrintTest();
        QString path = m_ui.saveFile(text(kNewTitle), m_state.paths.dataDir, {text(kFileFilter)});
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".tbd");
        if (questionbank::isReservedName(path)) {
            m_ui.message(text(questionbank::kReservedNameMessage), UserInteraction::Buttons::Ok,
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
                throw;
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
    const QString path = m_state.recentFiles.at(index);
    if (path.isEmpty())
        return;
    if (!askToCloseOpenFile())
        return;
    try {
        {
            BusyCursor busy;
            closeEditor();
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
    // Once the question editor exists, a record it is editing or adding is
    // saved and its record set refreshed here, before the print-test window.
    showPrintTest();
}

void Mditb::backupButton() {
    if (!m_state.windowMode.isEmpty()) {
        m_ui.inform(text(kBackupRefused));
        return;
    }
    showBackup(false);
}

void Mditb::fileClosed() {
    m_state.currentFile.clear();
    lblCurrentTest->clear();
    lblsort->clear();
    QString failure;
    try {
        m_state.recentFiles.save(m_state.paths.settingsFile());
    } catch (const DbError& e) {
        failure = e.message();
    }
    m_state.windowMode.clear();
    if (!failure.isEmpty())
        m_ui.error(failure);
}

// ---- Windows that open from here -----------------------------------------------

void Mditb::openEditor() {
    // Until the question editor exists, the file is only checked: a file that
    // is not a question bank is refused as the editor would refuse it.
    BusyCursor busy;
    try {
        Database db = questionbank::open(m_state.currentFile);
        db.close();
    } catch (const DbError& e) {
        busy.restore();
        m_ui.error(text(kNotTobrinFile) + e.message());
        fileClosed();
        return;
    }
    m_state.windowMode = QStringLiteral("edit");
    busy.restore();
    notAvailable(QStringLiteral("The question editor"));
}

void Mditb::closeEditor() {
    if (m_state.hasFile() || !m_state.windowMode.isEmpty())
        fileClosed();
}

void Mditb::showPrintTest() {
    notAvailable(QStringLiteral("The print-test window"));
}

void Mditb::closePrintTest() {
    // The print-test window cannot be open yet; once it exists it is closed
    // here (it gives the window mode back to "edit").
}

void Mditb::showImport() {
    notAvailable(QStringLiteral("The import window"));
}

void Mditb::showBackup(bool modal) {
    Q_UNUSED(modal); // the back-up window opens modal from the menu, modeless from the toolbar
    notAvailable(QStringLiteral("The back-up window"));
}

void Mditb::showPreferences() {
    notAvailable(QStringLiteral("The preferences window"));
}

void Mditb::showSort() {
    notAvailable(QStringLiteral("The sort window"));
}

void Mditb::searchCommand() {
    if (!m_state.hasFile()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    notAvailable(QStringLiteral("The question search"));
}

void Mditb::cutCommand() {
    if (!m_state.hasFile()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    notAvailable(QStringLiteral("Cut"));
}

void Mditb::copyCommand() {
    if (!m_state.hasFile()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    notAvailable(QStringLiteral("Copy"));
}

void Mditb::pasteCommand() {
    if (!m_state.hasFile()) {
        m_ui.inform(text(kPleaseOpenFile));
        return;
    }
    notAvailable(QStringLiteral("Paste"));
}

void Mditb::showHelp() {
    if (!m_help)
        m_help = new HelpWindow(HelpWindow::Half::Authoring, this);
    else
        m_help->showContents();
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void Mditb::changePassword() {
    PasswordGate(m_ui, m_state.paths.passwordFile()).change();
}

// ---- Closing -------------------------------------------------------------------

void Mditb::closeEvent(QCloseEvent* event) {
    // Every other window of the authoring program closes first; the editor
    // writes the recent-files list as it goes.
    closePrintTest();
    closeEditor();
    mdiArea->closeAllSubWindows();
    if (m_help)
        m_help->close();
    event->accept();
    emit closed();
}

} // namespace tobrin
