// The backup and compact window: its questions and messages, a cancelled
// dialog, and a file that is open.
#include "authoring/FrmEdit.h"
#include "authoring/Mditb.h"
#include "common/QtInteraction.h"
#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "fileutil/FrmBack.h"
#include "support/AppFixture.h"
#include "support/TestBank.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;
using Kind = test::ScriptedInteraction::Kind;

namespace {

// Each test builds its own, so no file or scripted answer passes from one row to the next. The
// base supplies state and ui and is constructed before w, which needs both. The bank is created
// only in the constructor body, after the window.
struct Fixture : test::AppFixture {
    QString bank;
    FrmBack w{state, ui};

    Fixture() {
        bank = newBank(QStringLiteral("biology.tbd"));
        test::fillBank(bank, 3, {{QStringLiteral("Unit 1"), {1, 2}}});
    }

    // A file that can't be opened gives an empty array, so an absent file compares equal to itself
    // before and after a click. An empty file can't be told from a missing one this way.
    QByteArray bytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// Qt Test runs the private slots as tests and pairs each "_data" slot with the one it is named
// after, so the two must be renamed together.
class TestFrmBack : public QObject {
    Q_OBJECT
private slots:
    void backup_data();
    void backup();
    void cancelledDialogDoesNothing_data();
    void cancelledDialogDoesNothing();
    void compactsTheResultsDatabase();
    void resultsOnServerLeaveTheirFilesAlone_data();
    void resultsOnServerLeaveTheirFilesAlone();
    void refusesTheBankOpenInTheEditor();
    void compactFailureShowsTheTextAlone();
    void promptShowsItsAmpersand();
};

void TestFrmBack::backup_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("typed");     // "@" is the bank's folder; empty: the box is cancelled
    QTest::addColumn<QString>("target");    // the backup's name in the bank's folder
    QTest::addColumn<int>("answer");        // to the overwrite question; -1 none asked
    QTest::addColumn<QStringList>("shown"); // messages after the question
    QTest::addColumn<bool>("written");

    // The "@" stays in the expected text until backup() puts in the temporary folder, which is
    // known only at run time. With folder /tmp/x, "new path" expects "Backup complete", a line
    // break and /tmp/x/copy.tbd.
    const QString done = QStringLiteral("Backup complete\n@/");
    QTest::newRow("new path") << false << "@/copy.tbd"
                              << "copy.tbd" << -1 << QStringList{done + "copy.tbd"} << true;
    QTest::newRow("existing, Yes replaces it and says where")
        << true << "@/copy.tbd"
        << "copy.tbd" << int(Answer::Yes) << QStringList{done + "copy.tbd"} << true;
    QTest::newRow("existing, No keeps the old file")
        << true << "@/copy.tbd"
        << "copy.tbd" << int(Answer::No) << QStringList{text(fileutil::kBackupCancelled)} << false;
    QTest::newRow("cancelled input box") << false << ""
                                         << "copy.tbd" << -1 << QStringList{} << false;
    // Relative names land beside the file backed up, never in the folder the
    // program was started from; the prompt's own example among them.
    QTest::newRow("bare name") << false << "mybackup.tbd"
                               << "mybackup.tbd" << -1 << QStringList{done + "mybackup.tbd"}
                               << true;
    QTest::newRow("the prompt's example")
        << false << "a:mybackup.tbd"
        << "a:mybackup.tbd" << -1 << QStringList{done + "a:mybackup.tbd"} << true;
    // The message must show the cleaned path: "old/../copy.tbd" is reported as copy.tbd directly
    // in the bank's folder.
    QTest::newRow("relative folder") << false << "old/../copy.tbd"
                                     << "copy.tbd" << -1 << QStringList{done + "copy.tbd"} << true;
}

void TestFrmBack::backup() {
    QFETCH(bool, targetExists);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, written);

    Fixture f;
    const QString folder = f.dirs.root.path();
    // Gives the "old/../copy.tbd" row a real folder to pass through; POSIX systems refuse such a
    // path when "old" is absent.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("old")));
    const QString path = f.dirs.file(target);
    // The existing target is a valid bank filled differently from the fixture's (1 and no list,
    // against 3 and "Unit 1"), so the row comparison at the end can tell a replaced file from a
    // kept one.
    if (targetExists) {
        questionbank::createFromShell(f.state.paths.templateShell(), path);
        test::fillBank(path, 1, {});
    }
    const QByteArray before = f.bytes(path);
    // Lists the process's working directory, so that a relative name resolved there instead of
    // beside the bank shows up as an extra file at the end.
    const QStringList startFolder = QDir::current().entryList(QDir::Files);

    // The whole dialogue runs inside click(), so its answers are queued beforehand: the file, then
    // the name, then the reply to the overwrite question.
    f.ui.chooseOpen(f.bank);
    if (typed.isEmpty())
        f.ui.cancelInput();
    else
        f.ui.type(QString(typed).replace(QLatin1Char('@'), folder));
    if (answer >= 0)
        f.ui.answer(Answer(answer));
    f.w.cmdBack->click();

    QCOMPARE(f.ui.pending(), 0);
    QCOMPARE(f.ui.unscripted, QStringList{});
    const auto& calls = f.ui.calls;
    QCOMPARE(calls.at(0).text, text(FrmBack::kBackupTitle));
    QCOMPARE(calls.at(0).dir, f.state.paths.dataDir);
    QCOMPARE(calls.at(0).filters, QStringList{text(FrmBack::kBackupFilter)});
    QCOMPARE(calls.at(1).text, text(fileutil::kBackupPrompt));
    // Calls 0 and 1 are the file dialog and the input box. Messages therefore start at index 2, or
    // at 3 when the overwrite question takes 2.
    int next = 2;
    if (answer >= 0) {
        // The question is titled with the existing file's name.
        QCOMPARE(calls.at(next).text, text(fileutil::kOverwriteQuestion));
        QCOMPARE(calls.at(next).title, target);
        QCOMPARE(calls.at(next).buttons, UserInteraction::Buttons::YesNo);
        ++next;
    }
    QStringList after;
    for (int i = next; i < calls.size(); ++i)
        after << calls.at(i).text;
    // Compares the whole remaining list in order, so a surplus or missing message fails as well as
    // a wrong one.
    QCOMPARE(after, shown.replaceInStrings(QStringLiteral("@"), folder));

    // A written copy is compared by its rows, which doesn't require identical bytes. An unwritten
    // target must keep its exact bytes, or stay absent.
    if (written) {
        QCOMPARE(test::bankRows(path), test::bankRows(f.bank));
    } else {
        QCOMPARE(f.bytes(path), before);
    }
    QCOMPARE(QDir::current().entryList(QDir::Files), startFolder);
}

void TestFrmBack::cancelledDialogDoesNothing_data() {
    QTest::addColumn<bool>("compact");  // "Compact DB", else "Backup DB"
    QTest::addColumn<bool>("backedUp"); // a backup chose the bank before
    QTest::newRow("Backup DB after a backup") << false << true;
    QTest::newRow("Compact DB after a backup") << true << true;
    QTest::newRow("Compact DB before any choice") << true << false;
}

void TestFrmBack::cancelledDialogDoesNothing() {
    QFETCH(bool, compact);
    QFETCH(bool, backedUp);
    Fixture f;
    // This backup leaves the window with a bank already chosen once; the cancelled click that
    // follows must not fall back on it.
    if (backedUp) {
        f.ui.chooseOpen(f.bank).type(f.dirs.file(QStringLiteral("copy.tbd")));
        f.w.cmdBack->click();
        QCOMPARE(f.ui.messages(),
                 QStringList{QStringLiteral("Backup complete\n") + f.dirs.file("copy.tbd")});
        // Drops the three calls of the backup, so that the count below covers the cancelled click
        // alone.
        f.ui.clear();
    }
    const QByteArray bank = f.bytes(f.bank);
    // Hidden files are listed too, so a leftover work file with a leading dot would be noticed.
    const QStringList files = QDir(f.dirs.root.path()).entryList(QDir::Files | QDir::Hidden);

    (compact ? f.w.cmdRepair : f.w.cmdBack)->click(); // the dialog finds no answer: cancelled

    QCOMPARE(f.ui.calls.size(), 1);
    QCOMPARE(f.ui.calls.at(0).kind, Kind::OpenFile);
    QCOMPARE(f.ui.calls.at(0).text, text(compact ? FrmBack::kCompactTitle : FrmBack::kBackupTitle));
    QCOMPARE(f.ui.calls.at(0).filters,
             QStringList{text(compact ? FrmBack::kCompactFilter : FrmBack::kBackupFilter)});
    QCOMPARE(f.bytes(f.bank), bank);
    QCOMPARE(QDir(f.dirs.root.path()).entryList(QDir::Files | QDir::Hidden), files);
}

void TestFrmBack::compactsTheResultsDatabase() {
    Fixture f;
    {
        // The inner scope ends this connection before the click, so the test itself doesn't hold
        // the file open while it is compacted.
        Database db = Database::open(f.state.paths.resultsDb(), DbKind::Shared);
        db.exec(QStringLiteral("INSERT INTO student (id, lastname) VALUES ('s1', 'Ng')"));
    }
    f.ui.chooseOpen(f.state.paths.resultsDb());
    f.w.cmdRepair->click();
    QCOMPARE(f.ui.messages(), QStringList{text(fileutil::kCompactComplete)});
    // Opens the path afresh, so the row is read from whatever file stands there after compacting.
    const Database db = Database::open(f.state.paths.resultsDb(), DbKind::Shared);
    QCOMPARE(db.scalar(QStringLiteral("SELECT lastname FROM student WHERE id = 's1'")).toString(),
             QStringLiteral("Ng"));
}

void TestFrmBack::resultsOnServerLeaveTheirFilesAlone_data() {
    QTest::addColumn<bool>("compact"); // "Compact DB", else "Backup DB"
    QTest::addColumn<QString>("name"); // the file chosen, in the application directory
    QTest::addColumn<bool>("advised"); // the server's backup is named, nothing else happens

    QTest::newRow("Backup DB of the results file") << false << "tbstudnt.sdb" << true;
    QTest::newRow("Compact DB of the results file") << true << "tbstudnt.sdb" << true;
    QTest::newRow("Compact DB of the file options") << true << "FOpt.sdb" << true;
    QTest::newRow("Compact DB of a question bank") << true << "" << false;
}

// With the results on a server the files of the application directory are not
// the results: choosing one names the server's own backup and leaves it as it
// is, asking nothing more; question banks are compacted as before.
void TestFrmBack::resultsOnServerLeaveTheirFilesAlone() {
    QFETCH(bool, compact);
    QFETCH(QString, name);
    QFETCH(bool, advised);
    Fixture f;
    // Set after the window was built, so the advice appears only if the click consults the current
    // state.
    f.state.paths.resultsServer = QStringLiteral("host=exams.school.lan dbname=tobrin");
    const QString chosen = name.isEmpty() ? f.bank : f.state.paths.dataDir + u'/' + name;
    const QByteArray before = f.bytes(chosen);

    f.ui.chooseOpen(chosen);
    (compact ? f.w.cmdRepair : f.w.cmdBack)->click();

    if (!advised) {
        QCOMPARE(f.ui.messages(), QStringList{text(fileutil::kCompactComplete)});
        return;
    }
    // The size is checked first because at(1) needs a second call; a failed QCOMPARE leaves the
    // function.
    QCOMPARE(f.ui.calls.size(), 2); // the file dialog and the advice, no name asked
    QCOMPARE(f.ui.calls.at(1).kind, Kind::Message);
    const QString shown = f.ui.lastMessage();
    // The connection string has to appear unchanged inside double quotes: its space would
    // otherwise split it into two shell arguments.
    QVERIFY2(shown.contains(
                 QLatin1String("pg_dump \"host=exams.school.lan dbname=tobrin\" > results.sql")),
             qPrintable(shown));
    QCOMPARE(f.bytes(chosen), before);
}

void TestFrmBack::refusesTheBankOpenInTheEditor() {
    Fixture f;
    // Shares state and ui with the backup window. Declared after the fixture, it is destroyed
    // first, while both still exist.
    Mditb frame(f.state, f.ui);
    f.ui.chooseOpen(f.bank);
    frame.openCommand();
    QVERIFY(frame.editor());
    f.ui.clear();
    const QByteArray before = f.bytes(f.bank);

    f.ui.chooseOpen(f.bank);
    f.w.cmdRepair->click();
    QCOMPARE(f.ui.messages().size(), 1);
    const QString shown = f.ui.lastMessage();
    QVERIFY2(shown.contains(f.bank) && shown.contains(QLatin1String("open in Tobrin")),
             qPrintable(shown));
    QCOMPARE(f.bytes(f.bank), before);

    // The editor goes on saving into the file.
    QuestionSet& set = frame.editor()->questionSet();
    set.setValue(QField::Question, QStringLiteral("Edited after the refusal"));
    set.save();
    // A second connection reads what reached the file, not what the editor holds in memory.
    const Database db = questionbank::open(f.bank);
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT Question FROM Question WHERE DBQ = ?"), {set.currentDbq()})
            .toString(),
        QStringLiteral("Edited after the refusal"));
}

void TestFrmBack::compactFailureShowsTheTextAlone() {
    Fixture f;
    const QStringList rows = test::bankRows(f.bank);
    // Replaces the rename step with one that throws, so the compacting fails there without needing
    // a full disk. The error's text must reach the user with nothing added, and the bank's rows
    // must survive.
    f.w.setRenameStep([](const QString&, const QString&) {
        throw DbError(QStringLiteral("No space left on device"));
    });
    f.ui.chooseOpen(f.bank);
    f.w.cmdRepair->click();
    QCOMPARE(f.ui.messages(), QStringList{QStringLiteral("No space left on device")});
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Critical);
    QCOMPARE(test::bankRows(f.bank), rows);
}

// The input box of the real program shows the prompt's "&" as it stands: its
// label leads to the box, where a lone "&" would turn into a mnemonic.
void TestFrmBack::promptShowsItsAmpersand() {
    QtInteraction real;
    QString shown;
    QTimer poll;
    // input() blocks in the dialog's own event loop, so the label can be read only from a timer
    // started before the call. Until the box is up there is no modal widget and the tick does
    // nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        poll.stop();
        // For a label tied to an input field, the accessible name is the text as displayed: "&&"
        // is reported as "&", while a lone "&" is dropped. Plain text() would return the escaped
        // form.
        if (auto* label = box->findChild<QLabel*>())
            shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        // Closing counts as cancelling: it ends the modal loop, and input() returns without a
        // value, as the QVERIFY below expects.
        box->close();
    });
    poll.start(10);
    QVERIFY(!real.input(text(fileutil::kBackupPrompt)));
    QCOMPARE(shown,
             QStringLiteral("disk & Name.ext (xxxx.tbd) for backup file, example: a:mybackup.tbd"));
}

// Creates the QApplication that the widgets, timers and modal box need before any test runs.
QTEST_MAIN(TestFrmBack)
#include "tst_frmback.moc"
