// The file management window: browsing the two panes, the copy options and
// their checks, and deleting a test.
#include "data/QuestionBank.h"
#include "fileutil/FrmFileMgt.h"
#include "fileutil/TestCopy.h"
#include "support/AppFixture.h"
#include "support/TestBank.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;
using Pane = FrmFileMgt::Pane;

namespace {

// In the application directory: source.tbd with questions 1..3 in "Unit 1"
// and the test "Empty"; dest.tbd with 10 questions (Lastdbq 10) and "Old".
struct Fixture : test::AppFixture {
    // Full paths of the two banks. The window is created after both files are made, so its lists
    // hold them from the start.
    QString source, dest;
    std::unique_ptr<FrmFileMgt> w;

    Fixture() {
        source = bank(QStringLiteral("source.tbd"));
        test::fillBank(source, 3,
                       {{QStringLiteral("Unit 1"), {1, 2, 3}}, {QStringLiteral("Empty"), {}}});
        dest = bank(QStringLiteral("dest.tbd"));
        test::fillBank(dest, 10, {{QStringLiteral("Old"), {4}}});
        w = std::make_unique<FrmFileMgt>(state, ui);
    }

    // Makes a bank from the template shell in the application directory, where both panes of the
    // window start, and returns its full path.
    QString bank(const QString& name) const {
        const QString path = state.paths.dataDir + QLatin1Char('/') + name;
        questionbank::createFromShell(state.paths.templateShell(), path);
        return path;
    }

    // The texts keep the order of the list, so a comparison with the result checks the sorting as
    // well as the names.
    static QStringList entries(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Makes the named entry the current one. A failed QVERIFY2 leaves just this helper, not the
    // test that called it; the test is marked as failed but runs on with the old selection.
    static void pick(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->setCurrentItem(found.first());
    }

    // Identifiers of a test's questions and the file's Lastdbq.
    static QPair<QList<qint64>, qint64> numbers(const QString& path, const QString& test) {
        // Opened anew for each call, so the result is what the file holds and not what the window
        // remembers. The connection is let go on return.
        const Database db = questionbank::open(path);
        // Stays empty for a test without questions and also for one that does not exist; the two
        // cannot be told apart here.
        QList<qint64> ids;
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT DBQ FROM QTest WHERE TestName = ? ORDER BY DBQ"), {test});
        while (q.next())
            ids << q.value(0).toLongLong();
        return {ids, db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toLongLong()};
    }
};

} // namespace

// Each test builds its own Fixture, which makes both banks afresh. Numbers such as 11 or 14 below
// depend on that.
class TestFrmFileMgt : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheApplicationDirectory();
    void copiesATestToANewFile();
    void copiesATestToAnExistingFile();
    void checksBeforeCopying_data();
    void checksBeforeCopying();
    void deletesATestAfterAsking();
};

void TestFrmFileMgt::opensOnTheApplicationDirectory() {
    Fixture f;
    // It is there for its name alone: a file with another suffix must not appear in the lists.
    QFile other(f.state.paths.dataDir + QStringLiteral("/notes.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    QFile fake(f.state.paths.dataDir + QStringLiteral("/fake.tbd"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // The file has a bank's suffix but not a bank's content. It is listed all the same, which
    // shows that the lists go by name and that the content is looked at when the file is chosen.
    fake.write("not a database at all");
    fake.close();

    // A second window is made here because the fixture's own was built before the two extra files
    // existed.
    FrmFileMgt w(f.state, f.ui);
    QCOMPARE(w.windowTitle(), text(FrmFileMgt::kCaption));
    const QStringList banks{"dest.tbd", "fake.tbd", "source.tbd"};
    QCOMPARE(Fixture::entries(w.File1), banks);
    QCOMPARE(Fixture::entries(w.File2), banks);
    QCOMPARE(w.directory(Pane::Source), f.state.paths.dataDir);
    QVERIFY(w.optcopy[0]->isChecked());
    // The window is not shown yet, so isVisible() would be false for all its children.
    // isVisibleTo() tells whether the box would appear along with the window.
    QVERIFY(w.txtNewFile->isVisibleTo(&w));

    // The second option has no new name; the others do.
    w.optcopy[1]->click();
    QVERIFY(!w.txtNewFile->isVisibleTo(&w) && !w.lblNewFile->isVisibleTo(&w));
    w.optcopy[2]->click();
    QVERIFY(w.txtNewFile->isVisibleTo(&w) && w.lblNewFile->isVisibleTo(&w));

    // A file's tests, in the file's order; a file that is no bank says so.
    QVERIFY(w.chooseFile(Pane::Source, QStringLiteral("source.tbd")));
    // Sorted by name "Empty" would come first, so this order shows that the list is not sorted.
    QCOMPARE(Fixture::entries(w.List1), (QStringList{"Unit 1", "Empty"}));
    QVERIFY(f.ui.messages().isEmpty());
    // The result is true here too, so it does not tell whether the file could be read. That shows
    // in the message, the emptied list of tests and the empty listedFile().
    QVERIFY(w.chooseFile(Pane::Source, QStringLiteral("fake.tbd")));
    QCOMPARE(f.ui.messages(), QStringList{text(fileutil::kNotTbFile)});
    QCOMPARE(w.List1->count(), 0);
    QVERIFY(w.listedFile(Pane::Source).isEmpty());

    // At its opening size each file list shows a long file name whole and is
    // the widest column of its pane.
    w.show();
    // The widths mean something once the layout has run for a window on screen, hence the wait
    // before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString longName = QStringLiteral("biology unit 3 final.tbd");
    for (const auto& [files, folders] : {std::pair{w.File1, w.Dir1}, std::pair{w.File2, w.Dir2}}) {
        // The viewport is measured and not the list, because frame and scroll bar take room that
        // the text does not get.
        QVERIFY(files->viewport()->width() >= files->fontMetrics().horizontalAdvance(longName));
        QVERIFY(files->width() >= folders->width());
    }

    // F1 (and "&Help") shows the page on file management.
    QApplication::setActiveWindow(&w);
    // The key goes to a button, so this also shows that F1 reaches the help when a child of the
    // window has the focus.
    QTest::keyClick(w.cmdCopy, Qt::Key_F1);
    QTRY_VERIFY(w.helpWindow());
    QVERIFY(w.helpWindow()->browser()->toPlainText().contains(QStringLiteral("File management")));
}

// Makes three copies in a row with one window: a test into a new file, the whole file into a new
// file, and the whole file again under a name now in use.
void TestFrmFileMgt::copiesATestToANewFile() {
    Fixture f;
    FrmFileMgt& w = *f.w;
    const QString folder = f.dirs.file(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(folder));
    // Moves the destination away from the application directory, so that the checks below can tell
    // which folder the file went to and whether the pane moves back.
    w.setDirectory(Pane::Destination, folder);
    QCOMPARE(w.File2->count(), 0);

    QVERIFY(w.chooseFile(Pane::Source, QStringLiteral("source.tbd")));
    Fixture::pick(w.List1, QStringLiteral("Unit 1"));
    // Typed without a suffix; the copy adds ".tbd", as the expected path shows. The first option
    // is already chosen in a new window.
    w.txtNewFile->setText(QStringLiteral("unit1"));
    w.cmdCopy->click();

    const QString made = folder + QStringLiteral("/unit1.tbd");
    // A successful copy says so.
    QCOMPARE(f.ui.messages(),
             QStringList{"Test \"Unit 1\" copied with 3 question(s) into \"" + made + "\"."});
    f.ui.clear();
    const auto [ids, last] = Fixture::numbers(made, QStringLiteral("Unit 1"));
    QCOMPARE(ids, (QList<qint64>{1, 2, 3}));
    // One more than the highest question number: 1, 2 and 3 are used, so the counter stands at 4.
    QCOMPARE(last, 4);
    // The destination pane is back in the application directory.
    QCOMPARE(w.directory(Pane::Destination), f.state.paths.dataDir);
    // unit1.tbd is not in this list, since it was made in the other folder.
    QCOMPARE(Fixture::entries(w.File2), (QStringList{"dest.tbd", "source.tbd"}));

    // The whole file, under a name of its own.
    w.optcopy[2]->click();
    // The source file is still the one chosen at the start; copying a whole file needs no test and
    // no new choice.
    w.txtNewFile->setText(QStringLiteral("whole"));
    w.cmdCopy->click();
    const QString whole = f.state.paths.dataDir + QStringLiteral("/whole.tbd");
    QCOMPARE(f.ui.messages(),
             QStringList{"\"" + f.source + "\" copied to the new file \"" + whole + "\"."});
    // Compared row by row and not byte by byte, because what matters is that the copy has the same
    // content.
    QCOMPARE(test::bankRows(whole), test::bankRows(f.source));
    QVERIFY(Fixture::entries(w.File2).contains(QStringLiteral("whole.tbd")));

    // Again under the same name: the name is in use, said in the user's words
    // (not as a compaction that failed), and the file stays.
    f.ui.clear();
    // Neither the option nor the name is entered again, so the window must have kept both after
    // the successful copy.
    w.cmdCopy->click();
    QCOMPARE(f.ui.messages(),
             QStringList{"A file named \"whole.tbd\" already exists in \"" + f.state.paths.dataDir +
                         "\". Type another name for the new file."});
    // A name in use is something the user can put right, so it must not be shown as a critical
    // error.
    QVERIFY(f.ui.calls.last().icon != UserInteraction::Icon::Critical);
    QCOMPARE(test::bankRows(whole), test::bankRows(f.source));
}

void TestFrmFileMgt::copiesATestToAnExistingFile() {
    Fixture f;
    FrmFileMgt& w = *f.w;
    QVERIFY(w.chooseFile(Pane::Source, QStringLiteral("source.tbd")));
    QVERIFY(w.chooseFile(Pane::Destination, QStringLiteral("dest.tbd")));
    QCOMPARE(Fixture::entries(w.List2), QStringList{"Old"});
    Fixture::pick(w.List1, QStringLiteral("Unit 1"));
    // The second option writes into the file chosen in the destination pane and needs no new name.
    w.optcopy[1]->click();
    w.cmdCopy->click();

    QCOMPARE(f.ui.messages(),
             QStringList{"Test \"Unit 1\" copied with 3 question(s) into \"" + f.dest + "\"."});
    f.ui.clear();
    const auto [ids, last] = Fixture::numbers(f.dest, QStringLiteral("Unit 1"));
    // The copies get numbers of their own after the 10 already in the file, so nothing is
    // overwritten: 1, 2, 3 become 11, 12, 13 and the counter ends at 14.
    QCOMPARE(ids, (QList<qint64>{11, 12, 13}));
    QCOMPARE(last, 14);
    QCOMPARE(Fixture::entries(w.List2), QStringList{"Old"}); // keeps what it showed

    // A second copy of the same test is refused and writes nothing.
    const QStringList rows = test::bankRows(f.dest);
    w.cmdCopy->click();
    QCOMPARE(f.ui.messages(), QStringList{text(fileutil::kTestExists)});
    QCOMPARE(test::bankRows(f.dest), rows);
}

void TestFrmFileMgt::checksBeforeCopying_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("chooseDest");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("made"); // a new file made all the same; empty for none

    const QString empty = text(fileutil::kNoQuestions);
    QTest::newRow("no name, option 0")
        << 0 << "" << false << "Unit 1" << text(FrmFileMgt::kEnterName) << "";
    // No test is chosen here and the message is still about the name: a whole file is copied
    // without asking for a test.
    QTest::newRow("no name, option 2")
        << 2 << "" << false << "" << text(FrmFileMgt::kEnterName) << "";
    QTest::newRow("no destination file")
        << 1 << "" << false << "Unit 1" << text(FrmFileMgt::kSelectDestination) << "";
    QTest::newRow("no test, existing file")
        << 1 << "" << true << "" << text(fileutil::kSelectTest) << "";
    // The new file is made before the test is checked. The user gets the message about the missing
    // test, and an empty bank stays in the folder.
    QTest::newRow("no test, new file: the empty file is made")
        << 0 << "fresh" << false << "" << text(fileutil::kSelectTest) << "fresh.tbd";
    QTest::newRow("test without questions") << 1 << "" << true << "Empty" << empty << "";
    // "@" stands for the application directory.
    const QString inUse = QStringLiteral(
        "A file named \"dest.tbd\" already exists in \"@\". Type another name for the new file.");
    QTest::newRow("name in use, test to a new file")
        << 0 << "dest" << false << "Unit 1" << inUse << "";
    // The typed "dest" clashes with dest.tbd, so the suffix is added before the name is looked up.
    QTest::newRow("name in use, whole file") << 2 << "dest" << false << "" << inUse << "";
}

void TestFrmFileMgt::checksBeforeCopying() {
    QFETCH(int, option);
    QFETCH(QString, newName);
    QFETCH(bool, chooseDest);
    QFETCH(QString, test);
    QFETCH(QString, message);
    QFETCH(QString, made);

    Fixture f;
    FrmFileMgt& w = *f.w;
    // The source is chosen in all rows, so the message is about whatever else the row leaves out.
    QVERIFY(w.chooseFile(Pane::Source, QStringLiteral("source.tbd")));
    if (chooseDest)
        QVERIFY(w.chooseFile(Pane::Destination, QStringLiteral("dest.tbd")));
    if (!test.isEmpty())
        Fixture::pick(w.List1, test);
    w.optcopy[option]->click();
    // The box is hidden under the second option, but setting its text works all the same, so no
    // special case is needed.
    w.txtNewFile->setText(newName);
    const QStringList rows = test::bankRows(f.dest);
    const QStringList before = QDir(f.state.paths.dataDir).entryList(QDir::Files);

    w.cmdCopy->click();
    // replace() changes the fetched string in place and returns it. The folder is known just now,
    // not when the rows are made; a message without "@" passes unchanged.
    QCOMPARE(f.ui.messages(), QStringList{message.replace('@', f.state.paths.dataDir)});
    QCOMPARE(test::bankRows(f.dest), rows);
    QStringList after = QDir(f.state.paths.dataDir).entryList(QDir::Files);
    if (!made.isEmpty()) {
        // Proves that the new file is there and takes it out of the list, so that the rest can be
        // compared with the list from before.
        QVERIFY(after.removeOne(made));
        QCOMPARE(test::bankRows(f.state.paths.dataDir + QLatin1Char('/') + made), QStringList{});
    }
    // Apart from an expected new file the folder must have the same files as before; a refused
    // copy may leave nothing half made behind.
    QCOMPARE(after, before);
}

void TestFrmFileMgt::deletesATestAfterAsking() {
    Fixture f;
    FrmFileMgt& w = *f.w;
    // With no test picked in the destination pane the window says so and asks nothing.
    w.cmdDelTest->click();
    QCOMPARE(f.ui.messages(), QStringList{text(FrmFileMgt::kNoDestinationTest)});

    QVERIFY(w.chooseFile(Pane::Destination, QStringLiteral("dest.tbd")));
    Fixture::pick(w.List2, QStringLiteral("Old"));
    const QStringList rows = test::bankRows(f.dest);
    f.ui.clear();
    // The answer has to be queued before the click, as the question is asked while the click is
    // handled.
    f.ui.answer(Answer::Cancel);
    w.cmdDelTest->click();
    QCOMPARE(f.ui.messages(), QStringList{text(FrmFileMgt::kDeleteQuestion) + "Old"});
    QCOMPARE(f.ui.calls.first().buttons, UserInteraction::Buttons::OkCancel);
    QCOMPARE(test::bankRows(f.dest), rows);

    f.ui.clear();
    f.ui.answer(Answer::Ok);
    // The test is not picked again: after Cancel the selection must still be there.
    w.cmdDelTest->click();
    QCOMPARE(f.ui.messages(),
             (QStringList{text(FrmFileMgt::kDeleteQuestion) + "Old", "Test Old Deleted"}));
    QCOMPARE(w.List2->count(), 0);
    // The questions stay; only the test and its assignments go.
    QStringList expected = rows;
    // bankRows() gives a test as "T:" and its name, and an assignment as name and question number.
    // "Old" holds question 4, so exactly these two kinds of entry go and all others must remain.
    expected.removeAll(QStringLiteral("T:Old"));
    expected.removeAll(QStringLiteral("Old:4"));
    QCOMPARE(test::bankRows(f.dest), expected);
}

QTEST_MAIN(TestFrmFileMgt)
#include "tst_frmfilemgt.moc"
