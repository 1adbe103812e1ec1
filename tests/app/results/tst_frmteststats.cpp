// The statistics window: the statistics as the test box changes, the printed
// report, the exports, and what the history and responses windows are asked
// to show.
#include "data/Database.h"
#include "results/FrmResp.h"
#include "results/FrmTestStats.h"
#include "results/ResultsCommon.h"
#include "results/TestReports.h"
#include "support/AppFixture.h"
#include "support/TestingData.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;

namespace {

// Fills the shared results database before the window is created, because the window under test
// reads its lists and figures from there. "Unit 1" holds one taking by amy for each score passed
// in, and "Final" holds one taking by bob in every test, so "Final" can be chosen even when no
// scores are given.
struct Fixture : test::AppFixture {
    // The window deletes itself on close, so a QPointer is used: it turns null then, which tests
    // can wait for, and the destructor does not delete the window twice.
    QPointer<FrmTestStats> w;

    // `timesUsed` holds the seconds each taking of "Unit 1" took, by place.
    explicit Fixture(const QVariantList& unit1Scores = {}, const QVariantList& timesUsed = {}) {
        {
            // This inner scope ends the Database object before the window opens, so the window
            // starts from rows that are already written.
            Database db = Database::open(dirs.paths.resultsDb(), DbKind::Shared);
            test::TestingData::student(db, QStringLiteral("amy"));
            test::TestingData::student(db, QStringLiteral("bob"));
            int seq = 0;
            // The sequence starts at 1, so the score at place 0 becomes testseq 1. An invalid
            // QVariant stands for a taking without a score. If `timesUsed` is shorter than the
            // scores, value() gives an invalid QVariant, which stands for a taking that kept no
            // time.
            for (const QVariant& score : unit1Scores) {
                taking(db, "amy", "Unit 1", ++seq, score);
                db.exec(QStringLiteral("UPDATE test SET timeused = ? WHERE testseq = ? AND "
                                       "testname = 'Unit 1'"),
                        {timesUsed.value(seq - 1), seq});
            }
            taking(db, "bob", "Final", 1, 88);
            // The answer holds a real line break on purpose: exportData() checks that it comes out
            // as a space.
            db.exec(QStringLiteral("INSERT INTO response (ID, TestName, TestSeq, QNbr, Answer) "
                                   "VALUES ('bob', 'Final', 1, 1, 'first line\nsecond')"));
        }
        w = new FrmTestStats(state, ui);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // A QVERIFY here would only leave the constructor and let the test body go on with a
        // window that is not shown, so qFatal ends the program instead.
        if (!QTest::qWaitForWindowExposed(w.data()))
            qFatal("statistics window not shown");
    }
    ~Fixture() {
        // If the test has already closed the window, the pointer is null and this does nothing. It
        // must come before the loop below: the list of responses windows is collected afterwards,
        // so it cannot hold one that went away together with the statistics window.
        delete w.data();
        for (FrmResp* r : responsesWindows())
            delete r;
    }

    // The responses windows open, wherever they belong.
    static QList<FrmResp*> responsesWindows() {
        // topLevelWidgets() also returns windows that have a parent, so a responses window is
        // found whether it belongs to another window or to none.
        QList<FrmResp*> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<FrmResp*>(top))
                out << r;
        return out;
    }

    // Leaves timeused out of the row; the constructor sets it afterwards for the takings of "Unit
    // 1".
    static void taking(Database& db, const char* id, const char* test, int seq,
                       const QVariant& score) {
        db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq, score) VALUES (?,?,?,?)"),
                {QString::fromLatin1(id), QString::fromLatin1(test), seq, score});
    }

    // Types key by key, so the box changes once per character and passes through "U", "Un" and so
    // on before the whole name stands there. The box is cleared first, or the keys would be added
    // to the earlier choice. setCurrentText() would make the change in one step.
    void typeTest(const QString& name) {
        w->cmbTest->lineEdit()->clear();
        QTest::keyClicks(w->cmbTest->lineEdit(), name);
    }
};

// Keeps the order of the box, so a comparison with the result checks the order of the entries as
// well as their text.
QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with "_data" supplies the rows for
// the test of the same name. Each run builds its own Fixture, so no rows or windows carry over
// from one run to the next.
class TestFrmTestStats : public QObject {
    Q_OBJECT
private slots:
    void loads() {
        // One score is enough to make "Unit 1" exist. It is stored before "Final", and the box is
        // expected to list the two in that order, which is not alphabetical.
        Fixture f({QVariant(70)});
        QCOMPARE(f.w->windowTitle(), QStringLiteral("TB - Test Statistics"));
        QCOMPARE(items(f.w->cmbTest), (QStringList{"Unit 1", "Final"}));
        QCOMPARE(items(f.w->cmbStudent), (QStringList{"All Students/Employees", "amy", "bob"}));
        // Both boxes start blank although they have entries, so no statistics are shown until a
        // test is named.
        QCOMPARE(f.w->cmbTest->currentText(), QString());
        QCOMPARE(f.w->cmbStudent->currentText(), QString());
        QVERIFY(f.w->cmbTest->isEditable() && f.w->cmbStudent->isEditable());
        QVERIFY(f.w->Picture1->isReadOnly());
        QCOMPARE(f.w->Picture1->toPlainText(), QString());
    }

    // The numbers carry the leading space they are shown with; the time does not. In the row
    // without a score, the mean score is 90 / 2 = 45, because the taking without a score still
    // counts as taken, while the mean time is 75 / 1 = 75 seconds, shown as 0:01:15. An empty
    // `values` list means that the name matches no taking.
    void statisticsAsTheTestBoxChanges_data() {
        QTest::addColumn<QVariantList>("scores");
        QTest::addColumn<QVariantList>("timesUsed"); // seconds
        QTest::addColumn<QString>("typed");
        // taken, total, min, max, mean, mean time used; none: no rows
        QTest::addColumn<QStringList>("values");
        // 600, 900 and 1201 s: 2701 / 3 = 900.33 s, shown as 15 minutes.
        QTest::newRow("three scores")
            << QVariantList{70, 80, 95} << QVariantList{600, 900, 1201} << "Unit 1"
            << QStringList{" 3", " 245", " 70", " 95", " 81.67", "0:15:00"};
        // Only the taking that kept its time counts in the mean.
        QTest::newRow("one without score")
            << QVariantList{90, QVariant()} << QVariantList{QVariant(), 75} << "unit 1"
            << QStringList{" 2", " 90", " 90", " 90", " 45", "0:01:15"};
        // A taking without a score is still counted, and the total and the mean are 0. The minimum
        // then reads 100 and the maximum 0, since there is no score to set either.
        QTest::newRow("no score at all")
            << QVariantList{QVariant()} << QVariantList{} << "Unit 1"
            << QStringList{" 1", " 0", " 100", " 0", " 0", "not recorded"};
        // "Unit" is only the start of a stored name; the statistics need the whole name, so
        // nothing is shown.
        QTest::newRow("partial name")
            << QVariantList{70} << QVariantList{} << "Unit" << QStringList{};
        // Without scores the fixture stores no "Unit 1" at all, so even the full name finds
        // nothing.
        QTest::newRow("no takings")
            << QVariantList{} << QVariantList{} << "Unit 1" << QStringList{};
    }

    void statisticsAsTheTestBoxChanges() {
        QFETCH(QVariantList, scores);
        QFETCH(QVariantList, timesUsed);
        QFETCH(QString, typed);
        QFETCH(QStringList, values);
        Fixture f(scores, timesUsed);
        f.w->cmbTest->setCurrentText(QStringLiteral("Final")); // a previous choice
        // Makes sure there is old text to replace. Without it, the rows that expect an empty box
        // would pass even if typing changed nothing.
        QVERIFY(!f.w->Picture1->toPlainText().isEmpty());
        f.typeTest(typed);

        // With no rows the earlier statistics must be gone, and printing must stop at one message.
        if (values.isEmpty()) {
            QCOMPARE(f.w->Picture1->toPlainText(), QString());
            f.w->cmdPrint->click();
            QCOMPARE(f.ui.messages(), QStringList{text(FrmTestStats::kNothingToPrint)});
            QCOMPARE(f.ui.calls.size(), 1); // no print dialog
            return;
        }
        // The first line repeats the name as it was typed: "unit 1" finds the takings of "Unit 1"
        // but is shown in small letters.
        const QString expected = typed + "\nNumber of times the test has been taken: " + values[0] +
                                 "\nTotal of all Scores: " + values[1] +
                                 "\nMinimum Score: " + values[2] + "\nMaximum Score: " + values[3] +
                                 "\nMean Score: " + values[4] + "\nMean Time Used: " + values[5] +
                                 "\n";
        QCOMPARE(f.w->Picture1->toPlainText(), expected);
        // Each line of the text is a block, and its first fragment gives the character format.
        // Title and lines differ in weight but share the size of 10 points.
        const QTextBlock title = f.w->Picture1->document()->firstBlock();
        const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
        const QTextCharFormat lineFormat = title.next().begin().fragment().charFormat();
        QCOMPARE(titleFormat.fontWeight(), int(QFont::Bold));
        QCOMPARE(lineFormat.fontWeight(), int(QFont::Normal));
        QCOMPARE(titleFormat.fontPointSize(), 10.0);
        QCOMPARE(lineFormat.fontPointSize(), 10.0);
        QVERIFY(f.ui.messages().isEmpty());

        // The printed report holds the same values in the table of its string.
        const results::ReportDocument doc = results::statisticsReport(typed, f.w->statistics());
        QCOMPARE(doc.blocks().size(), 5);
        // std::get throws if the block is of another kind, so this also checks that the report
        // starts with a paragraph. The same holds for the table in block 4.
        const auto& heading = std::get<results::ReportDocument::Paragraph>(doc.blocks()[0].content);
        QCOMPARE(heading.text, "Test Statistics: " + typed);
        QCOMPARE(doc.blocks()[0].font.size, 16.0);
        QVERIFY(doc.blocks()[0].font.bold);
        const auto& table = std::get<results::ReportDocument::Table>(doc.blocks()[4].content);
        QCOMPARE(doc.blocks()[4].font.size, 12.0);
        QVERIFY(!doc.blocks()[4].font.bold);
        QCOMPARE(table.columns.size(), 2);
        QVERIFY(table.columns[1].rightAligned);
        // The first of the six values stands in the table's header, so five rows are left and the
        // mean score, values[4], is found in row 3.
        QCOMPARE(table.header, (QStringList{"Times Test was Taken:", values[0]}));
        QCOMPARE(table.rows.size(), 5);
        QCOMPARE(table.rows.at(3), (QStringList{"Mean Score:", values[4]}));
        // The time has no leading space in the window but gets one in the table.
        QCOMPARE(table.rows.last(), (QStringList{"Mean Time Used:", " " + values[5]}));

        // Printing asks for the printer; cancelled, nothing more.
        f.w->cmdPrint->click();
        // No message came before this, so the single recorded call must be the request for the
        // printer.
        QCOMPARE(f.ui.calls.size(), 1);
        QCOMPARE(f.ui.calls.first().kind, test::ScriptedInteraction::Kind::Print);
    }

    void exportData_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("name"); // empty: cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        // A file name is supplied here too, yet the expected result is the message that asks for a
        // test.
        QTest::newRow("no test") << QString() << "x.txt" << text(FrmTestStats::kSelectTest)
                                 << false;
        QTest::newRow("cancelled") << "Final" << QString() << QString() << false;
        // This test does not create the file itself; the row relies on one of that name already
        // being in the data directory.
        QTest::newRow("existing") << "Final"
                                  << "FOpt.sdb" << text(resultswindows::kFileExists) << false;
        // A name with a folder in it must leave no file at that path.
        QTest::newRow("path") << "Final"
                              << "sub/x.txt" << QString() << false;
        QTest::newRow("written") << "Final"
                                 << "final.txt" << QString() << true;
    }

    void exportData() {
        QFETCH(QString, test);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, written);
        Fixture f;
        f.w->cmbTest->setCurrentText(test);
        // The name typed is taken relative to the data directory, which is where the test looks
        // for the result.
        const QString path = f.dirs.paths.dataDir + '/' + name;
        // The reply has to be scripted before the click, because the question for the name is
        // asked while the click is being handled.
        if (name.isEmpty())
            f.ui.cancelInput();
        else
            f.ui.type(name);
        f.w->cmdExport->click();
        // An empty `message` skips this check; the row that writes a file compares its message
        // below, where the full path is known.
        if (!message.isEmpty())
            QCOMPARE(f.ui.messages(), QStringList{message});
        if (name.contains('/'))
            QVERIFY(!QFile::exists(path));
        if (written) {
            QCOMPARE(f.ui.calls.first().text, text(FrmTestStats::kEnterFilename));
            QCOMPARE(f.ui.messages(), QStringList{results::createdMessage(path)});
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The file is opened without the Text flag, so the bytes arrive unconverted and the CR
            // LF line ends can be compared exactly.
            QVERIFY(bytes.startsWith("\r\nTest History\r\n"));
            // The line break inside the stored answer has become a space, so the answer stays on
            // one line.
            QVERIFY(bytes.contains("first line second"));
        }
    }

    // The first click has no test chosen and must produce only the request to select one. The
    // recorded calls are then cleared and the save path is scripted again for the click that
    // writes the file.
    void exportAsCsv() {
        Fixture f;
        const QString path = f.dirs.file(QStringLiteral("final.csv"));
        f.ui.chooseSave(path);
        f.w->cmdExportCsv->click();
        QCOMPARE(f.ui.messages(), QStringList{text(FrmTestStats::kSelectTest)});
        f.ui.clear();
        f.w->cmbTest->setCurrentText(QStringLiteral("Final"));
        f.ui.chooseSave(path);
        f.w->cmdExportCsv->click();
        QCOMPARE(f.ui.messages(), QStringList{results::createdMessage(path)});
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // "Export as &CSV..." adds ".csv" to a name typed without an extension.
    void csvNameGetsItsExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name") << "marks"
                                   << "marks.csv";
        // The point already typed is used, so the result is not "marks..csv".
        QTest::newRow("ends in a point") << "marks."
                                         << "marks.csv";
        QTest::newRow("own extension kept") << "marks.txt"
                                            << "marks.txt";
        QTest::newRow("capital extension kept") << "marks.CSV"
                                                << "marks.CSV";
        // Only the last part of the path decides. A search through the whole path would take
        // "2/marks" for an extension and add nothing.
        QTest::newRow("point in the folder only") << "v1.2/marks"
                                                  << "v1.2/marks.csv";
    }
    void csvNameGetsItsExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Fixture f;
        // The folder is needed by one row only, but it is made for all of them, which does not
        // affect the others.
        QVERIFY(QDir(f.dirs.root.path()).mkdir(QStringLiteral("v1.2")));
        f.w->cmbTest->setCurrentText(QStringLiteral("Final"));
        f.ui.chooseSave(f.dirs.file(typed));
        f.w->cmdExportCsv->click();
        const QString path = f.dirs.file(written);
        QCOMPARE(f.ui.messages(), QStringList{path + " created"});
        QVERIFY(QFileInfo(path).size() > 0);
        // The file must exist under the completed name alone, with nothing left under the name as
        // typed.
        if (typed != written)
            QVERIFY(!QFileInfo::exists(f.dirs.file(typed)));
    }

    void historyAndResponsesFollowTheBoxes_data() {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("mode");
        QTest::newRow("empty") << QString() << "test";
        // The entry for all students counts as no choice, the same as an empty box.
        QTest::newRow("all") << "All Students/Employees"
                             << "test";
        QTest::newRow("one") << "amy"
                             << "tstd";
        // The mode depends on the text in the box and not on whether the list has such an entry,
        // so an unknown id still selects one student.
        QTest::newRow("unknown id") << "nobody"
                                    << "tstd";
    }

    void historyAndResponsesFollowTheBoxes() {
        QFETCH(QString, student);
        QFETCH(QString, mode);
        Fixture f;
        f.w->cmbStudent->setCurrentText(student);
        f.w->cmbTest->setCurrentText(QStringLiteral("Final"));
        f.w->cmdGrid->click();
        QCOMPARE(f.state.reportMode, mode);
        auto* history = f.w->findChild<QWidget*>(QStringLiteral("frmStuhist"));
        QVERIFY(history && history->isVisible() && history->isModal());
        // The history window is modal but does not block the click that opened it, so the test can
        // go on and close it here.
        history->close();
        // Cleared so that the next comparison shows that the responses button sets the mode
        // itself.
        f.state.reportMode.clear();
        f.w->cmdResp->click();
        QCOMPARE(f.state.reportMode, mode);
        const QList<FrmResp*> open = Fixture::responsesWindows();
        QCOMPARE(open.size(), 1);
        QVERIFY(open.first()->isVisible() && !open.first()->isModal());
        QCOMPARE(f.ui.messages(), QStringList{});
        const results::ViewSelection s = f.w->selection();
        QCOMPARE(s.code(), mode);
        QCOMPARE(s.testName, QStringLiteral("Final"));
        // In "test" mode the student id must be empty, even when the box shows the entry for all
        // students.
        QCOMPARE(s.studentId, mode == "tstd" ? student : QString());
    }

    // Closing the statistics window leaves its responses window open, beside
    // the window the statistics belonged to; its boxes then read as empty.
    void responsesWindowOutlivesTheStatistics() {
        Fixture f;
        QWidget host;
        // The flags are passed along because setParent() without them would turn the window into a
        // plain child widget inside the host.
        f.w->setParent(&host, f.w->windowFlags());
        f.w->cmbTest->setCurrentText(QStringLiteral("Final"));
        f.w->cmdResp->click();
        QList<FrmResp*> open = Fixture::responsesWindows();
        QCOMPARE(open.size(), 1);
        QPointer<FrmResp> responses = open.first();
        QCOMPARE(responses->model()->rowCount(), 1);
        // The responses window belongs to the parent of the statistics window, which is why it
        // survives when the statistics window is deleted.
        QCOMPARE(responses->parentWidget(), &host);

        // "Test &Responses" again brings the same window to the front.
        f.w->cmdResp->click();
        QCOMPARE(Fixture::responsesWindows(), QList<FrmResp*>{responses.data()});

        f.w->cmdQuit->click();
        // Deletion on close happens later in the event loop, so the test has to wait for it.
        QTRY_VERIFY(!f.w);
        QVERIFY(responses && responses->isVisible());
        QCOMPARE(responses->model()->rowCount(), 1); // unchanged until its next sort
        // Sorting asks for the selection again. The statistics window is gone, so the test name
        // reads as empty and no row matches.
        responses->cmdSort->click();
        QCOMPARE(responses->model()->rowCount(), 0);
        responses->cmdPrint->click();
        QCOMPARE(f.ui.messages(), QStringList{"Nothing to Print"});
        responses->close();
        QTRY_VERIFY(!responses);
    }

    // Assistive tools know each list by its caption; the entry chosen is its
    // value, never its name.
    void listsKeepTheirNames_data() {
        QTest::addColumn<bool>("testBox");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("a test chosen") << true << 1 << "Select Test"
                                       << "Final";
        // A choice of -1 leaves the box as it opened, so its value is empty while its name stays.
        QTest::newRow("no test yet") << true << -1 << "Select Test"
                                     << "";
        QTest::newRow("a student chosen") << false << 2 << "Select Student/Employee I.D. (Optional)"
                                          << "bob";
    }
    void listsKeepTheirNames() {
        QFETCH(bool, testBox);
        QFETCH(int, choice);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The score makes "Unit 1" exist, which puts "Final" at index 1. In the student box, index
        // 2 is bob, after the entry for all and amy.
        Fixture f({QVariant(70)});
        QComboBox* box = testBox ? f.w->cmbTest : f.w->cmbStudent;
        if (choice >= 0)
            box->setCurrentIndex(choice);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::ComboBox);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->text(QAccessible::Value), value);
    }
};

QTEST_MAIN(TestFrmTestStats)
#include "tst_frmteststats.moc"
