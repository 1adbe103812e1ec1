/*
 * Lays out a black welcome window in which a button and the picture above it run the same slot,
 * and opens the further windows on request. The selection and help windows are held in QPointers,
 * which turn null when their window is destroyed, so each opener first looks for a living window
 * and brings it forward before building another. The selection window's help requests come back to
 * the same slot as the Help button and the help key. Closing this window closes both of them
 * first, then emits `closed`.
 */
#include "testing/FrmTBIA.h"

#include "common/Accessibility.h"
#include "common/WindowOpeners.h"

#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/EscapeKey.h"
#include "common/HelpWindow.h"
#include "common/ProgramIcon.h"

#include "authoring/PasswordGate.h"
#include "authoring/StartPicture.h"
#include "testing/Seltest.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tobrin {

namespace {

// A picture that does what the button under it does. It is named as that
// button's picture, so that a screen reader does not meet the button's name
// twice.
QToolButton* smallPicture(StartPicture::Scene scene, const QString& name, const QString& acts,
                          QWidget* parent) {
    auto* pic = new QToolButton(parent);
    pic->setObjectName(name);
    pic->setAutoRaise(true);
    // The icon is rendered at the same 96 by 84 as the icon size, so the button need not scale it.
    pic->setIconSize({96, 84});
    pic->setIcon(QIcon(StartPicture::render(scene, {96, 84})));
    pic->setAccessibleName(QStringLiteral("Picture for ") + acts);
    pic->setToolTip(acts);
    return pic;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(150);
    return b;
}

} // namespace

FrmTBIA::FrmTBIA(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmTBIA"));
    reportAsWindow(this);
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    // A QWidget that is not a top-level window paints its palette's Window colour only with this
    // set; the white WindowText keeps label text legible on the black.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    cmdTest = button(tr("&Take Tests"), QStringLiteral("cmdTest"), this);
    cmdInstructor = button(tr("&Instructor Utilities"), QStringLiteral("cmdInstructor"), this);
    cmdHelp = button(tr("&Help"), QStringLiteral("cmdHelp"), this);
    cmdQuit = button(tr("&Quit"), QStringLiteral("cmdQuit"), this);

    picTest = smallPicture(StartPicture::Scene::Testing, QStringLiteral("picTest"),
                           tr("Take Tests"), this);
    picInstructor = smallPicture(StartPicture::Scene::Authoring, QStringLiteral("picInstructor"),
                                 tr("Instructor Utilities"), this);

    picLarge = new QLabel(this);
    picLarge->setObjectName(QStringLiteral("picLarge"));
    picLarge->setPixmap(StartPicture::render(StartPicture::Scene::Testing, {340, 300}));
    picLarge->setAccessibleName(StartPicture::title(StartPicture::Scene::Testing));
    picLarge->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->addWidget(picInstructor, 0, 0, Qt::AlignHCenter);
    grid->addWidget(picTest, 0, 1, Qt::AlignHCenter);
    grid->addWidget(cmdInstructor, 1, 0);
    grid->addWidget(cmdTest, 1, 1);

    auto* lower = new QHBoxLayout;
    lower->addStretch();
    lower->addWidget(cmdHelp);
    lower->addWidget(cmdQuit);

    auto* right = new QVBoxLayout;
    // Equal stretches above and below the grid keep it centred in the height, with Help and Quit
    // pushed to the bottom.
    right->addStretch();
    right->addLayout(grid);
    right->addStretch();
    right->addLayout(lower);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(24);
    layout->addWidget(picLarge);
    layout->addLayout(right);

    connect(cmdTest, &QPushButton::clicked, this, &FrmTBIA::takeTests);
    connect(picTest, &QToolButton::clicked, this, &FrmTBIA::takeTests);
    connect(cmdInstructor, &QPushButton::clicked, this, &FrmTBIA::instructorUtilities);
    connect(picInstructor, &QToolButton::clicked, this, &FrmTBIA::instructorUtilities);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmTBIA::showHelp);
    // Quit goes through close(), so closeEvent runs just as it does for the title bar's close box.
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &FrmTBIA::showHelp);
    closeOnEscape(this, cmdQuit);
}

void FrmTBIA::takeTests() {
    if (m_seltest) {
        m_seltest->show();
        m_seltest->raise();
        m_seltest->activateWindow();
        return;
    }
    // Stays in force until the function returns, so it covers building the selection window as
    // well as showing it.
    BusyCursor busy;
    auto* sel = new Seltest(m_state, m_ui, this);
    // Deletion on close is what empties m_seltest, so that the next call builds a fresh window
    // instead of raising the old one.
    sel->setAttribute(Qt::WA_DeleteOnClose);
    // An unset function is not copied, which would wipe out the start that Seltest has of its own.
    if (beginTaking)
        sel->beginTaking = beginTaking;
    connect(sel, &Seltest::helpRequested, this, &FrmTBIA::showHelp);
    m_seltest = sel;
    sel->show();
    // The student goes on with the keyboard in the new window.
    sel->raise();
    sel->activateWindow();
}

void FrmTBIA::instructorUtilities() {
    // A new gate is asked on every call, and a false result leaves without opening anything.
    if (!PasswordGate(m_ui, m_state.paths, PasswordGate::kUtilities).enter())
        return;
    openInstructorUtilities(m_state, m_ui, this);
}

void FrmTBIA::showHelp() {
    // A help window still alive is sent back to its contents, whatever page it was left on.
    if (!m_help)
        m_help = new HelpWindow(HelpWindow::Half::Testing, this);
    else
        m_help->showContents();
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void FrmTBIA::closeEvent(QCloseEvent* event) {
    if (m_seltest)
        m_seltest->close();
    if (m_help)
        m_help->close();
    // Accepted whatever the two close calls above return. The signal goes out from inside the
    // event, before Qt hides this window, so directly connected slots run while it is still
    // visible.
    event->accept();
    emit closed();
}

} // namespace tobrin
