/*
 * Checks the password gate in front of the authoring program and the instructor utilities: setting
 * a first password, giving a stored one, changing it, and refusing entry when the stored hash
 * cannot be used. Tests queue typed answers, run the gate, then look at its result, the recorded
 * prompts and the password file itself. The place of that file matters: the hash belongs beside
 * the data, a sound one in the configuration folder is moved there if none is present, and an
 * unusable one blocks entry instead of counting as no password set.
 */
#include "authoring/FrmStart.h"
#include "authoring/PasswordGate.h"
#include "data/InstructorPassword.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"
#include "testing/FrmTBIA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {

// Gives empty bytes for a file that cannot be opened as well as for an empty one, so a comparison
// with real content fails in both cases.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A sound hash of "chalk" as the program stores it.
QByteArray hashOfChalk() {
    // Made once and kept, so all callers get the same bytes and the deliberately slow hashing is
    // not repeated. The temporary folders are gone afterwards; only the bytes are returned.
    static const QByteArray hash = [] {
        TempAppDirs dirs;
        InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
        return readAll(dirs.paths.passwordFile()).trimmed();
    }();
    return hash;
}

} // namespace

// The tests run the gate alone, except the last, which reaches it through the windows that open
// it.
class TestPasswordGate : public QObject {
    Q_OBJECT
private slots:
    void firstEntrySetsPassword_data();
    void firstEntrySetsPassword();
    void storedPasswordMustBeGiven();
    void changeNeedsCurrentPassword();
    void unusableFileRefusesEntry_data();
    void unusableFileRefusesEntry();
    void passwordLivesBesideTheData();
    void firstPromptNamesWhatItOpens_data();
    void firstPromptNamesWhatItOpens();
};

void TestPasswordGate::firstEntrySetsPassword_data() {
    QTest::addColumn<QStringList>("typed"); // answers to the input boxes; "<cancel>" cancels
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("message"); // start of the last message; empty: none

    QTest::newRow("same twice") << QStringList{"chalk", "chalk"} << true
                                << text(PasswordGate::kSetDone);
    // One answer is enough here: a password that is too short is refused before it is asked for
    // again.
    QTest::newRow("too short") << QStringList{"abc"} << false << text(PasswordGate::kTooShort);
    QTest::newRow("not the same") << QStringList{"chalk", "Chalk"} << false
                                  << text(PasswordGate::kMismatch);
    QTest::newRow("cancelled") << QStringList{"<cancel>"} << false << QString();
    QTest::newRow("second cancelled") << QStringList{"chalk", "<cancel>"} << false << QString();
    // OK on an empty box counts as a cancel, so there is no complaint that the password is too
    // short.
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

    // No password file exists yet, so enter() takes its first-run path: it asks twice, stores the
    // password and lets the user in.
    QCOMPARE(PasswordGate(ui, dirs.paths, PasswordGate::kAuthoring).enter(), entered);

    const InstructorPassword store(dirs.paths.passwordFile());
    // A password is stored exactly when entry was granted, so a failed first run leaves the next
    // one free to start over.
    QCOMPARE(store.isSet(), entered);
    if (entered)
        QVERIFY(store.verify(typed.first()));
    if (message.isEmpty())
        QVERIFY(ui.messages().isEmpty());
    else
        QVERIFY2(ui.lastMessage().startsWith(message), qPrintable(ui.lastMessage()));
    // Each prompt, the repeat included, must have the password flag set.
    for (const auto& call : ui.calls)
        if (call.kind == ScriptedInteraction::Kind::Input)
            QVERIFY(call.password);
    // All answers were used up, which fixes the number of prompts: two for "same twice", one for
    // "too short".
    QCOMPARE(ui.pending(), 0);
}

void TestPasswordGate::storedPasswordMustBeGiven() {
    TempAppDirs dirs;
    InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
    ScriptedInteraction ui;
    PasswordGate gate(ui, dirs.paths, PasswordGate::kAuthoring);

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
    // Built before a password exists and used to the end, so verify() has to go by the file as it
    // is at the time.
    const InstructorPassword store(dirs.paths.passwordFile());
    InstructorPassword(dirs.paths.passwordFile()).set(QStringLiteral("chalk"));
    ScriptedInteraction ui;
    PasswordGate gate(ui, dirs.paths, PasswordGate::kAuthoring);

    // All three answers are queued, though the wrong current password ends the change at the
    // first. Had the gate gone on, "board" would have been stored.
    ui.type(QStringLiteral("cheese")).type(QStringLiteral("board")).type(QStringLiteral("board"));
    QVERIFY(!gate.change());
    QCOMPARE(ui.lastMessage(), text(PasswordGate::kWrong));
    QVERIFY(store.verify(QStringLiteral("chalk")));

    // This drops the two answers left over as well; otherwise "board" would be given as the
    // current password.
    ui.clear();
    ui.type(QStringLiteral("chalk")).type(QStringLiteral("board")).type(QStringLiteral("board"));
    QVERIFY(gate.change());
    QCOMPARE(ui.lastMessage(), text(PasswordGate::kChangeDone));
    QVERIFY(store.verify(QStringLiteral("board")));
    QVERIFY(!store.verify(QStringLiteral("chalk")));
}

void TestPasswordGate::unusableFileRefusesEntry_data() {
    QTest::addColumn<QString>("kind"); // "folder", "fifo" or "bytes"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("oldPlace");  // in the configuration folder instead
    QTest::addColumn<QString>("reason"); // part of the message; empty: the system's text

    const QByteArray sound = hashOfChalk();
    // The encoded hash carries its own costs as text, and checking a password against it means
    // paying them. The altered copies ask for 64 times the memory (65536 to 4194304 KiB), 200
    // times the passes (2 to 400) and four lanes instead of one.
    QByteArray costlyMemory = sound, costlyTime = sound, twoLanes = sound;
    costlyMemory.replace("m=65536,", "m=4194304,");
    costlyTime.replace(",t=2,", ",t=400,");
    twoLanes.replace(",p=1$", ",p=4$");
    // replace() does nothing when the text is not found. If the program's own costs change, this
    // check fails instead of letting the rows test a sound hash.
    QVERIFY(costlyMemory != sound && costlyTime != sound && twoLanes != sound);

    // Root reads any file whatever its mode: a folder in its place cannot be read by anyone.
    QTest::newRow("unreadable: a folder") << "folder" << QByteArray() << false << QString();
    if (geteuid() != 0)
        QTest::newRow("no read permission") << "unreadable" << hashOfChalk() << false << QString();
    // Opening a FIFO for reading normally waits until something opens it for writing, so the kind
    // of file has to be found out before it is read.
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << false << "not an ordinary file";
    QTest::newRow("empty") << "bytes" << QByteArray() << false << "is empty";
    QTest::newRow("blank lines") << "bytes" << QByteArray("\n \n") << false << "is empty";
    QTest::newRow("not a hash") << "bytes" << QByteArray("chalk\n") << false << "is damaged";
    QTest::newRow("cut short") << "bytes" << sound.left(sound.size() - 20) << false << "is damaged";
    QTest::newRow("other scheme") << "bytes"
                                  << QByteArray(
                                         "$2y$10$abcdefghijklmnopqrstuu5Ou1ZvSb0iGbgcPDRnmiiM4"
                                         "kKM3e8Wq")
                                  << false << "is damaged";
    QTest::newRow("too long") << "bytes" << QByteArray(5000, 'a') << false << "is damaged";
    QTest::newRow("memory cost above ours") << "bytes" << costlyMemory << false << "more work";
    QTest::newRow("time cost above ours") << "bytes" << costlyTime << false << "more work";
    QTest::newRow("more lanes than ours") << "bytes" << twoLanes << false << "more work";
    // The length is given because the data begin with a zero byte; taken as a C string they would
    // be empty and the row would test the wrong case.
    QTest::newRow("damaged in the old place")
        << "bytes" << QByteArray("\x00\x01garbage", 9) << true << "is damaged";
}

void TestPasswordGate::unusableFileRefusesEntry() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, oldPlace);
    QFETCH(QString, reason);
    TempAppDirs dirs;
    QVERIFY(QDir().mkpath(dirs.paths.dataDir) && QDir().mkpath(dirs.paths.configDir));
    const QString file = oldPlace ? dirs.paths.oldPasswordFile() : dirs.paths.passwordFile();
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    else
        writeAll(file, bytes);
    // The last branch above has written a sound hash for this row; now only the file's mode stands
    // in the way.
    if (kind == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));

    // Neither entry nor a change of password gets past it, and the first-run
    // question is never asked: nothing is typed, no password is stored.
    for (const bool change : {false, true}) {
        ScriptedInteraction ui;
        PasswordGate gate(ui, dirs.paths, PasswordGate::kAuthoring);
        QVERIFY(!(change ? gate.change() : gate.enter()));
        QCOMPARE(ui.calls.size(), 1);
        const auto& call = ui.calls.first();
        QCOMPARE(call.kind, ScriptedInteraction::Kind::Message);
        QCOMPARE(call.icon, UserInteraction::Icon::Critical);
        QVERIFY2(call.text.contains(QLatin1Char('"') + file + QLatin1Char('"')),
                 qPrintable(call.text));
        // An empty reason is contained in any text, so rows with the system's own wording pass
        // this line whatever that wording is.
        QVERIFY2(call.text.contains(reason), qPrintable(call.text));
        QVERIFY(call.text.endsWith(text(InstructorPassword::kRefused)));
    }
    QFileInfo info(file);
    // The refusal must leave what it found: the folder still a folder, the bytes unchanged, the
    // mode as set.
    QCOMPARE(info.isDir(), kind == QLatin1String("folder"));
    if (kind == QLatin1String("bytes"))
        QCOMPARE(readAll(file), bytes);
    else if (kind == QLatin1String("unreadable"))
        QCOMPARE(QFile::permissions(file) & QFileDevice::ReadOwner, QFileDevice::Permissions());
    // A damaged hash in the old place is not moved beside the data.
    if (oldPlace)
        QVERIFY(!QFileInfo::exists(dirs.paths.passwordFile()));
}

void TestPasswordGate::passwordLivesBesideTheData() {
    TempAppDirs dirs;
    const QByteArray chalk = hashOfChalk();

    // A hash in the old place (the configuration folder) is read and moved.
    writeAll(dirs.paths.oldPasswordFile(), chalk + '\n');
    {
        ScriptedInteraction ui;
        ui.type(QStringLiteral("chalk"));
        QVERIFY(PasswordGate(ui, dirs.paths, PasswordGate::kAuthoring).enter());
        // This is the prompt for a stored password, so the old file was taken into account before
        // the gate decided whether one is set.
        QCOMPARE(ui.calls.first().text, text(PasswordGate::kEnterPrompt));
    }
    QVERIFY(!QFileInfo::exists(dirs.paths.oldPasswordFile()));
    QCOMPARE(readAll(dirs.paths.passwordFile()).trimmed(), chalk);
    QCOMPARE(QFileInfo(dirs.paths.passwordFile()).absolutePath(), dirs.paths.dataDir);
    // Readable wherever the data are; written by its owner only.
    QCOMPARE(QFile::permissions(dirs.paths.passwordFile()) &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                 QFileDevice::ReadOther);

    // Another station, or a fresh configuration folder, meets the same password,
    // not the first-run question.
    AppPaths fresh = dirs.paths;
    // Only the configuration folder differs; the data folder, where the hash now lies, is shared.
    fresh.configDir = dirs.file(QStringLiteral("fresh-config"));
    {
        ScriptedInteraction ui;
        ui.type(QStringLiteral("chalk"));
        QVERIFY(PasswordGate(ui, fresh, PasswordGate::kAuthoring).enter());
        QCOMPARE(ui.calls.size(), 1);
        QCOMPARE(ui.calls.first().text, text(PasswordGate::kEnterPrompt));
    }

    // An old hash never replaces the one beside the data, and is left as it is.
    InstructorPassword(dirs.file(QStringLiteral("elsewhere.pwd"))).set(QStringLiteral("board"));
    // Made in a separate file, so that a sound hash of another password can be put in the old
    // place without touching the one in use.
    const QByteArray board = readAll(dirs.file(QStringLiteral("elsewhere.pwd")));
    writeAll(dirs.paths.oldPasswordFile(), board);
    {
        ScriptedInteraction ui;
        ui.type(QStringLiteral("board"));
        QVERIFY(!PasswordGate(ui, dirs.paths, PasswordGate::kAuthoring).enter());
        QCOMPARE(ui.lastMessage(), text(PasswordGate::kWrong));
    }
    QCOMPARE(readAll(dirs.paths.passwordFile()).trimmed(), chalk);
    QCOMPARE(readAll(dirs.paths.oldPasswordFile()), board);
}

void TestPasswordGate::firstPromptNamesWhatItOpens_data() {
    // The testing module's Instructor Utilities, else the authoring program.
    QTest::addColumn<bool>("utilities");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("authoring, from the start window")
        << false
        << "No instructor password has been set yet. It guards the authoring program.\n\n"
           "Choose the instructor password:";
    QTest::newRow("instructor utilities, from the testing module")
        << true
        << "No instructor password has been set yet. It guards the instructor utilities.\n\n"
           "Choose the instructor password:";
}

void TestPasswordGate::firstPromptNamesWhatItOpens() {
    QFETCH(bool, utilities);
    QFETCH(QString, prompt);
    test::AppFixture f; // no password set yet
    FrmStart start(f.state, f.ui);
    start.show();
    // Queued before the click, since the prompt comes during it. Cancelling ends the gate at its
    // first prompt, the one under test.
    f.ui.cancelInput();
    if (utilities) {
        // The testing window opens without a password; the gate is met at its instructor button.
        start.enterTesting();
        QVERIFY(start.testingWindow());
        start.testingWindow()->cmdInstructor->click();
    } else {
        start.pctAuthoring->click();
    }
    QCOMPARE(f.ui.calls.size(), 1);
    QCOMPARE(f.ui.calls.first().kind, ScriptedInteraction::Kind::Input);
    QVERIFY(f.ui.calls.first().password);
    QCOMPARE(f.ui.calls.first().text, prompt);
    // Cancelled: nothing opened, no password stored.
    QVERIFY(!start.mainWindow());
    QVERIFY(!InstructorPassword(f.dirs.paths.passwordFile()).isSet());
    if (start.testingWindow())
        start.testingWindow()->close();
}

QTEST_MAIN(TestPasswordGate)
#include "tst_passwordgate.moc"
