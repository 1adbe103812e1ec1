// The start window: its two halves, and a bank named when the program starts
// (a file manager's double-click).
#include "authoring/FrmEdit.h"
#include "authoring/FrmStart.h"
#include "authoring/Mditb.h"
#include "authoring/PasswordGate.h"
#include "common/StartFile.h"
#include "data/InstructorPassword.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"
#include "testing/FrmTBIA.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;
using Kind = tobrin::test::ScriptedInteraction::Kind;

namespace {

// Each test that needs the window gets its own folders, a stored password "chalk" and a start
// window already on screen.
struct Fixture : test::AppFixture {
    std::unique_ptr<FrmStart> start;

    Fixture() {
        // The password is stored before anything is clicked. Without it the gate would take its
        // first-run path and ask for a new password, and typing "cheese" could not be refused as
        // wrong.
        InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
        start = std::make_unique<FrmStart>(state, ui);
        start->show();
        // A QVERIFY here would only leave the constructor and let the test body run on a window
        // that was not shown, so the program is stopped instead.
        if (!QTest::qWaitForWindowExposed(start.get()))
            qFatal("start window not shown");
    }

    // Looks through the recorded calls for an input box with its password flag set; messages and
    // plain input boxes do not count. It sees the calls since the last clear().
    bool passwordAsked() const {
        for (const auto& call : ui.calls)
            if (call.kind == Kind::Input && call.password)
                return true;
        return false;
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data feeds rows to the
// slot of the same name without the ending. Tests that need windows build their own fixture, so
// none depends on another having run.
class TestFrmStart : public QObject {
    Q_OBJECT
private slots:
    void authoringNeedsPasswordAndReturnsToStart();
    void testingPictureComesBack();
    void quitClosesProgram();
    void startArgument_data();
    void startArgument();
    void bankOpensAfterPassword();
    void nothingOpens_data();
    void nothingOpens();
    void foreignFileLeavesEmptyFrame();
    void controlsDoNotRepeatEachOthersNames_data();
    void controlsDoNotRepeatEachOthersNames();
};

void TestFrmStart::authoringNeedsPasswordAndReturnsToStart() {
    Fixture f;

    f.ui.type(QStringLiteral("cheese"));
    QTest::mouseClick(f.start->pctAuthoring, Qt::LeftButton);
    QVERIFY(f.start->isVisible());
    QVERIFY(!f.start->mainWindow());
    QCOMPARE(f.ui.lastMessage(), text(PasswordGate::kWrong));

    // Drops the record of the refusal. Otherwise its message would still be in messages() and the
    // exact comparison below would fail.
    f.ui.clear();
    f.ui.type(QStringLiteral("chalk"));
    QTest::mouseClick(f.start->pctAuthoring, Qt::LeftButton);
    QVERIFY(!f.start->isVisible());
    // With no file open yet, the hint names both ways in: a new file or an existing one.
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral("When the next screen appears, select New or Open from "
                                        "the File Menu or the Toolbar")});
    // QPointer turns null when the window is destroyed, which is what the last line of the test
    // waits for. A plain pointer would dangle there.
    QPointer<Mditb> main = f.start->mainWindow();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Tobrin"));

    main->close();
    QVERIFY(f.start->isVisible());
    QTRY_VERIFY(!main); // deleted once closed
}

void TestFrmStart::testingPictureComesBack() {
    Fixture f;
    QTest::mouseClick(f.start->pctTesting, Qt::LeftButton);
    QPointer<FrmTBIA> welcome = f.start->testingWindow();
    QVERIFY(welcome);
    QVERIFY(welcome->isVisible());
    QVERIFY(!f.start->isVisible());
    QVERIFY(!f.start->mainWindow());
    QCOMPARE(f.ui.messages(), QStringList{});

    welcome->close();
    QVERIFY(f.start->isVisible());
    QTRY_VERIFY(!welcome); // deleted once closed
}

void TestFrmStart::quitClosesProgram() {
    Fixture f;
    // The spy has to exist before the click, since it counts signals from its creation on. A count
    // of exactly one also rules out a second signal from the window closing.
    QSignalSpy closed(f.start.get(), &FrmStart::closed);
    QTest::mouseClick(f.start->cmdQuit, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.start->isVisible());
}

// At most one of path and error is filled in a row. Both empty means there is nothing to open and
// nothing to complain of, as with no argument or an empty one.
void TestFrmStart::startArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path"); // relative to the working folder
    QTest::addColumn<QString>("error");

    const QString here = QDir::currentPath();
    QTest::newRow("none") << QStringList{} << QString() << QString();
    QTest::newRow("empty") << QStringList{QString()} << QString() << QString();
    QTest::newRow("absolute") << QStringList{"/srv/banks/biology.tbd"} << "/srv/banks/biology.tbd"
                              << QString();
    // The path comes back absolute and with the dots worked out: banks/.. cancels itself, which
    // leaves biology.tbd in the working folder.
    QTest::newRow("relative") << QStringList{"banks/../biology.tbd"} << here + "/biology.tbd"
                              << QString();
    // Read as an address, "unit:1.tbd" would have the scheme "unit". It has to be taken as a file
    // name.
    QTest::newRow("colon in a name")
        << QStringList{"unit:1.tbd"} << here + "/unit:1.tbd" << QString();
    QTest::newRow("file address") << QStringList{"file:///srv/my%20banks/biology.tbd"}
                                  << "/srv/my banks/biology.tbd" << QString();
    // The scheme is file, but the host makes it no local path. The error ends with the address as
    // it was given, for the user to recognise.
    QTest::newRow("file address on another host")
        << QStringList{"file://server/srv/biology.tbd"} << QString()
        << text(kNotALocalFile) + "file://server/srv/biology.tbd";
    QTest::newRow("web address") << QStringList{"https://example.org/biology.tbd"} << QString()
                                 << text(kNotALocalFile) + "https://example.org/biology.tbd";
    QTest::newRow("two files") << QStringList{"a.tbd", "b.tbd"} << QString()
                               << text(kOneBankAtATime);
}

void TestFrmStart::startArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(QString, error);
    const StartFile file = startFileFrom(arguments);
    QCOMPARE(file.path, path);
    QCOMPARE(file.error, error);
}

void TestFrmStart::bankOpensAfterPassword() {
    Fixture f;
    f.start->hide(); // started with a file, the program shows no start window first
    const QString bank = f.newBank();
    // Answers are queued before the call, because openBank() asks for the password while it runs.
    f.ui.type(QStringLiteral("chalk"));
    f.start->openBank(bank);

    QVERIFY(f.passwordAsked());
    QPointer<Mditb> main = f.start->mainWindow();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QVERIFY(!f.start->isVisible());
    QVERIFY(main->editor());
    QCOMPARE(f.state.currentFile, bank);
    QCOMPARE(f.state.recentFiles.at(0), bank);
    // No hint to use Open: the file is open already.
    QVERIFY(!f.ui.messages().contains(text(FrmStart::kNextScreenMessage)));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join(u'\n')));

    // Closing the frame brings the start window back, as after any entry.
    main->close();
    QVERIFY(f.start->isVisible());
    QTRY_VERIFY(!main);
}

void TestFrmStart::nothingOpens_data() {
    QTest::addColumn<QString>("what"); // "missing", "folder" or a password typed; empty cancels
    QTest::addColumn<bool>("asksPassword");
    QTest::addColumn<QString>("message"); // its start

    QTest::newRow("wrong password") << "cheese" << true << text(PasswordGate::kWrong);
    QTest::newRow("password cancelled") << "" << true << "";
    QTest::newRow("missing file") << "missing" << false << text(FrmStart::kBankMissing);
    QTest::newRow("folder") << "folder" << false << text(FrmStart::kBankNotAFile);
}

// The rows fail at two stages: a missing file or a folder is refused before the password is asked,
// the others at the password. In all of them the start window, hidden beforehand, must come back.
void TestFrmStart::nothingOpens() {
    QFETCH(QString, what);
    QFETCH(bool, asksPassword);
    QFETCH(QString, message);

    Fixture f;
    f.start->hide(); // started with a file, the program shows no start window first
    // A real bank is there to begin with, so in the password rows nothing but the password can
    // stop it from opening.
    QString path = f.newBank();
    if (what == QLatin1String("missing")) {
        path = f.dirs.file(QStringLiteral("gone.tbd"));
    } else if (what == QLatin1String("folder")) {
        path = f.dirs.file(QStringLiteral("folder.tbd"));
        QVERIFY(QDir().mkpath(path));
    } else if (what.isEmpty()) {
        f.ui.cancelInput();
    } else {
        f.ui.type(what);
    }
    f.start->openBank(path);

    QCOMPARE(f.passwordAsked(), asksPassword);
    QVERIFY(!f.start->mainWindow());
    QVERIFY(f.start->isVisible());
    QVERIFY(f.state.currentFile.isEmpty());
    QVERIFY(f.state.recentFiles.at(0).isEmpty());
    // An empty message column means no message at all. It needs its own branch, since startsWith()
    // with an empty string is true for any text.
    if (message.isEmpty()) {
        QCOMPARE(f.ui.messages(), QStringList{});
    } else {
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY2(f.ui.lastMessage().startsWith(message), qPrintable(f.ui.lastMessage()));
        if (!asksPassword)
            QVERIFY(f.ui.lastMessage().endsWith(path));
    }
}

// Unlike a missing file or a folder, a foreign file gets as far as the password and past it, and
// the frame is there even though the contents are refused.
void TestFrmStart::foreignFileLeavesEmptyFrame() {
    Fixture f;
    f.start->hide(); // started with a file, the program shows no start window first
    const QString path = f.dirs.file(QStringLiteral("notes.tbd"));
    {
        // The braces end the file's life before openBank(), which closes it and so puts the
        // buffered bytes on disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a question bank.\n");
    }
    f.ui.type(QStringLiteral("chalk"));
    f.start->openBank(path);

    // The frame is open, as after a failed Open, with no file in it.
    QVERIFY(f.start->mainWindow());
    QVERIFY(!f.start->mainWindow()->editor());
    QVERIFY(f.state.currentFile.isEmpty());
    QVERIFY(f.state.recentFiles.at(0).isEmpty());
    QVERIFY2(f.ui.lastMessage().startsWith(text(Mditb::kNotTobrinFile)),
             qPrintable(f.ui.lastMessage()));
}

void TestFrmStart::controlsDoNotRepeatEachOthersNames_data() {
    QTest::addColumn<bool>("testing"); // the testing module's welcome window, else the start window
    QTest::newRow("start window") << false;
    QTest::newRow("testing welcome window") << true;
}

void TestFrmStart::controlsDoNotRepeatEachOthersNames() {
    QFETCH(bool, testing);
    QAccessible::setActive(true);
    Fixture f;
    QWidget* window = f.start.get();
    if (testing) {
        QTest::mouseClick(f.start->pctTesting, Qt::LeftButton);
        window = f.start->testingWindow();
        QVERIFY(window);
    }
    // Every control a user can reach is spoken by a name of its own: a
    // picture that does what a button does is not named as that button.
    QMap<QString, QStringList> byName;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo() leaves out controls hidden inside the window. The mask keeps those reached
        // with Tab: Qt::StrongFocus contains the TabFocus bit and passes, Qt::ClickFocus does not.
        if (!w->isVisibleTo(window) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        const QString name = a->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(w->objectName()));
        byName[name] << w->objectName();
    }
    // Without a minimum the test would pass on a window where the filter let nothing through.
    QVERIFY(byName.size() >= 3);
    // The start window is met as a window of its own, not as a panel.
    if (!testing)
        QCOMPARE(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        QVERIFY2(it.value().size() == 1,
                 qPrintable(QStringLiteral("\"%1\": %2").arg(it.key(), it.value().join(", "))));
}

QTEST_MAIN(TestFrmStart)
#include "tst_frmstart.moc"
