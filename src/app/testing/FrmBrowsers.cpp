/*
 * Lets the user set up a test, serve it to browsers and watch the students' progress. The window
 * has two faces: the setup group, and the session group that replaces it once start() has
 * succeeded. start() checks the boxes, builds a session, then a server on top of it, and stores
 * both only when the server is listening. From then on session events arrive in showEvent, which
 * fills the table and m_finished; closeEvent reads m_finished to decide whether to ask first. The
 * server is built on the session, so it is always released before it.
 */
#include "testing/FrmBrowsers.h"

#include "BrowserServer.h"
#include "browser/BrowserSession.h"
#include "browser/QrCode.h"
#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "data/DbError.h"
#include "testing/Seltest.h"
#include "testing/TestChoice.h"
#include "testing/TestListing.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tobrin {

using controls::buddyLabel;
using controls::button;
using controls::label;
using controls::spoken;

namespace {

// These numbers must follow the order of the labels given to setHeaderLabels.
constexpr int kStudentColumn = 0;
constexpr int kProgressColumn = 1;
constexpr int kScoreColumn = 2;

// A one-line box that only shows a value: it can be read, takes no typing and
// no Tab stop.
QLineEdit* shownValue(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

FrmBrowsers::FrmBrowsers(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmBrowsers"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    // What to give, and where.
    m_setup = new QGroupBox(tr("Test and network"), this);
    m_setup->setObjectName(QStringLiteral("fraSetup"));
    txtFile = shownValue(QStringLiteral("txtFile"), m_setup);
    txtFile->setAccessibleName(tr("Question file"));
    cmdOpen = button(QStringLiteral("cmdOpen"), tr("&Open File..."), m_setup);
    lstTests = new QListWidget(m_setup);
    lstTests->setObjectName(QStringLiteral("lstTests"));
    optTestType[0] = new QRadioButton(tr("&Practice Test"), m_setup);
    optTestType[0]->setObjectName(QStringLiteral("optTestType(0)"));
    optTestType[1] = new QRadioButton(tr("Actual &Exam"), m_setup);
    optTestType[1]->setObjectName(QStringLiteral("optTestType(1)"));
    optTestType[0]->setChecked(true);
    txtAddress = new QLineEdit(m_setup);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    const QHostAddress lan = web::lanAddress();
    txtAddress->setText(lan.isNull() ? QStringLiteral("127.0.0.1") : lan.toString());
    txtPort = new QLineEdit(m_setup);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // An empty box is allowed, and the validator lets a lone 0 stand as unfinished input, so
    // start() checks the range again.
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    txtPort->setPlaceholderText(tr("any free port"));
    txtPort->setMaxLength(5);
    txtCert = shownValue(QStringLiteral("txtCert"), m_setup);
    txtCert->setAccessibleName(tr("Certificate"));
    txtCert->setPlaceholderText(tr("none: plain HTTP"));
    cmdCert = button(QStringLiteral("cmdCert"), tr("Cert&ificate..."), m_setup);
    txtKey = shownValue(QStringLiteral("txtKey"), m_setup);
    txtKey->setAccessibleName(tr("Certificate key"));
    txtKey->setPlaceholderText(tr("none"));
    cmdKey = button(QStringLiteral("cmdKey"), tr("Certificate &Key..."), m_setup);
    cmdStart = button(QStringLiteral("cmdStart"), tr("&Start"), m_setup);

    auto* setupGrid = new QGridLayout(m_setup);
    setupGrid->addWidget(label(tr("Question file:"), m_setup), 0, 0);
    setupGrid->addWidget(txtFile, 0, 1);
    setupGrid->addWidget(cmdOpen, 0, 2);
    setupGrid->addWidget(buddyLabel(tr("&Test:"), lstTests, m_setup), 1, 0, Qt::AlignTop);
    setupGrid->addWidget(lstTests, 1, 1, 1, 2);
    auto* types = new QHBoxLayout;
    types->addWidget(optTestType[0]);
    types->addWidget(optTestType[1]);
    types->addStretch();
    setupGrid->addLayout(types, 2, 1, 1, 2);
    setupGrid->addWidget(buddyLabel(tr("A&ddress:"), txtAddress, m_setup), 3, 0);
    auto* where = new QHBoxLayout;
    where->addWidget(txtAddress, 3);
    where->addWidget(buddyLabel(tr("Po&rt:"), txtPort, m_setup));
    where->addWidget(txtPort, 1);
    setupGrid->addLayout(where, 3, 1, 1, 2);
    setupGrid->addWidget(label(tr("Certificate:"), m_setup), 4, 0);
    setupGrid->addWidget(txtCert, 4, 1);
    setupGrid->addWidget(cmdCert, 4, 2);
    setupGrid->addWidget(label(tr("Key:"), m_setup), 5, 0);
    setupGrid->addWidget(txtKey, 5, 1);
    setupGrid->addWidget(cmdKey, 5, 2);
    setupGrid->addWidget(cmdStart, 6, 2);

    // The session once it runs.
    m_running = new QGroupBox(tr("Session"), this);
    m_running->setObjectName(QStringLiteral("fraSession"));
    lblTest = label(QString(), m_running);
    lblTest->setObjectName(QStringLiteral("lblTest"));
    QFont big = font();
    // With a 10 point window font the address is shown at 16 points and the join code, scaled from
    // the address, at 22.4.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    txtUrl = shownValue(QStringLiteral("txtUrl"), m_running);
    txtUrl->setFont(big);
    txtJoinCode = shownValue(QStringLiteral("txtJoinCode"), m_running);
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setPointSizeF(big.pointSizeF() * 1.4);
    code.setBold(true);
    txtJoinCode->setFont(code);
    imgQr = new QLabel(m_running);
    imgQr->setObjectName(QStringLiteral("imgQr"));
    imgQr->setAlignment(Qt::AlignCenter);
    lblWarning = label(QString::fromLatin1(kUnencrypted), m_running);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #a04000;"));
    lblState = label(QString(), m_running);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setWordWrap(true);
    grdStudents = new QTreeWidget(m_running);
    grdStudents->setObjectName(QStringLiteral("grdStudents"));
    grdStudents->setRootIsDecorated(false);
    grdStudents->setHeaderLabels({tr("I.D."), tr("Progress"), tr("Score")});
    grdStudents->header()->setSectionResizeMode(kProgressColumn, QHeaderView::Stretch);
    grdStudents->setAccessibleName(tr("Students"));
    cmdStop = button(QStringLiteral("cmdStop"), tr("&Stop"), m_running);

    auto* runningGrid = new QGridLayout(m_running);
    runningGrid->addWidget(lblTest, 0, 0, 1, 2);
    runningGrid->addWidget(buddyLabel(tr("Address to type:"), txtUrl, m_running), 1, 0);
    runningGrid->addWidget(txtUrl, 1, 1);
    runningGrid->addWidget(buddyLabel(tr("Join code:"), txtJoinCode, m_running), 2, 0);
    runningGrid->addWidget(txtJoinCode, 2, 1);
    runningGrid->addWidget(imgQr, 0, 2, 4, 1);
    runningGrid->addWidget(lblWarning, 3, 0, 1, 2);
    runningGrid->addWidget(grdStudents, 4, 0, 1, 3);
    runningGrid->addWidget(lblState, 5, 0, 1, 2);
    runningGrid->addWidget(cmdStop, 5, 2);
    runningGrid->setColumnStretch(1, 1);
    // Hidden until start() succeeds, so the size worked out at the end of the constructor covers
    // the setup group alone.
    m_running->hide();

    cmdClose = button(QStringLiteral("cmdClose"), tr("&Close"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_setup);
    layout->addWidget(m_running, 1);
    layout->addLayout(bottom);

    // Each call places the second control right after the first, so the calls have to run as one
    // chain from the first control to the last. A new control needs its link in this chain.
    setTabOrder(cmdOpen, lstTests);
    setTabOrder(lstTests, optTestType[0]);
    setTabOrder(optTestType[0], optTestType[1]);
    setTabOrder(optTestType[1], txtAddress);
    setTabOrder(txtAddress, txtPort);
    setTabOrder(txtPort, cmdCert);
    setTabOrder(cmdCert, cmdKey);
    setTabOrder(cmdKey, cmdStart);
    setTabOrder(cmdStart, grdStudents);
    setTabOrder(grdStudents, cmdStop);
    setTabOrder(cmdStop, cmdClose);

    connect(cmdOpen, &QPushButton::clicked, this, &FrmBrowsers::openFile);
    connect(cmdCert, &QPushButton::clicked, this, &FrmBrowsers::chooseCertificate);
    connect(cmdKey, &QPushButton::clicked, this, &FrmBrowsers::chooseKey);
    connect(cmdStart, &QPushButton::clicked, this, &FrmBrowsers::start);
    connect(cmdStop, &QPushButton::clicked, this, &FrmBrowsers::stop);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdClose);
    resize(sizeHint().expandedTo(QSize(640, 420)));
}

// Defined here because deleting the session and the server needs their complete types, which this
// file includes.
FrmBrowsers::~FrmBrowsers() = default;

// Counts the takings that have joined and not finished: with the values false, true, false the
// result is 2. Stopping the session does not change the count.
int FrmBrowsers::unfinished() const {
    int n = 0;
    for (auto it = m_finished.cbegin(); it != m_finished.cend(); ++it)
        n += it.value() ? 0 : 1;
    return n;
}

void FrmBrowsers::say(const QString& text) {
    m_ui.message(text);
}

void FrmBrowsers::openFile() {
    const QString path =
        m_ui.openFile(QString::fromLatin1(Seltest::kOpenTitle), m_state.paths.dataDir,
                      {QString::fromLatin1(Seltest::kFileFilter)});
    // A cancelled dialog leaves the earlier file and its tests as they were. Once a path is
    // chosen, everything is cleared first, so a file that cannot be listed leaves m_file empty and
    // start() refuses to run.
    if (path.isEmpty())
        return;
    lstTests->clear();
    txtFile->clear();
    m_file.clear();
    // Listed as the selection window lists them, without changing the file
    // this station has open.
    ProgramState listing = m_state;
    const auto tests = listTests(listing, path, m_ui);
    if (!tests)
        return;
    m_file = path;
    txtFile->setText(QFileInfo(path).fileName());
    txtFile->setToolTip(path);
    lstTests->addItems(*tests);
    // Preselects the first test, so start() finds a current item without a click. With an empty
    // list there is none, and start() asks for a selection.
    lstTests->setCurrentRow(0);
}

void FrmBrowsers::chooseCertificate() {
    const QString path = m_ui.openFile(tr("Certificate"), m_state.paths.dataDir,
                                       {tr("Certificates (*.pem *.crt)"), tr("All files (*)")});
    // The box itself holds the choice, since start() reads the path from it. Cancelling keeps an
    // earlier choice.
    if (!path.isEmpty())
        txtCert->setText(path);
}

void FrmBrowsers::chooseKey() {
    const QString path = m_ui.openFile(tr("Certificate Key"), m_state.paths.dataDir,
                                       {tr("Keys (*.pem *.key)"), tr("All files (*)")});
    if (!path.isEmpty())
        txtKey->setText(path);
}

// Every check returns before anything is stored in the window, so after a refusal the setup group
// is still there with its entries and the user can try again.
void FrmBrowsers::start() {
    if (m_file.isEmpty()) {
        say(tr("No question file is open. Choose Open File first."));
        return;
    }
    const QListWidgetItem* chosen = lstTests->currentItem();
    if (!chosen) {
        say(QString::fromLatin1(testing::kNoTestSelected));
        return;
    }
    web::ListenOptions listen;
    // Takes a numeric address only: a host name or an empty box gives a null address and ends in
    // the message below.
    listen.address = QHostAddress(txtAddress->text().trimmed());
    if (listen.address.isNull()) {
        say(tr("The \"Address\" box needs a network address of this computer, such as "
               "192.168.1.20."));
        return;
    }
    // With an empty box listen.port keeps the default of ListenOptions.
    if (!txtPort->text().trimmed().isEmpty()) {
        bool ok = false;
        const int port = txtPort->text().trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            say(tr("The \"Port\" box needs a number from 1 to 65535, or nothing for any free "
                   "port."));
            return;
        }
        // The check above keeps the number within 1 to 65535, so the cast to 16 bits loses
        // nothing.
        listen.port = static_cast<quint16>(port);
    }
    // A certificate without its key (or the other way round) is refused by
    // the server as it starts, in its own words.
    listen.certificateFile = txtCert->text();
    listen.keyFile = txtKey->text();

    browser::SessionSetup setup;
    setup.paths = m_state.paths;
    setup.bankPath = m_file;
    setup.test = chosen->text();
    // The two radio buttons share a parent and exclude each other, so looking at the second one is
    // enough.
    setup.exam = optTestType[1]->isChecked();
    std::unique_ptr<browser::BrowserSession> session;
    try {
        // Gone when the try block ends, so a message in the handler appears with the normal
        // pointer.
        BusyCursor busy;
        session = std::make_unique<browser::BrowserSession>(setup);
    } catch (const DbError& e) {
        say(e.message());
        return;
    }
    auto server = std::make_unique<web::BrowserServer>(*session);
    // An empty text means the server is listening; otherwise it is the reason to show. On that
    // return the local server is destroyed before the session, as it was declared later.
    const QString why = server->listen(listen);
    if (!why.isEmpty()) {
        say(why);
        return;
    }
    // Moving the pointers does not move the objects, so the session stays at the address the
    // server was given.
    m_session = std::move(session);
    m_server = std::move(server);
    // The callback holds a bare pointer to this window, so the session must not outlive it;
    // closeEvent releases the session before accepting.
    m_session->onEvent([this](const browser::SessionEvent& e) { showEvent(e); });

    // Asked of the server after it has started, not put together from the boxes, because the port
    // box may be empty.
    const QString url = m_server->url().toString();
    lblTest->setText(tr("%1 from %2, as %3")
                         .arg(m_session->test(), QFileInfo(m_file).fileName(),
                              m_session->isExam() ? tr("an actual exam") : tr("a practice test")));
    txtUrl->setText(url);
    txtJoinCode->setText(m_session->joinCode());
    const QImage qr = browser::qrCode(url, 5);
    imgQr->setPixmap(QPixmap::fromImage(qr));
    imgQr->setAccessibleName(tr("QR code of the address %1").arg(url));
    // The warning about the unencrypted connection is hidden only when the server reports
    // encryption.
    lblWarning->setVisible(!m_server->encrypted());
    lblState->setText(QString::fromLatin1(kTakingStudents));
    // The groups are swapped before adjustSize, which counts visible controls only and so fits the
    // window to the session group.
    m_setup->hide();
    m_running->show();
    adjustSize();
    // The Start button has just been hidden, so the focus needs a new place.
    cmdStop->setFocus(Qt::OtherFocusReason);
}

// Ends the session's work but keeps both objects and the table, so the results can still be read.
// Closing afterwards still asks about students who have not finished.
void FrmBrowsers::stop() {
    if (!m_session)
        return;
    m_session->stop();
    cmdStop->setEnabled(false);
    lblState->setText(QString::fromLatin1(kStopped));
    // The Stop button was disabled above and can no longer hold the focus.
    grdStudents->setFocus(Qt::OtherFocusReason);
}

// Takes a session event, not a QShowEvent, so Qt does not call it when the window is shown.
void FrmBrowsers::showEvent(const browser::SessionEvent& e) {
    // A taking seen for the first time gets a null entry here, and through the reference the new
    // row is stored in m_rows. Rows belong to takings, not to student numbers, so two takings by
    // one student fill two rows.
    QTreeWidgetItem*& row = m_rows[e.taking];
    if (!row) {
        row = new QTreeWidgetItem(grdStudents);
        row->setText(kStudentColumn, e.studentId);
    }
    switch (e.kind) {
    case browser::SessionEvent::Kind::Joined:
        row->setText(kProgressColumn, tr("joined"));
        // From here on the taking counts as unfinished, until its Finished event sets the value to
        // true.
        m_finished[e.taking] = false;
        break;
    case browser::SessionEvent::Kind::Answered:
        row->setText(kProgressColumn, tr("answered %1 of %2").arg(e.answered).arg(e.questions));
        break;
    case browser::SessionEvent::Kind::Finished:
        row->setText(kProgressColumn, tr("finished"));
        row->setText(kScoreColumn, e.score);
        m_finished[e.taking] = true;
        break;
    }
}

void FrmBrowsers::closeEvent(QCloseEvent* event) {
    const int open = unfinished();
    // Before a start there is no server, and the window closes without a question.
    if (m_server && open > 0) {
        const QString question =
            open == 1 ? tr("1 student has not finished. Once this window closes, that student "
                           "cannot go on with the test. Close it anyway?")
                      : tr("%1 students have not finished. Once this window closes, they cannot "
                           "go on with the test. Close it anyway?")
                            .arg(open);
        // Anything but Yes keeps the window open and the session as it is.
        if (m_ui.message(question, UserInteraction::Buttons::YesNo,
                         UserInteraction::Icon::Question) != UserInteraction::Answer::Yes) {
            event->ignore();
            return;
        }
    }
    // Every answer given so far is already recorded; the server stops here.
    m_server.reset();
    // Released after the server, which was built on this session.
    m_session.reset();
    event->accept();
}

} // namespace tobrin
