// The test administration options window driven headless: getting a file,
// saving and its messages, help, Quit and Escape. The save rules themselves
// are tested in core (tst_fileoptionsform).
#include "common/WindowOpeners.h"
#include "support/AppFixture.h"
#include "testing/FileOptions.h"
#include "testing/FrmPTOpt.h"

#include "authoring/EditorWidgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tobrin;
using namespace tobrin::testing;
using test::text;
using Kind = test::ScriptedInteraction::Kind;

namespace {

// Adds one fresh bank and two readers of the file options database to the shared application
// fixture. Both readers go to the database itself, so a test compares what was stored and not what
// a window still holds in its boxes.
struct Fixture : test::AppFixture {
    QString bank = newBank();

    // Opens the database anew on each call and looks the file up by its path. The result is empty
    // when no row has that path, so a test may use -> on it directly only after Get File has added
    // the row.
    std::optional<FileOptsRow> row(const QString& path) {
        Database fopt = Database::open(state.paths.fileOptionsDb(), DbKind::Shared);
        return findFileOptions(fopt, path);
    }
    // Counts the rows of all paths together, which shows a row added twice or under a path that
    // should have been refused.
    int rows() {
        Database fopt = Database::open(state.paths.fileOptionsDb(), DbKind::Shared);
        return fopt.scalar("SELECT count(*) FROM FileOpts").toInt();
    }
};

} // namespace

// Each test builds its own Fixture first and its windows after it, so the windows are destroyed
// before the state and the scripted answers they refer to.
class TestFrmPTOpt : public QObject {
    Q_OBJECT

private slots:
    // Follows a row of options through its whole life: Get adds it, Save fills it, a second window
    // reads it back, and a Get of another bank must show none of it.
    void getFileThenSaveAndShowAgain() {
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Test Administration Options"));
        // The choices a new window starts with. The same pair is checked again after a later Get
        // as the sign that the inputs were reset.
        QVERIFY(w.optPT[2]->isChecked() && w.Option1[4]->isChecked());

        // The answer has to be waiting before the click, because the dialog is asked and answered
        // while the click is handled.
        f.ui.chooseOpen(f.bank);
        w.cmdOpen->click();
        // A reference into the recorded calls, to be read before the window asks or says anything
        // more, as a new entry may move the list's storage.
        const auto& dialog = f.ui.calls.last();
        QCOMPARE(dialog.kind, Kind::OpenFile);
        QCOMPARE(dialog.text, QStringLiteral("Open File"));
        QCOMPARE(dialog.dir, f.state.paths.dataDir);
        QCOMPARE(dialog.filters, QStringList{"TB Test files (*.tbd)"});
        QCOMPARE(w.txtFile->text(), f.bank);
        QVERIFY(f.row(f.bank)); // added at once, with only its path

        w.optPT[1]->click();
        w.txtOpt[1]->setText("99");
        w.chkHint->setChecked(true);
        w.chkSScore->setChecked(true);
        // The indexes of choice and count box differ by one: Option1(2) takes its number from
        // xQuest(1), as Option1(1) takes its from xQuest(0).
        w.Option1[2]->click();
        w.xQuest[1]->setText("10");
        w.txtRanFile->setText("Final review");
        w.txtTimeLimit->setText("45");
        w.cmdSaveOpts->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const auto saved = f.row(f.bank);
        QVERIFY(saved);
        // Attempts and seconds exclude each other, so choosing optPT(1) must set the one flag and
        // leave the other off.
        QVERIFY(saved->nAttempts && !saved->sSeconds && saved->sHints && saved->sScore);
        QCOMPARE(saved->nbrAtt.toInt(), 99);
        QCOMPARE(saved->ranOpt.toString(), QStringLiteral("f"));
        QCOMPARE(saved->selNbr.toInt(), 10);
        QCOMPARE(saved->ranFileName.toString(), QStringLiteral("Final review"));
        QCOMPARE(saved->timeLimit.toInt(), 45);
        QVERIFY(f.ui.messages().isEmpty());

        // Another window shows what is stored; a second Get resets it first.
        FrmPTOpt again(f.state, f.ui);
        f.ui.chooseOpen(f.bank);
        again.cmdOpen->click();
        QVERIFY(again.optPT[1]->isChecked() && again.chkHint->isChecked());
        QCOMPARE(again.txtOpt[1]->text(), QStringLiteral("99"));
        QVERIFY(again.Option1[2]->isChecked());
        QCOMPARE(again.xQuest[1]->text(), QStringLiteral("10"));
        QCOMPARE(again.txtRanFile->text(), QStringLiteral("Final review"));
        QCOMPARE(again.txtTimeLimit->text(), QStringLiteral("45"));
        // This bank has no stored options, so anything left in the boxes after the Get would have
        // to come from the first bank.
        const QString other = f.newBank("other.tbd");
        f.ui.chooseOpen(other);
        again.cmdOpen->click();
        QCOMPARE(again.txtFile->text(), other);
        QVERIFY(again.optPT[2]->isChecked() && again.Option1[4]->isChecked());
        QVERIFY(!again.chkHint->isChecked() && again.txtOpt[1]->text().isEmpty());
        QVERIFY(again.xQuest[1]->text().isEmpty() && again.txtRanFile->text().isEmpty());
        QVERIFY(again.txtTimeLimit->text().isEmpty());
        // One row for each bank: getting the first one again found its row and did not add
        // another.
        QCOMPARE(f.rows(), 2);
    }

    // A time limit below a minute is refused by its caption and nothing is
    // stored; emptied, the limit goes.
    void timeLimitRefusedOrCleared() {
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        f.ui.chooseOpen(f.bank);
        w.cmdOpen->click();
        // Zero is a whole number, so this reaches the lower limit of one minute and not the check
        // for malformed numbers.
        w.txtTimeLimit->setText("0");
        w.cmdSaveOpts->click();
        QVERIFY(w.isVisible());
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY2(f.ui.lastMessage().contains("(Time limit (minutes))"),
                 qPrintable(f.ui.lastMessage()));
        // The row itself exists because Get added it; only its time limit must still be null.
        QVERIFY(f.row(f.bank)->timeLimit.isNull());

        w.txtTimeLimit->setText("30");
        w.cmdSaveOpts->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.row(f.bank)->timeLimit.toInt(), 30);

        FrmPTOpt again(f.state, f.ui);
        f.ui.chooseOpen(f.bank);
        again.cmdOpen->click();
        QCOMPARE(again.txtTimeLimit->text(), QStringLiteral("30"));
        // With 30 already stored, an emptied box has to write null; leaving the field out of the
        // save would keep the old limit.
        again.txtTimeLimit->clear();
        again.cmdSaveOpts->click();
        QVERIFY(f.row(f.bank)->timeLimit.isNull());
    }

    // The two reserved paths differ only in case and must get the same message. A refused name
    // closes the window, while a cancelled dialog leaves it open.
    void getFileRefusals_data() {
        QTest::addColumn<QString>("chosen"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancelled") << "" << text(kNoFileChosen) << false;
        QTest::newRow("reserved name")
            << "/srv/TMSHELL.TPL" << text(questionbank::kReservedNameMessage) << true;
        QTest::newRow("the shell's own name")
            << "/srv/tmshell.tpl" << text(questionbank::kReservedNameMessage) << true;
    }

    // A first, successful Get gives the window a file to keep, and two changed inputs make the
    // reset visible. Only then does the second Get meet the refusal.
    void getFileRefusals() {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        f.ui.chooseOpen(f.bank);
        w.cmdOpen->click();
        w.Option1[0]->click();
        w.chkHint->setChecked(true);
        f.ui.chooseOpen(chosen);
        w.cmdOpen->click();
        // Compares the whole list, so it also proves that the first Get said nothing.
        QCOMPARE(f.ui.messages(), QStringList{message});
        QCOMPARE(w.isVisible(), !closes);
        // The inputs were reset before the dialog; a cancelled one keeps the file.
        QVERIFY(w.Option1[4]->isChecked() && !w.chkHint->isChecked());
        if (!closes)
            QCOMPARE(w.txtFile->text(), f.bank);
        // The one row is from the first Get; neither a refusal nor a cancelled dialog may add
        // another.
        QCOMPARE(f.rows(), 1);
    }

    // Takes one window through three saves: the first is stopped by the check, the second at the
    // write, and the third is stored. After each refusal the window must stay open and usable.
    void saveMessages() {
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        f.ui.chooseOpen(f.bank);
        w.cmdOpen->click();
        w.optPT[0]->click();
        w.txtOpt[0]->setText("10");
        w.Option1[1]->click();
        // A count of zero is treated like a missing one and gets the request to enter a number.
        w.xQuest[0]->setText("0");
        w.cmdSaveOpts->click();
        QCOMPARE(f.ui.messages(), QStringList{text(kEnterNumberOfQuestions)});
        QVERIFY(w.isVisible());

        // A count in another option's box passes the check and fails at the write.
        w.xQuest[0]->clear();
        w.xQuest[2]->setText("4");
        w.cmdSaveOpts->click();
        QCOMPARE(f.ui.messages().size(), 2);
        QVERIFY2(f.ui.lastMessage().contains("Questions from Selected Test"),
                 qPrintable(f.ui.lastMessage()));
        QVERIFY(w.isVisible());
        QVERIFY(f.row(f.bank)->ranOpt.isNull()); // nothing stored

        // xQuest(2) still holds its 4, so a leftover count in another option's box does not block
        // the save once the chosen option has its own.
        w.xQuest[0]->setText("4");
        w.cmdSaveOpts->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.row(f.bank)->selNbr.toInt(), 4);
        QVERIFY(f.row(f.bank)->sSeconds);
    }

    // Without a Get there is no path to store under, so Save closes without a message, even though
    // an option was changed.
    void saveBeforeAnyFileClosesAndStoresNothing() {
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        w.chkSScore->setChecked(true);
        w.cmdSaveOpts->click();
        QVERIFY(!w.isVisible());
        QVERIFY(f.ui.messages().isEmpty());
        QCOMPARE(f.rows(), 0);
    }

    void helpQuitAndEscape() {
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        w.cmdHelp->click();
        const QStringList paragraphs = f.ui.lastMessage().split("\n\n");
        QCOMPARE(paragraphs.size(), 4);
        QCOMPARE(paragraphs.first(),
                 QStringLiteral("Options are set per file.  Open a file to set options."));
        // The help text names the same value 99 that the first test enters and expects to be
        // stored as a plain number.
        QVERIFY(paragraphs[2].endsWith("enter the value 99 in the Attempts box."));

        f.ui.chooseOpen(f.bank);
        w.cmdOpen->click();
        w.chkHint->setChecked(true);
        w.cmdQuit->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!f.row(f.bank)->sHints); // the row that Get added stays, unchanged

        FrmPTOpt esc(f.state, f.ui);
        esc.show();
        QVERIFY(QTest::qWaitForWindowActive(&esc));
        QTest::keyClick(&esc, Qt::Key_Escape);
        QVERIFY(!esc.isVisible());
    }

    // A number box left holding what it cannot store says so at once, naming
    // the box as the save would.
    void numberBoxSaysSoOnLeaving_data() {
        // Holds the object name, index in parentheses included, by which the test finds the box.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("seconds, 1.5") << "txtOpt(0)"
                                      << "1.5"
                                      << QStringList{"Type mismatch: \"1.5\" is not a whole "
                                                     "number (Seconds)."};
        QTest::newRow("attempts, 2,5") << "txtOpt(1)"
                                       << "2,5"
                                       << QStringList{"Type mismatch: \"2,5\" is not a whole "
                                                      "number (Attempts)."};
        QTest::newRow("count of each test, 3.") << "xQuest(2)"
                                                << "3."
                                                << QStringList{"Type mismatch: \"3.\" is not a "
                                                               "whole number (Questions from "
                                                               "Each Test)."};
        QTest::newRow("time limit, 2.5") << "txtTimeLimit"
                                         << "2.5"
                                         << QStringList{"Type mismatch: \"2.5\" is not a whole "
                                                        "number (Time limit (minutes))."};
        QTest::newRow("a whole number says nothing") << "txtOpt(0)"
                                                     << "30" << QStringList{};
    }

    void numberBoxSaysSoOnLeaving() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        Fixture f;
        FrmPTOpt w(f.state, f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* numbers = w.findChild<QLineEdit*>(box);
        QVERIFY(numbers);
        // The box needs the focus first, since the message comes from leaving it with Tab.
        numbers->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(numbers, typed);
        QCOMPARE(numbers->text(), typed); // kept as typed, not turned into another number
        QTest::keyClick(numbers, Qt::Key_Tab);
        QVERIFY(!numbers->hasFocus());
        // Retries for a while, because the message may arrive only after the key event has been
        // handled.
        QTRY_COMPARE(f.ui.messages(), messages);
        // Leaves time for a repeated message to arrive, which the second comparison would then
        // find.
        QTest::qWait(20);
        QCOMPARE(f.ui.messages(), messages); // said once
    }

    // Beside the Attempts box a note says at which wrong answer the number
    // typed, or the number stored, shows the correct answer.
    void attemptsNoteFollowsTheBox() {
        Fixture f;
        {
            // The row is written before any window exists, so the 4 shown later can only come from
            // the database. The inner block closes this connection before the window is built.
            Database fopt = Database::open(f.state.paths.fileOptionsDb(), DbKind::Shared);
            addFileOptions(fopt, f.bank);
            FileOptsRow row;
            row.fName = f.bank;
            row.nAttempts = true;
            row.nbrAtt = 4;
            saveFileOptions(fopt, row);
        }
        FrmPTOpt w(f.state, f.ui);
        w.show();
        // With the box empty there is no number to count from, so the note states the general
        // rule.
        QCOMPARE(w.lblAttemptsNote->text(),
                 QStringLiteral("The correct answer shows at one wrong answer more than this "
                                "number."));
        // The note names the number plus one: 2 gives the 3rd wrong answer, and the stored 4 below
        // gives the 5th.
        w.txtOpt[1]->setText("2");
        QCOMPARE(w.lblAttemptsNote->text(),
                 QStringLiteral("The correct answer shows at the 3rd wrong answer."));
        // The same words go to assistive technology, so both texts have to change together.
        QCOMPARE(w.txtOpt[1]->accessibleDescription(), w.lblAttemptsNote->text());
        f.ui.chooseOpen(f.bank);
        w.cmdOpen->click();
        QCOMPARE(w.txtOpt[1]->text(), QStringLiteral("4"));
        QCOMPARE(w.lblAttemptsNote->text(),
                 QStringLiteral("The correct answer shows at the 5th wrong answer."));
    }

    void openerShowsTheWindowModalAndNamed() {
        Fixture f;
        // The opener returns nothing, so the window is found as a child of this parent, which also
        // destroys it at the end of the test.
        QWidget parent;
        openOptionsWindow(f.state, f.ui, &parent);
        auto* w = parent.findChild<FrmPTOpt*>();
        QVERIFY(w);
        QVERIFY(w->isVisible() && w->isModal());
        QVERIFY(f.ui.messages().isEmpty());
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Skips unnamed widgets and those Qt creates inside its own controls; every other one
            // must have a name a screen reader can speak.
            if (c->objectName().isEmpty() || c->objectName().startsWith("qt_"))
                continue;
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        }
        // Ties the indexed object names to the array members; the number box test finds its boxes
        // by such names.
        QCOMPARE(w->findChild<QRadioButton*>("optPT(1)"), w->optPT[1]);
        // The cast gives both sides of the comparison the same pointer type.
        QCOMPARE(w->findChild<QLineEdit*>("xQuest(2)"), static_cast<QLineEdit*>(w->xQuest[2]));
        w->cmdQuit->click();
    }
};

// Runs the private slots as tests, except those ending in _data, which supply the rows for the
// slot of the same name.
QTEST_MAIN(TestFrmPTOpt)
#include "tst_frmptopt.moc"
