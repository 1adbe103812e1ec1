#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tobrin {

namespace browser {
class BrowserSession;
struct SessionEvent;
} // namespace browser
namespace web {
class BrowserServer;
}

// Gives a test to the browsers of the classroom network. The instructor
// chooses the file, the test, practice or exam and where to serve; once
// started the window shows the address to type, its QR code, the join code
// and each student's progress, until Stop (no new students) and Close.
class FrmBrowsers : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Give a Test to Browsers";
    static constexpr const char* kUnencrypted =
        "Answers cross the network unencrypted. Choose a certificate and its key to serve "
        "HTTPS.";
    static constexpr const char* kTakingStudents = "Taking new students.";
    static constexpr const char* kStopped =
        "Stopped: no new students can join. Takings in progress can still finish.";

    FrmBrowsers(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);
    ~FrmBrowsers() override;

    bool isServing() const { return static_cast<bool>(m_server); }
    // Students who joined and have not finished.
    int unfinished() const;
    // The session while it runs (tests read its join code and test).
    browser::BrowserSession* session() const { return m_session.get(); }

    // Setup.
    QLineEdit* txtFile = nullptr;
    QPushButton* cmdOpen = nullptr;
    QListWidget* lstTests = nullptr;
    std::array<QRadioButton*, 2> optTestType{}; // practice, exam
    QLineEdit* txtAddress = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtCert = nullptr;
    QPushButton* cmdCert = nullptr;
    QLineEdit* txtKey = nullptr;
    QPushButton* cmdKey = nullptr;
    QPushButton* cmdStart = nullptr;
    // The session.
    QLabel* lblTest = nullptr;
    QLineEdit* txtUrl = nullptr;
    QLabel* imgQr = nullptr;
    QLineEdit* txtJoinCode = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* lblState = nullptr;
    QTreeWidget* grdStudents = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void openFile();
    void chooseCertificate();
    void chooseKey();
    void start();
    void stop();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showEvent(const browser::SessionEvent& event);
    void say(const QString& text);

    ProgramState& m_state;
    UserInteraction& m_ui;
    QString m_file;
    QGroupBox* m_setup = nullptr;
    QGroupBox* m_running = nullptr;
    std::unique_ptr<browser::BrowserSession> m_session;
    std::unique_ptr<web::BrowserServer> m_server;
    QHash<int, QTreeWidgetItem*> m_rows; // by taking within the session
    QHash<int, bool> m_finished;
};

} // namespace tobrin
