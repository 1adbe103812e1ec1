#include "authoring/FrmStart.h"
#include "authoring/Mditb.h"
#include "authoring/PasswordGate.h"
#include "data/InstructorPassword.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"
#include "testing/FrmTBIA.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {

struct Fixture : test::AppFixture {
    std::unique_ptr<FrmStart> start;

    Fixture() {
        InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
        start = std::make_unique<FrmStart>(state, ui);
        start->show();
        if (!QTest::qWaitForWindowExposed(start.get()))
            qFatal("start window not shown");
    }
};

} // namespace

class TestFrmStart : public QObject {
    Q_OBJECT
private slots:
    void authoringNeedsPasswordAndReturnsToStart();
    void testingPictureComesBack();
    void quitClosesProgram();
};

void TestFrmStart::authoringNeedsPasswordAndReturnsToStart() {
    Fixture f;

    f.ui.type(QStringLiteral("cheese"));
    QTest::mouseClick(f.start->pctAuthoring, Qt::LeftButton);
    QVERIFY(f.start->isVisible());
    QVERIFY(!f.start->mainWindow());
    QCOMPARE(f.ui.lastMessage(), text(PasswordGate::kWrong));

    f.ui.clear();
    f.ui.type(QStringLiteral("chalk"));
    QTest::mouseClick(f.start->pctAuthoring, Qt::LeftButton);
    QVERIFY(!f.start->isVisible());
    QCOMPARE(f.ui.messages(), QStringList{text(FrmStart::kNextScreenMessage)});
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
    QSignalSpy closed(f.start.get(), &FrmStart::closed);
    QTest::mouseClick(f.start->cmdQuit, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.start->isVisible());
}

QTEST_MAIN(TestFrmStart)
#include "tst_frmstart.moc"
