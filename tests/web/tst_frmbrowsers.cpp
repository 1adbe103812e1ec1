// The instructor's window that gives a test to browsers: what it asks before
// it starts, what it shows once serving (address, QR code, join code, each
// student's progress), Stop and Close.
#include "browser/BrowserSession.h"
#include "core/browser/SessionFixture.h"
#include "support/ScriptedInteraction.h"
#include "testing/FrmBrowsers.h"
#include "web/WebClient.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace tobrin;
using test::HttpResult;
using test::WebClient;

namespace {

struct Window : test::SessionFixture {
    test::ScriptedInteraction ui;
    FrmBrowsers w{state, ui};

    // Opens the bank and chooses `testName`, serving on the loopback.
    void prepare(const QString& testName = QStringLiteral("Unit 1")) {
        ui.chooseOpen(bank);
        w.cmdOpen->click();
        const auto found = w.lstTests->findItems(testName, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        w.lstTests->setCurrentItem(found.first());
        w.txtAddress->setText(QStringLiteral("127.0.0.1"));
    }
    std::unique_ptr<WebClient> student(const QString& id) {
        auto c = std::make_unique<WebClient>(QUrl(w.txtUrl->text()));
        const HttpResult r =
            c->post("/api/join", QJsonObject{{"code", w.txtJoinCode->text()}, {"id", id}});
        if (r.status != 200)
            qWarning("join refused: %d %s", r.status, r.body.constData());
        return c;
    }
    QStringList row(int i) const {
        const QTreeWidgetItem* item = w.grdStudents->topLevelItem(i);
        if (!item)
            return {};
        return {item->text(0), item->text(1), item->text(2)};
    }
};

QJsonObject choice(const QString& id, int question, const QString& letter) {
    return {{"id", id}, {"question", question}, {"choice", letter}};
}

} // namespace

class TestFrmBrowsers : public QObject {
    Q_OBJECT

private slots:
    // Once started the window shows where to go and how to get in, and
    // follows each student from joining to the score.
    void showsTheWayInAndFollowsEachStudent() {
        Window f;
        f.prepare();
        f.w.optTestType[1]->setChecked(true);
        f.w.cmdStart->click();
        QVERIFY(f.w.isServing());
        QVERIFY2(f.ui.messages().isEmpty(), qPrintable(f.ui.messages().join('\n')));
        QVERIFY(f.w.txtUrl->text().startsWith(QLatin1String("http://127.0.0.1:")));
        QCOMPARE(f.w.txtJoinCode->text(), f.w.session()->joinCode());
        QCOMPARE(f.w.txtJoinCode->text().size(), 6);
        QVERIFY(f.w.session()->isExam());
        QVERIFY(!f.w.imgQr->pixmap().isNull());
        QVERIFY(f.w.imgQr->accessibleName().contains(f.w.txtUrl->text()));
        // Plain HTTP: the instructor is told.
        QVERIFY(f.w.lblWarning->isVisibleTo(&f.w));
        QCOMPARE(f.w.lblWarning->text(), QString::fromLatin1(FrmBrowsers::kUnencrypted));
        QVERIFY(!f.w.cmdStart->isVisibleTo(&f.w));

        auto js = f.student(QStringLiteral("JS"));
        auto s01 = f.student(QStringLiteral("s01"));
        QCOMPARE(f.w.grdStudents->topLevelItemCount(), 2);
        QCOMPARE(f.row(0), (QStringList{"JS", "joined", ""}));
        QCOMPARE(f.row(1), (QStringList{"s01", "joined", ""}));

        // Four questions; JS answers the first (right: B) and the second
        // (true/false, right: false, sent as "B").
        QCOMPARE(js->post("/api/answer", choice("a1", 1, "B")).status, 200);
        QCOMPARE(f.row(0), (QStringList{"JS", "answered 1 of 4", ""}));
        QCOMPARE(js->post("/api/navigate", QJsonObject{{"to", 2}}).status, 200);
        QCOMPARE(js->post("/api/answer", choice("a2", 2, "B")).status, 200);
        QCOMPARE(f.row(0), (QStringList{"JS", "answered 2 of 4", ""}));
        QCOMPARE(f.w.unfinished(), 2);

        // 2 right of 4 questions: 50.
        QCOMPARE(js->post("/api/finish").status, 200);
        QCOMPARE(f.row(0), (QStringList{"JS", "finished", "50"}));
        QCOMPARE(f.row(1), (QStringList{"s01", "joined", ""}));
        QCOMPARE(f.w.unfinished(), 1);
    }

    // Stop takes no new student; the one already in goes on to the score.
    void stopKeepsOutOnlyNewStudents() {
        Window f;
        f.prepare();
        f.w.cmdStart->click();
        auto js = f.student(QStringLiteral("JS"));
        f.w.cmdStop->click();
        QCOMPARE(f.w.lblState->text(), QString::fromLatin1(FrmBrowsers::kStopped));
        QVERIFY(!f.w.cmdStop->isEnabled());

        WebClient late(QUrl(f.w.txtUrl->text()));
        const HttpResult refused =
            late.post("/api/join", QJsonObject{{"code", f.w.txtJoinCode->text()}, {"id", "s01"}});
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.message(), QString::fromLatin1(browser::kSessionStopped));

        QCOMPARE(js->post("/api/answer", choice("a1", 1, "B")).status, 200);
        QCOMPARE(js->post("/api/finish").status, 200);
        QCOMPARE(f.row(0).at(1), QStringLiteral("finished"));
        QCOMPARE(f.w.grdStudents->topLevelItemCount(), 1);
    }

    // Closing while students are still answering asks first; No keeps the
    // session, Yes ends it.
    void closeAsksWhileStudentsAreAnswering() {
        Window f;
        f.prepare();
        f.w.show();
        f.w.cmdStart->click();
        const QUrl url(f.w.txtUrl->text());
        auto js = f.student(QStringLiteral("JS"));

        f.ui.answer(UserInteraction::Answer::No);
        f.w.cmdClose->click();
        QVERIFY(f.w.isVisible());
        QVERIFY(f.w.isServing());
        QVERIFY(f.ui.messages().join('\n').contains(u"1 student has not finished"));
        QCOMPARE(js->get("/api/state").status, 200);

        f.ui.answer(UserInteraction::Answer::Yes);
        f.w.cmdClose->click();
        QVERIFY(!f.w.isVisible());
        QVERIFY(!f.w.isServing());
        js->setTimeout(3000);
        QCOMPARE(js->get("/api/state").status, 0);
    }

    // With nobody out there, or everybody finished, Close just closes.
    void closeWithEveryoneFinishedAsksNothing() {
        Window f;
        f.prepare();
        f.w.show();
        f.w.cmdStart->click();
        auto js = f.student(QStringLiteral("JS"));
        QCOMPARE(js->post("/api/finish").status, 200);
        f.w.cmdClose->click();
        QVERIFY(!f.w.isVisible());
        QVERIFY(f.ui.messages().isEmpty());
    }

    // What is refused before anything is served, with the box it concerns.
    void refusedBeforeServing_data() {
        QTest::addColumn<bool>("openFile");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("said");
        QTest::newRow("no file") << false << "127.0.0.1"
                                 << ""
                                 << ""
                                 << "No question file is open";
        QTest::newRow("not an address") << true << "room 12"
                                        << ""
                                        << ""
                                        << "The \"Address\" box needs a network address";
        QTest::newRow("port out of range") << true << "127.0.0.1"
                                           << "70000"
                                           << ""
                                           << "The \"Port\" box needs a number";
        QTest::newRow("certificate without its key")
            << true << "127.0.0.1"
            << ""
            << "/etc/ssl/certs/none.pem"
            << "HTTPS needs both a certificate and its key.";
        // 192.0.2.1 is kept for documentation: no machine has it.
        QTest::newRow("an address of another machine") << true << "192.0.2.1"
                                                       << ""
                                                       << ""
                                                       << "192.0.2.1";
    }
    void refusedBeforeServing() {
        QFETCH(bool, openFile);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, certificate);
        QFETCH(QString, said);
        Window f;
        if (openFile)
            f.prepare();
        f.w.txtAddress->setText(address);
        f.w.txtPort->setText(port);
        f.w.txtCert->setText(certificate);
        f.w.cmdStart->click();
        QVERIFY(!f.w.isServing());
        QVERIFY(f.w.cmdStart->isVisibleTo(&f.w));
        const QString transcript = f.ui.messages().join('\n');
        QVERIFY2(transcript.contains(said), qPrintable(transcript));
    }

    // A file that lists no test says why and offers nothing to start.
    void fileWithoutTestsSaysSo() {
        Window f;
        Database db = questionbank::open(f.bank);
        db.exec(QStringLiteral("DELETE FROM QTest"));
        db.exec(QStringLiteral("DELETE FROM Test"));
        f.ui.chooseOpen(f.bank);
        f.w.cmdOpen->click();
        QCOMPARE(f.w.lstTests->count(), 0);
        QVERIFY(f.w.txtFile->text().isEmpty());
        QVERIFY(f.ui.messages().join('\n').contains(u"There are no tests in this file"));
    }

    // The QR code says the address: read back with a real reader.
    void qrCodeReadsAsTheAddress() {
        Window f;
        f.prepare();
        f.w.cmdStart->click();
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("qr.png"));
        QVERIFY(f.w.imgQr->pixmap().save(png));
        QProcess reader;
        reader.start(QStringLiteral("zbarimg"), {"--raw", "-q", png});
        QVERIFY2(reader.waitForFinished(30000),
                 "zbarimg did not run: install zbar-tools (scripts/install-deps.sh)");
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), f.w.txtUrl->text());
    }

    // Escape closes as Close does.
    void escapeCloses() {
        Window f;
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        QTest::keyClick(&f.w, Qt::Key_Escape);
        QVERIFY(!f.w.isVisible());
    }
};

QTEST_MAIN(TestFrmBrowsers)
#include "tst_frmbrowsers.moc"
