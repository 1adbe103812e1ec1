/*
 * Drives the authoring main window through its menus, toolbar and recent-file entries, and checks
 * what the shared state, the settings file and the scripted dialogs hold afterwards. A test queues
 * its answers first and then triggers an action, since the window asks its questions while the
 * action runs; the recorded calls are read last. The recent list is loaded when the window is
 * built, so tests that need a prepared settings file write it before calling start(). Refusals are
 * checked from several sides, such as the message, the open file, the window mode and the recent
 * list.
 */
#include "authoring/FrmEdit.h"
#include "authoring/Frmopts.h"
#include "authoring/Mditb.h"
#include "authoring/SearchCommand.h"
#include "authoring/SortForm.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "fileutil/FrmBack.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <unistd.h>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {

// The window is held by pointer so that a test can prepare folders and settings first and build it
// later with start().
struct Fixture : test::AppFixture {
    std::unique_ptr<Mditb> w;

    // The window loads at once unless asked to wait (to prepare the settings file first).
    explicit Fixture(bool startWindow = true) {
        if (startWindow)
            start();
    }
    void start() { w = std::make_unique<Mditb>(state, ui); }

    // A file of the test folder holding `bytes`.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = dirs.file(name);
        QFile file(path);
        // A short write counts as a failure too, since a test may compare the bytes later. qFatal
        // stops the run, as a function returning a QString cannot use QVERIFY.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Makes a bank from the template shell without going through the window, so it leaves no
    // dialog calls behind and no recent entry.
    QString makeBank(const QString& name) const {
        const QString path = dirs.file(name);
        questionbank::createFromShell(dirs.paths.templateShell(), path);
        return path;
    }

    // Writes `paths` to the settings file as the recent-files list (before start()).
    RecentFiles saveRecent(const QStringList& paths) const {
        RecentFiles list;
        for (int i = 0; i < paths.size(); ++i)
            list.set(i, paths.at(i));
        list.save(dirs.paths.settingsFile());
        return list;
    }
    QByteArray settingsBytes() const {
        QFile ini(dirs.paths.settingsFile());
        // A settings file that cannot be opened reads as empty bytes, the same as an empty one.
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }

    // Captions of the visible recent entries, top to bottom.
    QStringList recentMenu() const {
        QStringList out;
        // mnuSelect holds the entries in slot order; unused ones are hidden, so visibility decides
        // what counts. The text is the caption, in which an & of the file name is doubled.
        for (QAction* a : w->mnuSelect)
            if (a->isVisible())
                out << a->text();
        return out;
    }

    void open(const QString& path) {
        // With a file open the window asks before closing it, so an OK is queued for that
        // question. With none open no question comes, and the answer would be left waiting in the
        // script.
        if (state.hasFile())
            ui.answer(UserInteraction::Answer::Ok);
        ui.chooseOpen(path);
        w->mnuOpen->trigger();
    }

    void showWindow() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void clickToolbar(ToolbarGroup* group, int button) {
        // Buttons are counted from 1 and stand 24 pixels apart. Button 3 gives x = 2 * 24 + 10 =
        // 58, within the third button's 48 to 71.
        const QPoint at((button - 1) * 24 + 10, 12);
        QTest::mousePress(group, Qt::LeftButton, {}, at);
        QTest::mouseRelease(group, Qt::LeftButton, {}, at);
    }
};

} // namespace

// Each test builds its own fixture with fresh folders, so the recent list begins empty unless the
// test saves one.
class TestMditb : public QObject {
    Q_OBJECT
private slots:
    void newCreatesQuestionBank_data();
    void newCreatesQuestionBank();
    void newOntoAnExistingFileMakesNothing();
    void titleAndIcon();
    void openedFilesListNewestFirstAndAreSaved();
    void recentEntryMovesToTopAndCancelKeepsFile();
    void reservedNameIsRefused_data();
    void reservedNameIsRefused();
    void newIntoUnwritableFolderShowsSystemError_data();
    void newIntoUnwritableFolderShowsSystemError();
    void openRefusesForeignFile();
    void cancelledOpenClosesCurrentFile();
    void failedOpenLeavesRecentListAsItWas_data();
    void failedOpenLeavesRecentListAsItWas();
    void goneRecentEntryOffersRemoval_data();
    void goneRecentEntryOffersRemoval();
    void nameWithLineBreakIsRefused();
    void backupButtonRefusedWhileFileOpenMenuIsNot();
    void printEntryWithoutFile();
    void sortSearchAndPreferencesWindows();
    void tipFollowsPointer();
};

void TestMditb::newCreatesQuestionBank_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("created");
    QTest::newRow("no extension") << "biology"
                                  << "biology.tbd";
    QTest::newRow("own extension kept") << "biology.qb"
                                        << "biology.qb";
    // The trailing dot is not doubled: the result is biology.tbd, not biology..tbd.
    QTest::newRow("ends in a dot") << "biology."
                                   << "biology.tbd";
}

void TestMditb::newCreatesQuestionBank() {
    QFETCH(QString, typed);
    QFETCH(QString, created);
    Fixture f;
    const QString path = f.dirs.file(created);

    f.ui.chooseSave(f.dirs.file(typed));
    f.w->mnuNew->trigger();

    QVERIFY(QFile::exists(path));
    // Nothing may be left under the name as typed. For "biology" the first part must hold; for
    // "biology.qb" typed and created are the same file, so the second part lets it pass.
    QVERIFY(!QFile::exists(f.dirs.file(typed)) || typed == created);
    questionbank::open(path); // a real question bank: throws otherwise
    QCOMPARE(f.state.currentFile, path);
    QCOMPARE(f.state.windowMode, QStringLiteral("edit"));
    QCOMPARE(f.recentMenu(), QStringList{path});

    // The dialog has to be the first call: with no file open, no question may come before it.
    const auto& dialog = f.ui.calls.first();
    QCOMPARE(dialog.kind, ScriptedInteraction::Kind::SaveFile);
    QCOMPARE(dialog.title, text(Mditb::kNewTitle));
    QCOMPARE(dialog.dir, f.dirs.paths.dataDir);
    QCOMPARE(dialog.filters, QStringList{text(Mditb::kFileFilter)});
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

// The name of a file that exists: refused at once, nothing touched, no
// question to replace it first.
void TestMditb::newOntoAnExistingFileMakesNothing() {
    Fixture f;
    const QString existing =
        f.writeFile(QStringLiteral("biology.tbd"), QByteArray("someone else's file"));
    // The typed name has no extension and biology.tbd is what exists, so the check for an existing
    // file must be made on the completed name.
    f.ui.chooseSave(f.dirs.file(QStringLiteral("biology")));
    f.w->mnuNew->trigger();

    QCOMPARE(f.ui.messages(), QStringList{text(Mditb::kNewFileExists).arg(existing)});
    // The first letter is left out so that both "Compact" and "compact" would be caught.
    QVERIFY(!f.ui.lastMessage().contains(QStringLiteral("ompact")));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("someone else's file"));
    QVERIFY(!f.state.hasFile());
    QVERIFY(!f.w->editor());
    QVERIFY(f.recentMenu().isEmpty());
    QCOMPARE(QDir(f.dirs.root.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("biology.tbd")}); // no scratch file either
}

// The title names the program once, the file's editor too; inner windows
// carry the program's icon rather than the toolkit's.
void TestMditb::titleAndIcon() {
    Fixture f;
    f.showWindow();
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Tobrin"));
    const QString path = f.makeBank(QStringLiteral("a.tbd"));
    f.open(path);
    QVERIFY(f.w->editor());
    // The path is taken out before counting, since a folder or file name could itself contain the
    // program's name.
    QCOMPARE(f.w->windowTitle().remove(path).count(QStringLiteral("Tobrin")), 1);

    QVERIFY(QApplication::windowIcon().isNull()); // so the icon below is the window's own
    QVERIFY(!f.w->windowIcon().isNull());
    const auto subWindows = f.w->mdiArea->subWindowList();
    QVERIFY(!subWindows.isEmpty());
    // Copies of one QIcon share their cache key, so equal keys show that the inner windows use the
    // main window's icon.
    for (QMdiSubWindow* sub : subWindows)
        QCOMPARE(sub->windowIcon().cacheKey(), f.w->windowIcon().cacheKey());
}

void TestMditb::openedFilesListNewestFirstAndAreSaved() {
    Fixture f;
    QVERIFY(f.recentMenu().isEmpty());

    const QString a = f.makeBank(QStringLiteral("a.tbd"));
    // The & tests the menu caption, where a single one would mark a shortcut key instead of being
    // shown.
    const QString b = f.makeBank(QStringLiteral("Tom & Jerry.tbd"));
    const QString c = f.makeBank(QStringLiteral("c.tbd"));
    f.open(a);
    f.open(b);
    f.open(c);

    QCOMPARE(f.state.currentFile, c);
    // Three files are opened but the question comes twice: nothing was open before the first.
    QCOMPARE(f.ui.messages().count(text(Mditb::kClosingQuestion)), 2);
    const QString bCaption = QString(b).replace(QStringLiteral("&"), QStringLiteral("&&"));
    QCOMPARE(f.recentMenu(), (QStringList{c, bCaption, a}));
    QCOMPARE(f.ui.calls.first().title, text(Mditb::kOpenTitle));
    QCOMPARE(f.ui.calls.first().dir, f.dirs.paths.dataDir);
    QCOMPARE(f.ui.calls.first().filters, QStringList{text(Mditb::kFileFilter)});

    // Closing the main window closes the file, which writes the list.
    f.w->close();
    QVERIFY(!f.state.hasFile());
    // Read afresh from disk. The saved path has its single &, as the doubling belongs to the
    // caption alone.
    QCOMPARE(RecentFiles::load(f.dirs.paths.settingsFile()).paths(), (QStringList{c, b, a}));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestMditb::recentEntryMovesToTopAndCancelKeepsFile() {
    // Five banks in the settings file before the window loads: e, d, c, b, a.
    Fixture f(false);
    QStringList files;
    // The list has e at index 0 and a at index 4; the expected orders below are given by these
    // indexes.
    for (const char* n : {"e", "d", "c", "b", "a"})
        files << f.makeBank(QString::fromLatin1(n) + QStringLiteral(".tbd"));
    f.saveRecent(files);
    f.start();
    QCOMPARE(f.recentMenu(), files);

    // Third entry with no file open: moves to the top, 1 and 2 shift down, 4 and 5 stay.
    f.w->mnuSelect[2]->trigger();
    QCOMPARE(f.state.currentFile, files[2]);
    QCOMPARE(f.recentMenu(), (QStringList{files[2], files[0], files[1], files[3], files[4]}));

    // With a file open the closing question comes first; Cancel changes nothing.
    f.ui.answer(UserInteraction::Answer::Cancel);
    // Index 3 is b in the present menu, c e d b a. Cancel leaves that order; the same entry chosen
    // with OK below gives b c e d a.
    f.w->mnuSelect[3]->trigger();
    QCOMPARE(f.state.currentFile, files[2]);
    QCOMPARE(f.recentMenu(), (QStringList{files[2], files[0], files[1], files[3], files[4]}));

    f.ui.answer(UserInteraction::Answer::Ok);
    f.w->mnuSelect[3]->trigger();
    QCOMPARE(f.state.currentFile, files[3]);
    QCOMPARE(f.recentMenu(), (QStringList{files[3], files[2], files[0], files[1], files[4]}));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestMditb::reservedNameIsRefused_data() {
    QTest::addColumn<bool>("viaNew");
    QTest::newRow("Open") << false;
    QTest::newRow("New") << true;
}

void TestMditb::reservedNameIsRefused() {
    QFETCH(bool, viaNew);
    Fixture f;
    if (viaNew) {
        // A folder of its own, so that "not created" can be seen.
        QVERIFY(QDir().mkpath(f.dirs.file(QStringLiteral("fresh"))));
        // The reserved name is refused in a folder where no such file exists, so it is the name
        // that counts and not a clash with a file.
        const QString target = f.dirs.file(QStringLiteral("fresh/tmshell.tpl"));
        f.ui.chooseSave(target);
        f.w->mnuNew->trigger();
        QVERIFY(!QFile::exists(target));
    } else {
        f.ui.chooseOpen(f.dirs.paths.templateShell());
        f.w->mnuOpen->trigger();
    }
    QCOMPARE(f.ui.lastMessage(), text(questionbank::kReservedNameMessage));
    QVERIFY(!f.state.hasFile());
    QVERIFY(f.state.windowMode.isEmpty());
    QVERIFY(f.recentMenu().isEmpty());
}

void TestMditb::newIntoUnwritableFolderShowsSystemError_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    // Root writes into read-only folders, so that row needs an ordinary user.
    if (geteuid() != 0)
        QTest::newRow("read-only folder") << "locked" << true;
    QTest::newRow("folder is a file") << "plain.txt" << false;
}

void TestMditb::newIntoUnwritableFolderShowsSystemError() {
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    Fixture f;
    const QString dir = f.dirs.file(folder);
    if (readOnly) {
        QVERIFY(QDir().mkpath(dir));
        // Read and execute allow listing and entering the folder; without write permission no file
        // can be created in it.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        // An ordinary file stands where the folder should be, which makes the path fail for root
        // too.
        QFile plain(dir);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("text");
    }
    const QString target = dir + QStringLiteral("/biology.tbd");

    // The text the system gives for this failure.
    QString expected;
    // Runs the creation directly to obtain the system's wording, which differs with the kind of
    // failure. If it did not throw, expected would stay empty and the next check would stop the
    // test.
    try {
        questionbank::createFromShell(f.dirs.paths.templateShell(), target);
    } catch (const DbError& e) {
        expected = e.message();
    }
    QVERIFY(!expected.isEmpty());

    // Typed without the extension; the window completes it to the target used above, so the two
    // texts can be compared.
    f.ui.chooseSave(dir + QStringLiteral("/biology"));
    f.w->mnuNew->trigger();

    // The texts may name a scratch file with a random part; the rest must match.
    const QRegularExpression randomPart(QStringLiteral("[-_.][0-9A-Za-z]{6,}\\b"));
    // Both texts are masked alike: a part such as ".k3Xw9Q" becomes "*" in each. The expected text
    // is copied first because replace() changes the string it is called on.
    QCOMPARE(f.ui.lastMessage().replace(randomPart, QStringLiteral("*")),
             QString(expected).replace(randomPart, QStringLiteral("*")));
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Critical);
    QVERIFY(!QFile::exists(target));
    if (readOnly) {
        // Hidden entries are listed as well, so a scratch file with a leading dot would show.
        QVERIFY(
            QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
        // Write permission is given back so that the temporary folder can be cleared away
        // afterwards.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    }
    QVERIFY(!f.state.hasFile());
    QVERIFY(f.state.windowMode.isEmpty());
    QVERIFY(f.recentMenu().isEmpty());
}

void TestMditb::openRefusesForeignFile() {
    Fixture f;
    const QString path = f.writeFile(QStringLiteral("notes.tbd"),
                                     QByteArray("These are my notes, not a question bank.\n"));

    f.open(path);

    const QString shown = f.ui.lastMessage();
    // The message must go on after its fixed opening, so a reason for the failure has to be shown
    // too.
    QVERIFY2(shown.startsWith(text(Mditb::kNotTobrinFile)) &&
                 shown.size() > int(qstrlen(Mditb::kNotTobrinFile)),
             qPrintable(shown));
    QVERIFY(!f.state.hasFile());
    QVERIFY(f.state.windowMode.isEmpty());
}

void TestMditb::cancelledOpenClosesCurrentFile() {
    Fixture f;
    const QString a = f.makeBank(QStringLiteral("a.tbd"));
    f.open(a);
    QCOMPARE(f.state.currentFile, a);

    // OK to the closing question, then no file chosen: the open file is closed
    // and the failure is shown.
    f.ui.answer(UserInteraction::Answer::Ok);
    // No path has been queued for the dialog, which counts as choosing none. The file is not
    // opened again after that.
    f.w->mnuOpen->trigger();
    QVERIFY(!f.state.hasFile());
    QVERIFY(f.state.windowMode.isEmpty());
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Critical);
    // Closing the file wrote the list, so the bank is still remembered though nothing is open.
    QCOMPARE(RecentFiles::load(f.dirs.paths.settingsFile()).paths(), QStringList{a});
}

void TestMditb::failedOpenLeavesRecentListAsItWas_data() {
    QTest::addColumn<QString>("kind");  // what is at the path: "foreign", "missing" or "folder"
    QTest::addColumn<bool>("fromList"); // chosen as recent entry 1 rather than with Open
    QTest::newRow("foreign file") << "foreign" << false;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("foreign file from the list") << "foreign" << true;
}

void TestMditb::failedOpenLeavesRecentListAsItWas() {
    QFETCH(QString, kind);
    QFETCH(bool, fromList);
    Fixture f(false);
    const QString a = f.makeBank(QStringLiteral("a.tbd"));
    const QString b = f.makeBank(QStringLiteral("b.tbd"));
    // Only the path is formed here; for "missing" nothing is put there.
    const QString bad = f.dirs.file(QStringLiteral("bad.tbd"));
    if (kind == QLatin1String("foreign")) {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Not a question bank.\n");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(bad));
    }
    // From the list, the bad path is the second entry, index 1, which is the one triggered below.
    const RecentFiles saved = f.saveRecent({a, fromList ? bad : b});
    // The raw bytes catch a rewrite of the settings file that comparing the loaded lists would not
    // show.
    const QByteArray iniBefore = f.settingsBytes();
    f.start();
    const QStringList before = f.recentMenu();

    if (fromList)
        f.w->mnuSelect[1]->trigger();
    else
        f.open(bad);

    QVERIFY2(f.ui.lastMessage().startsWith(text(Mditb::kNotTobrinFile)),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(!f.state.hasFile());
    QCOMPARE(f.recentMenu(), before);
    QCOMPARE(f.state.recentFiles, saved);
    QCOMPARE(f.settingsBytes(), iniBefore);
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestMditb::goneRecentEntryOffersRemoval_data() {
    QTest::addColumn<bool>("remove");
    QTest::newRow("Yes removes it") << true;
    QTest::newRow("No keeps it") << false;
}

void TestMditb::goneRecentEntryOffersRemoval() {
    QFETCH(bool, remove);
    Fixture f(false);
    const QString a = f.makeBank(QStringLiteral("a.tbd"));
    const QString gone = f.dirs.file(QStringLiteral("gone.tbd"));
    const QString c = f.makeBank(QStringLiteral("c.tbd"));
    const RecentFiles saved = f.saveRecent({a, gone, c});
    f.start();
    f.w->mnuSelect[0]->trigger(); // a is open
    QCOMPARE(f.state.currentFile, a);
    // Drops the calls made while opening a, so that just the question about the gone entry is
    // counted.
    f.ui.clear();

    f.ui.answer(remove ? UserInteraction::Answer::Yes : UserInteraction::Answer::No);
    f.w->mnuSelect[1]->trigger();

    // Asked about the entry only; the open file was never closed for it.
    QCOMPARE(f.ui.calls.size(), 1);
    QCOMPARE(f.ui.calls.first().text, gone + text(Mditb::kNoLongerExists));
    QCOMPARE(f.ui.calls.first().buttons, UserInteraction::Buttons::YesNo);
    QCOMPARE(f.state.currentFile, a);
    const QStringList expected = remove ? QStringList{a, c} : QStringList{a, gone, c};
    QCOMPARE(f.recentMenu(), expected);
    // Read while a is still open: the removal is on disk at once and does not wait for the file to
    // close.
    QCOMPARE(RecentFiles::load(f.dirs.paths.settingsFile()).paths(),
             remove ? expected : saved.paths());
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestMditb::nameWithLineBreakIsRefused() {
    Fixture f;
    // A line break is legal in a Unix file name, so such a bank can exist and be chosen.
    const QString path = f.makeBank(QStringLiteral("two\nlines.tbd"));
    f.open(path);
    QCOMPARE(f.ui.lastMessage(), text(Mditb::kLineBreakInName) + path);
    QVERIFY(!f.state.hasFile());
    QVERIFY(f.state.windowMode.isEmpty());
    QVERIFY(f.recentMenu().isEmpty());
    // The settings file was not there before, and a refused name must not cause it to be written.
    QVERIFY(!QFile::exists(f.dirs.paths.settingsFile()));
}

void TestMditb::backupButtonRefusedWhileFileOpenMenuIsNot() {
    Fixture f;
    f.showWindow();
    const QString refused = text(Mditb::kBackupRefused);

    // Without a file the button opens the window, not blocking.
    f.clickToolbar(f.w->pctFile, 3);
    QCOMPARE(f.ui.messages(), QStringList{});
    auto* window = f.w->findChild<FrmBack*>();
    QVERIFY(window && window->isVisible() && !window->isModal());
    window->close();

    f.open(f.makeBank(QStringLiteral("a.tbd")));
    f.ui.calls.clear();
    f.clickToolbar(f.w->pctFile, 3);
    QCOMPARE(f.ui.messages(), QStringList{refused});
    // The window closed above goes away once the event loop runs, so this waits. Finding none then
    // shows that the refused button opened no new one.
    QTRY_VERIFY(!f.w->findChild<FrmBack*>());

    // The menu entry opens it blocking.
    f.ui.calls.clear();
    // File a is still open here, which the menu entry allows and the button does not. trigger()
    // returns with the modal window up, so the test can go on and close it.
    f.w->mnuBackUp->trigger();
    QCOMPARE(f.ui.messages(), QStringList{});
    window = f.w->findChild<FrmBack*>();
    QVERIFY(window && window->isVisible() && window->isModal());
    window->close();
}

void TestMditb::printEntryWithoutFile() {
    Fixture f;
    f.showWindow();
    f.w->mnuPrint->trigger();
    // Button 4 must give the same message as the menu entry, hence exactly two in the list.
    f.clickToolbar(f.w->pctFile, 4);
    QCOMPARE(f.ui.messages(),
             (QStringList{text(Mditb::kPleaseOpenFile), text(Mditb::kPleaseOpenFile)}));
}

void TestMditb::sortSearchAndPreferencesWindows() {
    Fixture f;
    f.showWindow();
    f.clickToolbar(f.w->pctSrch, 1);
    QCOMPARE(f.ui.lastMessage(), text(Mditb::kPleaseOpenFile));

    f.w->mnuPreferences->trigger();
    auto* prefs = f.w->findChild<Frmopts*>();
    QVERIFY(prefs && prefs->isVisible() && prefs->isModal());
    prefs->close();

    f.open(f.makeBank(QStringLiteral("a.tbd")));
    QVERIFY(f.w->editor());

    // Search works on the editor's questions: a cancelled search string still
    // ends with the closing message.
    f.ui.cancelInput();
    f.clickToolbar(f.w->pctSrch, 1);
    QCOMPARE(f.ui.lastMessage(), text(search::kNoSearchString));

    // The sort window is not modal; its order reaches the editor and the label.
    f.clickToolbar(f.w->pctSort, 1);
    QPointer<SortForm> sort = f.w->findChild<SortForm*>();
    QVERIFY(sort && sort->isVisible() && !sort->isModal());
    // Option button 4 stands for entry 4 of kSortOptions: the label gets its description and the
    // question set its clause, so the two arrays must keep the same order.
    sort->optSort[4]->click();
    sort->cmdSort->click();
    QCOMPARE(f.w->lblsort->text(), QString::fromLatin1(kSortOptions[4].description));
    QCOMPARE(f.w->editor()->questionSet().sortClause(),
             QString::fromLatin1(kSortOptions[4].clause));

    // One left open closes with the file.
    QTRY_VERIFY(!sort);
    f.clickToolbar(f.w->pctSort, 1);
    sort = f.w->findChild<SortForm*>();
    QVERIFY(sort);
    // Leaving through the editor's own button asks the closing question as well.
    f.ui.answer(UserInteraction::Answer::Ok);
    f.w->editor()->cmdExit->click();
    QVERIFY(!f.state.hasFile());
    QTRY_VERIFY(!sort);
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestMditb::tipFollowsPointer() {
    Fixture f;
    f.showWindow();
    QVERIFY(f.w->lblTip->text().isEmpty());

    // x = 34 lies on the group's second button. QTRY_COMPARE keeps the event loop running until
    // the move has been handled.
    QTest::mouseMove(f.w->pctFile, QPoint(24 + 10, 12));
    QTRY_COMPARE(f.w->lblTip->text(), QStringLiteral("Open"));
    QTest::mouseMove(f.w->pctExit, QPoint(10, 12));
    QTRY_COMPARE(f.w->lblTip->text(), QStringLiteral("Exit"));

    // Background of the strip, right of the last group.
    const QPoint background = f.w->pctExit->geometry().topRight() + QPoint(4, 2);
    // geometry() is in the parent's coordinates, so the point 4 right of and 2 below the group's
    // top right corner can be used on the strip.
    QTest::mouseMove(f.w->pctToolbar, background);
    QTRY_VERIFY(f.w->lblTip->text().isEmpty());
}

QTEST_MAIN(TestMditb)
#include "tst_mditb.moc"
