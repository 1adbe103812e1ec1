// The student window: its three states, adding and changing students with the
// I.D. checks, the history of one test, and deleting a student with or
// without the export.
#include "authoring/EditorWidgets.h"
#include "data/Database.h"
#include "results/FrmStudinfo.h"
#include "results/ResultsCommon.h"
#include "results/Students.h"
#include "support/AppFixture.h"
#include "support/TestingData.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;

namespace {

struct Fixture : test::AppFixture {
    // A QPointer, since the window deletes itself on closing; the pointer then turns null instead
    // of dangling.
    QPointer<FrmStudinfo> w;

    // amy: two takings of two tests with responses; bob: one taking; cy: none.
    Fixture() {
        {
            // The block ends this connection before the window is made. The students are stored by
            // then, so the window's list can show them from the start.
            Database db = results();
            for (const char* id : {"amy", "bob", "cy"})
                test::TestingData::student(db, QString::fromLatin1(id), QStringLiteral("Last"));
            // "Unit 2" is stored before "Unit 1" on purpose of the check in choosingAndShowing:
            // the test list must come out sorted, not in order of entry.
            taking(db, "amy", "Unit 2", 1, 2);
            taking(db, "amy", "Unit 1", 1, 3);
            taking(db, "bob", "Unit 1", 1, 1);
        }
        w = new FrmStudinfo(state, ui);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // A QVERIFY here would only return from the constructor and let the test run on without a
        // shown window, so qFatal stops the run.
        if (!QTest::qWaitForWindowExposed(w.data()))
            qFatal("student window not shown");
    }
    // Runs before the AppFixture base is destroyed, so the window goes while the state and ui it
    // was given still exist. Deleting null, after the window closed itself, does nothing.
    ~Fixture() { delete w.data(); }

    Database results() const { return Database::open(dirs.paths.resultsDb(), DbKind::Shared); }

    // Writes one test row with a score of 50 and then `responses` rows numbered from 1; 0 would
    // give a taking without responses. The values are bound by position, so their order must match
    // the column list.
    static void taking(Database& db, const char* id, const char* test, int seq, int responses) {
        db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq, score) VALUES (?,?,?,50)"),
                {QString::fromLatin1(id), QString::fromLatin1(test), seq});
        for (int q = 1; q <= responses; ++q)
            db.exec(QStringLiteral("INSERT INTO response (ID, TestName, TestSeq, QNbr, Answer) "
                                   "VALUES (?,?,?,?,'text')"),
                    {QString::fromLatin1(id), QString::fromLatin1(test), seq, q});
    }

    // Each call opens the results database again, so the figure comes from stored rows, not from
    // the window.
    int count(const QString& sql) const { return results().scalar(sql).toInt(); }

    QStringList items(QComboBox* box) const {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // Which of the state-dependent controls show.
    QString visibleControls() const {
        // isVisibleTo(w) asks whether a control would show when w does, so a control inside a
        // hidden frame counts as hidden. Names come out in the order of the list below, not in
        // screen order, and the expected strings must follow it. The element type is spelled out
        // because the pointers are of different widget classes.
        QStringList out;
        for (QWidget* c :
             std::initializer_list<QWidget*>{w->cmbStudent, w->cmdAdd, w->lblTest, w->cmbTest,
                                             w->cmdHistory, w->frSI, w->cmdDel, w->cmdSave})
            if (c->isVisibleTo(w))
                out << c->objectName();
        return out.join(' ');
    }
};

} // namespace

class TestFrmStudinfo : public QObject {
    Q_OBJECT
private slots:
    void choosingAndShowing() {
        Fixture f;
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Tobrin:  Add/Change Student Information"));
        QCOMPARE(f.items(f.w->cmbStudent), (QStringList{"amy", "bob", "cy"}));
        QCOMPARE(f.w->cmbStudent->currentText(), QString());
        // The first state: only choosing or adding a student is offered.
        QCOMPARE(f.visibleControls(), QStringLiteral("cmbStudent cmdAdd"));
        QStringList limits;
        for (QLineEdit* box : f.w->txtFields)
            limits << QString::number(box->maxLength());
        // Joined into one string, so a missing or extra box fails as surely as a wrong limit.
        // Index 0 is the I.D., 1 the last name, 2 the first name and 8 the zip, as the tests below
        // use them.
        QCOMPARE(limits.join(','), QStringLiteral("25,25,25,2,40,40,20,2,10,25,25"));

        f.w->cmbStudent->setCurrentText(QStringLiteral("amy"));
        QCOMPARE(
            f.visibleControls(),
            QStringLiteral("cmbStudent cmdAdd lblTest cmbTest cmdHistory frSI cmdDel cmdSave"));
        QCOMPARE(f.w->txtFields[0]->text(), QStringLiteral("amy"));
        QCOMPARE(f.w->txtFields[1]->text(), QStringLiteral("Last"));
        QCOMPARE(f.items(f.w->cmbTest), (QStringList{"Unit 1", "Unit 2"}));

        // Index 1 is "Unit 2" in the sorted list. Picking the second entry shows that the
        // selection follows the box and not just its first item.
        f.w->cmbTest->setCurrentIndex(1);
        f.w->cmdHistory->click();
        QCOMPARE(f.state.reportMode, QStringLiteral("stud"));
        QCOMPARE(f.ui.messages(), QStringList{});
        // The click returns while the modal history window is still open, so the test can look it
        // up by object name and must close it itself before going on.
        auto* history = f.w->findChild<QWidget*>(QStringLiteral("frmStuhist"));
        QVERIFY(history && history->isVisible() && history->isModal());
        history->close();
        const results::ViewSelection s = f.w->selection();
        QCOMPARE(s.code(), QStringLiteral("stud"));
        QCOMPARE(s.studentId + '/' + s.testName, QStringLiteral("amy/Unit 2"));

        // A student without history: an empty test list, and the history asks for a test.
        f.ui.clear();
        f.w->cmbStudent->setCurrentText(QStringLiteral("cy"));
        QCOMPARE(f.items(f.w->cmbTest), QStringList{});
        f.w->cmdHistory->click();
        QCOMPARE(f.ui.messages(), QStringList{text(FrmStudinfo::kSelectTest)});
    }

    void addAndChange() {
        Fixture f;
        f.w->cmdAdd->click();
        // The adding state: the choice of student is hidden and its list emptied until the entry
        // is saved.
        QCOMPARE(f.visibleControls(), QStringLiteral("frSI cmdSave"));
        QCOMPARE(f.w->cmbStudent->count(), 0);
        QCOMPARE(f.w->txtFields[0]->text(), QString());
        f.w->txtFields[0]->setText(QStringLiteral("dee"));
        f.w->txtFields[8]->setText(QStringLiteral("12345"));
        f.w->cmdSave->click();
        QCOMPARE(f.ui.messages(), QStringList{});
        QCOMPARE(f.items(f.w->cmbStudent), (QStringList{"amy", "bob", "cy", "dee"}));
        QCOMPARE(f.w->cmbTest->count(), 0);
        // After saving, the entry frame is gone but the history button shows, so this is not the
        // opening state again.
        QVERIFY(!f.w->frSI->isVisibleTo(f.w));
        QVERIFY(f.w->cmdHistory->isVisibleTo(f.w));
        // A box left empty is stored as NULL, not as an empty string.
        QCOMPARE(f.count("SELECT count(*) FROM student WHERE id = 'dee' AND zip = '12345' "
                         "AND lastname IS NULL"),
                 1);

        // Changing a student rewrites its own row.
        f.w->cmbStudent->setCurrentText(QStringLiteral("bob"));
        f.w->txtFields[2]->setText(QStringLiteral("Robert"));
        f.w->cmdSave->click();
        QCOMPARE(f.count("SELECT count(*) FROM student WHERE firstname = 'Robert' AND id = 'bob'"),
                 1);
        // Three students from the fixture plus dee make 4; a fifth row would mean the change was
        // inserted instead of updated.
        QCOMPARE(f.count("SELECT count(*) FROM student"), 4);
    }

    // The extra time: stored from its box and shown again with the student;
    // a number that cannot be stored is refused by the box's caption and the
    // entries stay.
    void extraTimeStoredShownAndRefused() {
        Fixture f;
        f.w->cmbStudent->setCurrentText(QStringLiteral("bob"));
        QCOMPARE(f.w->txtExtraTime->text(), QString());
        // The cast gives both sides the type QWidget*, which QCOMPARE needs to compare them.
        QCOMPARE(f.w->lblExtraTime->buddy(), static_cast<QWidget*>(f.w->txtExtraTime));
        QVERIFY(!f.w->txtExtraTime->accessibleName().isEmpty());
        f.w->txtExtraTime->setText(QStringLiteral("50"));
        f.w->cmdSave->click();
        QCOMPARE(f.ui.messages(), QStringList{});
        QCOMPARE(f.count("SELECT ExtraTime FROM student WHERE id = 'bob'"), 50);
        // Going to amy and back makes the box load again. The blank for amy shows that bob's 50 is
        // not carried over, and the 50 on return comes from the stored row.
        f.w->cmbStudent->setCurrentText(QStringLiteral("amy"));
        QCOMPARE(f.w->txtExtraTime->text(), QString());
        f.w->cmbStudent->setCurrentText(QStringLiteral("bob"));
        QCOMPARE(f.w->txtExtraTime->text(), QStringLiteral("50"));

        // A fraction is refused: the message names the box, the typed "1.5" stays for correction
        // and the stored 50 is untouched.
        f.w->txtExtraTime->setText(QStringLiteral("1.5"));
        f.w->cmdSave->click();
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY2(f.ui.lastMessage().contains(QLatin1String("(Extra time (%))")),
                 qPrintable(f.ui.lastMessage()));
        QVERIFY(f.w->frSI->isVisibleTo(f.w));
        QCOMPARE(f.w->txtExtraTime->text(), QStringLiteral("1.5"));
        QCOMPARE(f.count("SELECT ExtraTime FROM student WHERE id = 'bob'"), 50);
    }

    void refusedIdKeepsTheEntries_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        // The fixture has "amy", so this row shows that the duplicate check ignores case.
        QTest::newRow("duplicate") << QStringLiteral("AMY");
    }

    void refusedIdKeepsTheEntries() {
        QFETCH(QString, id);
        Fixture f;
        f.w->cmdAdd->click();
        f.w->txtFields[0]->setText(id);
        f.w->txtFields[1]->setText(QStringLiteral("Typed"));
        f.w->cmdSave->click();
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY2(f.ui.lastMessage().contains(QLatin1String("\"ID:\"")),
                 qPrintable(f.ui.lastMessage()));
        QVERIFY(f.w->isVisible());
        QVERIFY(f.w->frSI->isVisibleTo(f.w));
        QCOMPARE(f.w->txtFields[1]->text(), QStringLiteral("Typed"));
        // Still the three students of the fixture: the refused entry was not inserted.
        QCOMPARE(f.count("SELECT count(*) FROM student"), 3);
    }

    void deleteStudent_data() {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("exportName"); // empty: No to the export question
        QTest::addColumn<bool>("confirm");
        // An empty text means that the row does not check the last message.
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<bool>("deleted");
        // Kept apart from `deleted`, as the export can succeed while the student stays.
        QTest::addColumn<bool>("written");
        const QString deleted = text(FrmStudinfo::kDeleted);
        QTest::newRow("no export") << "amy" << QString() << true << deleted << true << false;
        QTest::newRow("export") << "amy"
                                << "amy.txt" << true << deleted << true << true;
        // A student without takings can still be exported; the file carries the history heading
        // all the same.
        QTest::newRow("no history, export") << "cy"
                                            << "cy.txt" << true << deleted << true << true;
        // This name is already taken in the data folder. The refused export also stops the
        // deletion, although a Yes to the confirmation is queued.
        QTest::newRow("existing name")
            << "amy"
            << "tbstudnt.sdb" << true << text(resultswindows::kFileExists) << false << false;
        QTest::newRow("path in name") << "amy"
                                      << "../amy.txt" << true << QString() << false << false;
        // The export comes before the confirmation, so a No there keeps the student but leaves the
        // finished file.
        QTest::newRow("not confirmed") << "amy"
                                       << "amy.txt" << false << QString() << false << true;
    }

    void deleteStudent() {
        QFETCH(QString, student);
        QFETCH(QString, exportName);
        QFETCH(bool, confirm);
        QFETCH(QString, lastMessage);
        QFETCH(bool, deleted);
        QFETCH(bool, written);
        Fixture f;
        // Export names are taken relative to the data folder, so "../amy.txt" would land one level
        // above it. With an empty name the path is not used.
        const QString path = f.dirs.paths.dataDir + '/' + exportName;
        f.w->cmbStudent->setCurrentText(student);
        if (exportName.isEmpty()) {
            // All answers are queued before the click, in the order of the questions: export, file
            // name, created message, confirmation. A missing or swapped one would answer the wrong
            // question.
            f.ui.answer(Answer::No);
        } else {
            f.ui.answer(Answer::Yes).type(exportName);
            f.ui.answer(Answer::Ok); // the created message
        }
        f.ui.answer(confirm ? Answer::Yes : Answer::No);
        f.w->cmdDel->click();

        QCOMPARE(f.ui.calls.first().text, text(FrmStudinfo::kExportQuestion));
        if (!lastMessage.isEmpty())
            QCOMPARE(f.ui.lastMessage(), lastMessage);
        if (exportName.contains('/')) // refused with its own message
            QVERIFY(!QFile::exists(path));
        if (written) {
            // Looks through all messages, since after a deletion the created message is no longer
            // the last one.
            QVERIFY(f.ui.messages().contains(results::createdMessage(path)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file is opened without text translation, so the line ends must really be CR LF
            // and the heading must stand on a line of its own.
            QVERIFY(file.readAll().contains(("\r\nStudent Test History\r\n")));
        }
        // Adds the student's rows in three tables, so 0 means that nothing is left in any of them.
        // For amy it is 1 + 2 + 5 = 8 before the deletion, for cy 1 + 0 + 0 = 1. The one arg()
        // fills all three %1.
        const int rows = f.count(QStringLiteral("SELECT (SELECT count(*) FROM student WHERE id = "
                                                "'%1') + (SELECT count(*) FROM test WHERE id = "
                                                "'%1') + (SELECT count(*) FROM response WHERE ID "
                                                "= '%1')")
                                     .arg(student));
        QCOMPARE(rows == 0, deleted);
        // The others keep everything.
        QCOMPARE(f.count("SELECT count(*) FROM response WHERE ID = 'bob'"), 1);
        QCOMPARE(f.items(f.w->cmbStudent).contains(student), !deleted);
        // After a deletion the entry frame is hidden; if the student stays, so does the frame.
        QCOMPARE(f.w->frSI->isVisibleTo(f.w), !deleted);
    }

    void exportAsCsv() {
        Fixture f;
        f.w->cmbStudent->setCurrentText(QStringLiteral("amy"));
        const QString path = f.dirs.file(QStringLiteral("amy.csv"));
        f.ui.chooseSave(path);
        f.w->cmdExportCsv->click();
        QCOMPARE(f.ui.messages(), QStringList{results::createdMessage(path)});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding.
        QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));

        // An existing file is replaced only when the instructor says so.
        f.ui.clear();
        // Cut to 0 bytes, so that any rewriting would show in the size. After the No it must still
        // be 0.
        QFile::resize(path, 0);
        f.ui.chooseSave(path).answer(Answer::No);
        f.w->cmdExportCsv->click();
        QCOMPARE(QFileInfo(path).size(), 0);
    }
};

QTEST_MAIN(TestFrmStudinfo)
#include "tst_frmstudinfo.moc"
