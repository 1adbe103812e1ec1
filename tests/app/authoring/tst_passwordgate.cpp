#include "authoring/PasswordGate.h"
#include "data/InstructorPassword.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QtTest>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {} // namespace

class TestPasswordGate : public QObject {
    Q_OBJECT
private slots:
    void firstEntrySetsPassword_data();
    void firstEntrySetsPassword();
    void storedPasswordMustBeGiven();
    void changeNeedsCurrentPassword();
};

void TestPasswordGate::firstEntrySetsPassword_data() {
    QTest::addColumn<QStringList>("typed"); // answers to the input boxes; "<cancel>" cancels
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("message"); // start of the last message; empty: none

    QTest::newRow("same twice") << QStringList{"chalk", "chalk"} << true
                                << text(PasswordGate::kSetDone);
    QTest::newRow("too short") << QStringList{"abc"} << false << text(PasswordGate::kTooShort);
    QTest::newRow("not the same") << QStringList{"chalk", "Chalk"} << false
                                  << text(PasswordGate::kMismatch);
    QTest::newRow("cancelled") << QStringList{"<cancel>"} << false << QString();
    QTest::newRow("second cancelled") << QStringList{"chalk", "<cancel>"} << false << QString();
    QTest::newRow("answered empty") << QStringList{""} << false << QString();
}

void TestPasswordGate::firstEntrySetsPassword() {
    QFETCH(QStringList, typed);
    QFETCH(bool, entered);
    QFETCH(QString, message);
    TempAppDirs dirs;
    ScriptedInteraction ui;
    for (const QString& t : typed) {
        if (t == QLatin1String("<cancel>"))
            ui.cancelInput();
        else
            ui.type(t);
    }

    QCOMPARE(PasswordGate(ui, dirs.paths.passwordFile()).enter(), entered);

    const InstructorPassword store(dirs.paths.passwordFile());
    QCOMPARE(store.isSet(), entered);
    if (entered)
        QVERIFY(store.verify(typed.first()));
    if (message.isEmpty())
        QVERIFY(ui.messages().isEmpty());
    else
        QVERIFY2(ui.lastMessage().startsWith(message), qPrintable(ui.lastMessage()));
    for (const auto& call : ui.calls)
        if (call.kind == ScriptedInteraction::Kind::Input)
            QVERIFY(call.password);
    QCOMPARE(ui.pending(), 0);
}

void TestPasswordGate::storedPasswordMustBeGiven() {
    TempAppDirs dirs;
    InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
    ScriptedInteraction ui;
    PasswordGate gate(ui, dirs.paths.passwordFile());

    ui.type(QStringLiteral("cheese"));
    QVERIFY(!gate.enter());
    QCOMPARE(ui.lastMessage(), text(PasswordGate::kWrong));

    ui.clear();
    ui.type(QStringLiteral("chalk"));
    QVERIFY(gate.enter());
    QVERIFY(ui.messages().isEmpty());
    QCOMPARE(ui.calls.size(), 1); // one question only: the password is not asked twice
}

void TestPasswordGate::changeNeedsCurrentPassword() {
    TempAppDirs dirs;
    const InstructorPassword store(dirs.paths.passwordFile());
    InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
    ScriptedInteraction ui;
    PasswordGate gate(ui, dirs.paths.passwordFile());

    ui.type(QStringLiteral("cheese")).type(QStringLiteral("board")).type(QStringLiteral("board"));
    QVERIFY(!gate.change());
    QCOMPARE(ui.lastMessage(), text(PasswordGate::kWrong));
    QVERIFY(store.verify(QStringLiteral("chalk")));

    ui.clear();
    ui.type(QStringLiteral("chalk")).type(QStringLiteral("board")).type(QStringLiteral("board"));
    QVERIFY(gate.change());
    QCOMPARE(ui.lastMessage(), text(PasswordGate::kChangeDone));
    QVERIFY(store.verify(QStringLiteral("board")));
    QVERIFY(!store.verify(QStringLiteral("chalk")));
}

QTEST_MAIN(TestPasswordGate)
#include "tst_passwordgate.moc"
