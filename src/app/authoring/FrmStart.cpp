/*
 * Switches between the start window and the two parts of the program, showing one and hiding the
 * other. Each part is a separate top-level window that deletes itself on closing; its closed()
 * signal leads to comeBack(). The QPointer members turn null on that deletion, and so tell whether
 * a part is running. Entering the authoring part goes through the password gate unless its window
 * already exists, while the testing part asks for none here.
 */
#include "authoring/FrmStart.h"

#include "common/Accessibility.h"
#include "common/Centring.h"

#include "authoring/Mditb.h"
#include "authoring/PasswordGate.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tobrin {

FrmStart::FrmStart(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent), m_state(state), m_ui(ui) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmStart"));
    reportAsWindow(this);
    setWindowTitle(QStringLiteral("Tobrin"));

    pctAuthoring =
        new StartPicture(StartPicture::Scene::Authoring, QStringLiteral("pctAuthoring"), this);
    pctAuthoring->setToolTip(tr("Write questions, build tests and print them"));
    pctTesting = new StartPicture(StartPicture::Scene::Testing, QStringLiteral("pctTesting"), this);
    pctTesting->setToolTip(tr("Take a practice test or an exam on screen"));

    cmdQuit = new QPushButton(QStringLiteral("Quit"), this);
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    cmdQuit->setMinimumWidth(110);

    auto* heading = new QLabel(tr("Choose what you want to do:"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont f = heading->font();
    // A 10-point font becomes 13 points, so the heading keeps its proportion to the user's font.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);

    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(24);
    pictures->addWidget(pctAuthoring);
    pictures->addWidget(pctTesting);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdQuit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(pictures, 1);
    layout->addLayout(buttons);

    connect(pctAuthoring, &StartPicture::clicked, this, &FrmStart::enterAuthoring);
    connect(pctTesting, &StartPicture::clicked, this, &FrmStart::enterTesting);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);

    resize(760, 440);
}

// Hiding the window does not come through here, so closed() is not emitted when another part takes
// over.
void FrmStart::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

void FrmStart::enterAuthoring() {
    if (m_main) {
        m_main->raise();
        m_main->activateWindow();
        return;
    }
    // Asked while this window is still visible; a refusal returns with nothing changed.
    if (!PasswordGate(m_ui, m_state.paths, PasswordGate::kAuthoring).enter())
        return;

    hide();
    m_ui.inform(QString::fromLatin1(kNextScreenMessage));
    showMainWindow();
}

// Also hides the window itself, because openBank() gets here without having done so.
Mditb* FrmStart::showMainWindow() {
    hide();
    auto* main = new Mditb(m_state, m_ui);
    // Without a parent, the main window is owned by nobody else, so this attribute is what frees
    // it.
    main->setAttribute(Qt::WA_DeleteOnClose);
    connect(main, &Mditb::closed, this, &FrmStart::comeBack);
    m_main = main;
    main->showMaximized();
    return main;
}

// Checks the path, then the password, and only then opens. Each refusal calls comeBack(), since at
// program start no window may be visible yet.
void FrmStart::openBank(const QString& path) {
    const QFileInfo info(path);
    QString refusal;
    // Existence is tested first because isFile() is also false for a missing path, which would
    // give the wrong message.
    if (!info.exists())
        refusal = QString::fromLatin1(kBankMissing) + path;
    else if (!info.isFile())
        refusal = QString::fromLatin1(kBankNotAFile) + path;
    if (!refusal.isEmpty()) {
        m_ui.error(refusal);
        comeBack();
        return;
    }
    if (m_main) {
        m_main->raise();
        m_main->activateWindow();
    } else if (!PasswordGate(m_ui, m_state.paths, PasswordGate::kAuthoring).enter()) {
        comeBack();
        return;
    }
    // data() gives both branches the same pointer type, which the conditional operator needs.
    Mditb* main = m_main ? m_main.data() : showMainWindow();
    // The absolute path keeps its meaning even if the current directory changes later.
    main->openPath(info.absoluteFilePath());
}

void FrmStart::enterTesting() {
    if (m_testing) {
        m_testing->raise();
        m_testing->activateWindow();
        return;
    }
    hide();
    auto* welcome = new FrmTBIA(m_state, m_ui);
    welcome->setAttribute(Qt::WA_DeleteOnClose);
    connect(welcome, &FrmTBIA::closed, this, &FrmStart::comeBack);
    m_testing = welcome;
    welcome->show();
}

void FrmStart::comeBack() {
    show();
    raise();
    activateWindow();
}

} // namespace tobrin
