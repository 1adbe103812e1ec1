// The test window driven headless: a whole taking, navigation, the Options
// menu, keyboard answering, the marks of choice answers, typed answers that
// cannot be stored and the save after a pause in typing, practice feedback on
// a clock the test moves, and the ways the window may and may not close.
#include "authoring/PictureViewers.h"
#include "support/AppFixture.h"
#include "support/ManualClock.h"
#include "support/TestingData.h"
#include "testing/FileOptions.h"
#include "testing/Iatest.h"
#include "testing/TimeLimit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace tobrin;
using namespace tobrin::testing;
using test::ManualClock;
using test::TestingData;
using test::text;
using Answer = UserInteraction::Answer;

namespace {

// Hands out the given numbers in turn, then starts again.
UniformSource fixed(QList<double> rs) {
    auto i = std::make_shared<qsizetype>(0);
    return [rs, i] { return rs.at((*i)++ % rs.size()); };
}

// A file with the test "Unit 1" (multiple choice B of five answers,
// true/false "false", a graded short answer, multiple choice D of four
// answers, a question without a type) and a student "JS".
struct TakingFixture : test::AppFixture {
    QString bank = newBank();
    Database results = Database::open(state.paths.resultsDb(), DbKind::Shared);

    TakingFixture() {
        Database db = questionbank::open(bank);
        TestingData::question(db, 11, "mc", "B", {"Unit 1"});
        TestingData::question(db, 12, "tf", "B", {"Unit 1"});
        TestingData::question(db, 13, "sa", "", {"Unit 1"}, "[Paris][paris, france]");
        TestingData::question(db, 14, "mc", "D", {"Unit 1"});
        TestingData::question(db, 15, "", "", {"Unit 1"});
        db.write([&] {
            db.exec("UPDATE Question SET C = 'third', D = 'fourth', E = 'fifth' WHERE DBQ = 11");
            db.exec("UPDATE Question SET C = 'third', D = 'fourth' WHERE DBQ = 14");
        });
        TestingData::student(results, "JS", "Smith", "Jonathan", "Q");
        state.currentFile = bank;
        state.testType = QStringLiteral("p");
        state.randomMode = QStringLiteral("n");
    }

    // Takes away the response row of a question, as an instructor deleting the
    // student's answers at the same time would: writing it then fails.
    void dropResponse(qint64 dbq) {
        results.write([&] { results.exec("DELETE FROM response WHERE DBQ = ?", {dbq}); });
    }

    // Response, IsRight and Answer of the question's response row(s) of the taking.
    QStringList rows(qint64 dbq, int seq = 1) {
        QSqlQuery q =
            results.exec("SELECT Response, IsRight, Answer FROM response WHERE ID = 'js' AND "
                         "TestName = 'Unit 1' AND TestSeq = ? AND DBQ = ? ORDER BY rowid",
                         {seq, dbq});
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "|" + q.value(1).toString() + "|" +
                       q.value(2).toString();
        return out;
    }
};

// The options of the panel the question at `position` uses: 1 multiple
// choice, 2 true/false.
QList<QRadioButton*> optionsAt(Iatest& w, int position) {
    if (position == 2)
        return {w.optTF[0], w.optTF[1]};
    return {w.optCorr[0], w.optCorr[1], w.optCorr[2], w.optCorr[3], w.optCorr[4]};
}

// Which options show as marked, e.g. "-X---".
QString marks(const QList<QRadioButton*>& options) {
    QString out;
    for (const QRadioButton* o : options)
        out += o->isChecked() ? u'X' : u'-';
    return out;
}

QString markOnly(int count, int chosen) {
    QString out(count, u'-');
    if (chosen >= 0)
        out[chosen] = u'X';
    return out;
}

// The pause-save of a typed answer, run in a child process that is killed
// before it leaves the question. The parent hands over its folders and file.
constexpr const char* kChildData = "TOBRIN_IATEST_CHILD_DATA";
constexpr const char* kChildConfig = "TOBRIN_IATEST_CHILD_CONFIG";
constexpr const char* kChildBank = "TOBRIN_IATEST_CHILD_BANK";

[[noreturn]] void typeThenDie() {
    static int argc = 1;
    static char name[] = "tst_iatest";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ProgramState state;
    state.paths.dataDir = qEnvironmentVariable(kChildData);
    state.paths.configDir = qEnvironmentVariable(kChildConfig);
    state.currentFile = qEnvironmentVariable(kChildBank);
    state.testType = QStringLiteral("p");
    state.randomMode = QStringLiteral("n");
    test::ScriptedInteraction ui;
    ManualClock t;
    Iatest w(state, "Unit 1", "js", ui, nullptr, testing::clockSeededSource(),
             ResultsStore::kDefaultPatience, t.clock());
    w.moveToPosition(3);
    QTest::keyClicks(w.txtAns, "Paris");
    w.cmdNextN->click(); // graded right and stored
    w.cmdPrevN->click();
    QTest::keyClicks(w.txtAns, " France");
    t.advance(2'500);
    w.typingPaused();
    // Killed before the question is left: no destructor, no Finish.
    std::raise(SIGKILL);
    std::abort();
}

// The mnemonic letters of the window's visible controls and menu titles, each
// with the controls that carry it.
QMap<QChar, QStringList> mnemonicsOf(Iatest& w) {
    QMap<QChar, QStringList> out;
    auto add = [&out](const QString& caption, const QString& who) {
        const qsizetype at = caption.indexOf(u'&');
        if (at >= 0 && at + 1 < caption.size() && caption.at(at + 1) != u'&')
            out[caption.at(at + 1).toUpper()] << who;
    };
    for (QAction* menu : w.menuBar->actions())
        add(menu->text(), menu->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(&w))
            add(b->text(), b->objectName());
    }
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (l->buddy() && l->isVisibleTo(&w))
            add(l->text(), l->objectName());
    }
    return out;
}

// Presses Tab from `start` until the focus comes back to it; the controls it
// stopped on, `start` first.
QStringList tabStops(QWidget* start) {
    start->setFocus(Qt::TabFocusReason);
    QStringList stops{start->objectName()};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == start)
            break;
        stops << (now ? now->objectName() : QStringLiteral("(nothing)"));
    }
    return stops;
}
} // namespace

class TestIatest : public QObject {
    Q_OBJECT

public:
    // The same program is the child of the pause-save test.
    static void initMain() {
        if (qEnvironmentVariableIsSet(kChildData))
            typeThenDie();
    }

private slots:
    void wholeTakingRecordsEachAnswerAsGiven() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        QVERIFY(w.opened());
        QCOMPARE(w.windowTitle(), QStringLiteral("Test: Unit 1    Student: js"));
        QVERIFY(!w.cmdNextN->isHidden() && !w.recNavigator->isHidden());
        QVERIFY(w.cmdNext->isHidden() && w.lblRec->isHidden() && w.cmdPrev->isHidden());
        QCOMPARE(w.recCaption->text(), QStringLiteral("Rec# 1 of 5"));
        QVERIFY(!w.pMulti->isHidden() && w.pTF->isHidden() && w.pSAE->isHidden());
        QCOMPARE(w.txtQuestion->toPlainText(), QStringLiteral("Question 11"));
        QCOMPARE(w.txtChoice[1]->toPlainText(), QStringLiteral("second"));
        QCOMPARE(f.rows(11), QStringList{"||"}); // shown: a row, not yet answered

        w.optCorr[1]->click();
        QCOMPARE(f.rows(11), QStringList{"B|Y|"}); // in the database before the next step
        w.optCorr[2]->click();
        QCOMPARE(f.rows(11), QStringList{"C|N|"}); // the same row, rewritten

        w.cmdNextN->click();
        QVERIFY(w.pMulti->isHidden() && !w.pTF->isHidden());
        QVERIFY(!w.optTF[0]->isChecked() && !w.optTF[1]->isChecked());
        w.optTF[1]->click();
        QCOMPARE(f.rows(12), QStringList{"B|Y|"});

        // A short answer is graded and stored when the question is left; the
        // line break is removed on Yes.
        w.cmdNextN->click();
        QVERIFY(!w.pSAE->isHidden());
        w.txtAns->setPlainText("  paris, france\n");
        f.ui.answer(Answer::Yes);
        w.cmdNextN->click();
        QCOMPARE(f.ui.messages(), QStringList{text(kControlCharQuestion)});
        QCOMPARE(f.rows(13), QStringList{"T|Y|paris, france"});
        QCOMPARE(w.recCaption->text(), QStringLiteral("Rec# 4 of 5"));
        w.optCorr[0]->click();
        QCOMPARE(f.rows(14), QStringList{"A|N|"});

        // No answer panel for a question without a type; navigation goes on.
        w.recLast->click();
        QVERIFY(w.pMulti->isHidden() && w.pTF->isHidden() && w.pSAE->isHidden());
        w.cmdNextN->click(); // at the end: nothing happens
        QCOMPARE(w.currentIndex(), 5);

        // Going back shows the stored answers.
        w.recFirst->click();
        QVERIFY(w.optCorr[2]->isChecked());
        for (int i : {0, 1, 3, 4})
            QVERIFY(!w.optCorr[i]->isChecked());
        w.cmdPrevN->click(); // at the start: nothing happens
        QCOMPARE(w.currentIndex(), 1);
        w.recNext->click();
        QVERIFY(w.optTF[1]->isChecked() && !w.optTF[0]->isChecked());
        w.recNext->click();
        QCOMPARE(w.txtAns->toPlainText(), QStringLiteral("paris, france"));
        QCOMPARE(f.ui.messages().size(), 1); // unchanged answer: no second question

        // Finish: 11 answered again (B, right), 12 and 13 right, 14 wrong, 15 unanswered.
        w.recFirst->click();
        w.optCorr[1]->click();
        f.ui.clear();
        f.ui.answer(Answer::Yes).answer(Answer::Ok);
        w.show();
        w.cmdFinish->click();
        QCOMPARE(f.ui.messages(),
                 (QStringList{text(kFinishQuestion),
                              "Score = 60\nTotal Number of Questions = 5\nNumber of Correct "
                              "Answers = 3"}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        QSqlQuery h = f.results.exec("SELECT nbrquest, nbrcorrect, score, filename, stuname, "
                                     "typetest FROM test WHERE id = 'JS' AND testseq = 1");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toInt(), 5);
        QCOMPARE(h.value(1).toInt(), 3);
        QCOMPARE(h.value(2).toDouble(), 60.0);
        QCOMPARE(h.value(3).toString(), f.bank);
        QCOMPARE(h.value(4).toString(), QStringLiteral("Smith, Jonath Q"));
        QCOMPARE(h.value(5).toString(), QStringLiteral("Practice"));
    }

    void finishConfirmationAndScoreMessage_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("hideScore");
        QTest::newRow("No: the test stays open") << false << false;
        QTest::newRow("Yes: the score is shown") << true << false;
        QTest::newRow("Yes with HideScore: no message") << true << true;
    }

    void finishConfirmationAndScoreMessage() {
        QFETCH(bool, confirm);
        QFETCH(bool, hideScore);
        TakingFixture f;
        f.state.hideScore = hideScore;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        w.cmdNextN->click();
        w.cmdNextN->click();
        w.txtAns->setPlainText("Paris"); // stored even when the student goes on
        f.ui.answer(confirm ? Answer::Yes : Answer::No);
        w.cmdFinish->click();
        QCOMPARE(f.rows(13), QStringList{"T|Y|Paris"});
        QCOMPARE(w.isVisible(), !confirm);
        QCOMPARE(f.ui.messages().size(), confirm && !hideScore ? 2 : 1);
        QSqlQuery h = f.results.exec("SELECT nbrquest, score FROM test WHERE id = 'JS'");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).isNull() || h.value(0).toInt() == 0, !confirm);
        if (confirm)
            QCOMPARE(h.value(1).toDouble(), 20.0);
    }

    void randomCodesNavigateTheDrawnSequence() {
        TakingFixture f;
        f.state.randomMode = QStringLiteral("t");
        f.state.drawCount = 3;
        // Draws list positions 5, 4, 1 in that order.
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, fixed({0.9, 0.7, 0.0}));
        QVERIFY(w.recNavigator->isHidden() && w.cmdNextN->isHidden());
        QVERIFY(!w.cmdNext->isHidden() && !w.lblRec->isHidden());
        QCOMPARE(w.lblRec->text(), QStringLiteral("1 of 3"));
        w.cmdPrev->click(); // first: nothing happens
        QCOMPARE(w.currentIndex(), 1);
        w.cmdNext->click();
        w.cmdNext->click();
        QCOMPARE(w.lblRec->text(), QStringLiteral("3 of 3"));
        QCOMPARE(w.txtQuestion->toPlainText(), QStringLiteral("Question 11"));
        w.cmdNext->click();
        QCOMPARE(w.currentIndex(), 3);
        QSqlQuery q = f.results.exec("SELECT QNbr FROM response WHERE DBQ = 11");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1); // the list position, not the shown order
        QVERIFY(f.ui.unscripted.isEmpty());
    }

    void optionsMenu() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        // "Change Font" opens at the size the boxes show, and keeps bold.
        const int shownSize = w.txtQuestion->font().pointSize();
        f.ui.chooseFont({"DejaVu Serif", 20, true});
        w.mnuFont->trigger();
        const auto first = f.ui.calls.last();
        QCOMPARE(first.kind, test::ScriptedInteraction::Kind::Font);
        QCOMPARE(first.title, QStringLiteral("Change Font"));
        QCOMPARE(first.font.pointSize, shownSize);
        QVERIFY(!first.font.bold);
        QCOMPARE(w.txtQuestion->font().pointSize(), 20);
        QCOMPARE(w.txtChoice[4]->font().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(w.txtQuestion->font().bold() && w.txtChoice[4]->font().bold());
        // Next time it opens at that font; Cancel changes nothing.
        f.ui.cancelFont();
        w.mnuFont->trigger();
        const auto second = f.ui.calls.last();
        QCOMPARE(second.font.family, QStringLiteral("DejaVu Serif"));
        QCOMPARE(second.font.pointSize, 20);
        QVERIFY(second.font.bold);
        QCOMPARE(w.txtQuestion->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(w.txtChoice[0]->font().pointSize(), 20);
        QVERIFY(w.txtChoice[0]->font().bold());

        QVERIFY(!w.autoAdvance());
        w.mnuAutoOn->trigger();
        w.optCorr[1]->click();
        QCOMPARE(w.currentIndex(), 2); // answered, then moved on
        QCOMPARE(f.rows(11), QStringList{"B|Y|"});
        w.mnuAutoOff->trigger();
        w.optTF[0]->click();
        QCOMPARE(w.currentIndex(), 2);
        QVERIFY(!w.mnuAutoOn->isCheckable() && !w.mnuAutoOff->isCheckable());
    }

    void keyboardAnswersAndMoves() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A mnemonic clicks its button a moment later (the button shows the press).
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(w.optCorr[1]->isChecked());
        QCOMPARE(f.rows(11), QStringList{"B|Y|"});
        QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(w.currentIndex(), 2);
        QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(f.rows(12), QStringList{"A|N|"});
        QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(w.currentIndex(), 1);
        QVERIFY(w.txtAns->focusPolicy() & Qt::TabFocus);
        QVERIFY(w.txtAns->tabChangesFocus());
        for (QWidget* c : w.findChildren<QWidget*>()) {
            if (c->objectName().isEmpty() || c->objectName().startsWith("qt_") ||
                c->inherits("QMenu") || c->inherits("QScrollBar"))
                continue;
            if (c->inherits("QAbstractButton") || c->inherits("QAbstractScrollArea") ||
                c->objectName() == QLatin1String("Image1"))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        }
        QTest::keyClick(&w, Qt::Key_Escape); // does not leave the test
        QVERIFY(w.isVisible());
        QCOMPARE(f.ui.lastMessage(), text(Iatest::kCloseRefused));
    }

    void pictureAndFullSize() {
        TakingFixture f;
        const QString picture = f.dirs.file("map.png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picture));
        {
            Database db = questionbank::open(f.bank);
            db.write([&] { db.exec("UPDATE Question SET PicName = ? WHERE DBQ = 11", {picture}); });
        }
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(!w.Image1->pixmap().isNull());
        QTest::mouseDClick(w.Image1, Qt::LeftButton);
        auto* full = w.findChild<Frmwholetst*>();
        QVERIFY(full);
        QVERIFY(full->hasPicture());
        QCOMPARE(full->picturePath(), picture);
        full->cmdClose->click();
        w.cmdNextN->click();
        QVERIFY(w.Image1->pixmap().isNull()); // no picture: cleared
    }

    void closeBoxIsRefused() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(f.ui.messages(), QStringList{text(Iatest::kCloseRefused)});
    }

    void unknownStudentClosesTheWindow() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "nobody", f.ui);
        QVERIFY(!w.opened());
        QCOMPARE(f.ui.messages(), QStringList{text(kStudentNotFound) + "nobody"});
        w.show();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(f.results.scalar("SELECT count(*) FROM test").toInt(), 0);
    }

    void emptySetStaysOpenUntilFinish() {
        TakingFixture f;
        {
            Database db = questionbank::open(f.bank);
            TestingData::test(db, "Empty");
        }
        Iatest w(f.state, "Empty", "js", f.ui);
        QVERIFY(w.opened());
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY(f.ui.lastMessage().endsWith(text(kSetFailureSuffix)));
        w.show();
        w.cmdNextN->click(); // nothing to move to
        f.ui.answer(Answer::Yes);
        w.cmdFinish->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.ui.messages().size(), 3); // the failure of Finish is shown
        QSqlQuery h = f.results.exec("SELECT nbrquest, score FROM test WHERE testname = 'Empty'");
        QVERIFY(h.next());
        QVERIFY(h.value(0).isNull() || h.value(0).toInt() == 0);
        QVERIFY(h.value(1).isNull() || h.value(1).toDouble() == 0.0);
    }

    // RevealSeconds 10 on the window's own timer: the answer shows at 10 s; a
    // right answer at 5 s stops the clock; another question starts it again.
    void practiceClockRevealsAndStops() {
        TakingFixture f;
        f.state.revealSeconds = 10;
        ManualClock t;
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, testing::clockSeededSource(),
                 ResultsStore::kDefaultPatience, t.clock());
        QVERIFY(!w.lblTime->isHidden() && w.clockTimer()->isActive());
        // The clock says what it counts.
        QCOMPARE(w.lblTime->text(), QStringLiteral("0 sec"));
        QVERIFY(w.lblTime->accessibleName().contains("Seconds"));
        w.optCorr[0]->click(); // wrong: the clock runs on
        t.advance(10'000);
        w.clockTick();
        QCOMPARE(w.lblTime->text(), QStringLiteral("10 sec"));
        QVERIFY(!w.txtCorrect->isHidden());
        QCOMPARE(w.txtCorrect->toPlainText(), QStringLiteral("The Correct Answer Is:  B"));
        QVERIFY(!w.clockTimer()->isActive());

        w.cmdNextN->click();
        QVERIFY(w.txtCorrect->isHidden() && w.clockTimer()->isActive());
        QCOMPARE(w.lblTime->text(), QStringLiteral("0 sec"));
        t.advance(5'000);
        w.clockTick();
        w.optTF[1]->click(); // right at 5 s
        QVERIFY(!w.clockTimer()->isActive());
        t.advance(60'000);
        w.clockTick();
        QVERIFY(w.txtCorrect->isHidden());
        QCOMPARE(w.lblTime->text(), QStringLiteral("5 sec"));
    }

    // RevealAttempts 99: a light after each answer, the stored one on return,
    // none on an unanswered question. Each light also says what it means.
    void practiceLights() {
        TakingFixture f;
        f.state.revealAttempts = 99;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        // 0 green, 1 red, -1 none, 2 both (never right).
        auto lit = [&w] {
            const bool green = !w.imgLight[0]->isHidden();
            const bool red = !w.imgLight[1]->isHidden();
            return green && red ? 2 : green ? 0 : red ? 1 : -1;
        };
        QCOMPARE(lit(), -1);
        w.optCorr[0]->click();
        QCOMPARE(lit(), 1);
        w.optCorr[1]->click();
        QCOMPARE(lit(), 0);
        w.cmdNextN->click();
        QCOMPARE(lit(), -1);
        w.optTF[0]->click();
        QCOMPARE(lit(), 1);
        w.cmdPrevN->click();
        QCOMPARE(lit(), 0);
        w.cmdNextN->click();
        QCOMPARE(lit(), 1);
        QVERIFY(w.txtCorrect->isHidden());
        QVERIFY(w.imgLight[0]->text().contains("Right"));
        QVERIFY(w.imgLight[1]->text().contains("Wrong"));
    }

    void practiceHint() {
        TakingFixture f;
        f.state.showHints = true;
        {
            Database db = questionbank::open(f.bank);
            db.write([&] {
                db.exec("UPDATE Question SET Notes = 'Think of the second' WHERE DBQ = 11");
                db.exec("UPDATE Question SET RefCode = 'p. 12' WHERE DBQ = 12");
            });
        }
        Iatest w(f.state, "Unit 1", "js", f.ui);
        QVERIFY(!w.cmdInfo->isHidden() && w.txtNotes->isHidden());
        w.cmdInfo->click();
        QVERIFY(!w.txtNotes->isHidden());
        QCOMPARE(w.txtNotes->toPlainText(), QStringLiteral("Think of the second"));
        w.optCorr[0]->click();
        QVERIFY(!w.txtNotes->isHidden()); // stays until another question
        w.cmdNextN->click();
        QVERIFY(w.cmdInfo->isHidden() && w.txtNotes->isHidden()); // a reference, no notes
        w.cmdPrevN->click();
        QVERIFY(!w.cmdInfo->isHidden() && w.txtNotes->isHidden());
    }

    void examShowsNoPracticeHelp() {
        TakingFixture f;
        f.state.testType = QStringLiteral("e");
        f.state.revealSeconds = 10;
        f.state.revealAttempts = 1;
        f.state.showHints = true;
        {
            Database db = questionbank::open(f.bank);
            db.write([&] { db.exec("UPDATE Question SET Notes = 'Think' WHERE DBQ = 11"); });
        }
        ManualClock t;
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, testing::clockSeededSource(),
                 ResultsStore::kDefaultPatience, t.clock());
        for (int i : {0, 2, 3})
            w.optCorr[i]->click();
        t.advance(60'000);
        w.clockTick();
        QVERIFY(!w.clockTimer()->isActive());
        for (QWidget* c : std::initializer_list<QWidget*>{w.cmdInfo, w.txtNotes, w.txtCorrect,
                                                          w.imgLight[0], w.imgLight[1], w.lblTime})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
    }

    void eachTestRecordsUnderTheDefaultName() {
        TakingFixture f;
        f.state.randomMode = QStringLiteral("e");
        f.state.drawCount = 1;
        Iatest w(f.state, QLatin1String(kAutoGeneratedEntry), "js", f.ui);
        QVERIFY(w.opened());
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Test: ") + kAutoGeneratedEntry + "    Student: js");
        QCOMPARE(w.taking()->recordedTestName(), QStringLiteral("Random From Each Test"));
        QCOMPARE(f.state.randomTestName, QStringLiteral("Random From Each Test"));
        QCOMPARE(w.lblRec->text(), QStringLiteral("1 of 1"));
    }

    // Changing a choice answer moves the mark: only the stored answer shows as
    // given, whether the student uses the mouse on the letter or on the answer's
    // text, or the keyboard (mnemonics for A-E; the arrow keys to move and Space
    // to choose).
    void onlyTheStoredChoiceIsMarked_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QString>("stored");
        QTest::newRow("mc, mouse: B then C") << 1 << "mouse" << QList<int>{1, 2} << "C|N|";
        QTest::newRow("mc, mouse: B, C, D") << 1 << "mouse" << QList<int>{1, 2, 3} << "D|N|";
        QTest::newRow("mc, answer text: A, E, B") << 1 << "text" << QList<int>{0, 4, 1} << "B|Y|";
        QTest::newRow("mc, mnemonics: B, C, D") << 1 << "keys" << QList<int>{1, 2, 3} << "D|N|";
        QTest::newRow("tf, mouse: True then False") << 2 << "mouse" << QList<int>{0, 1} << "B|Y|";
        QTest::newRow("tf, Space and arrows: True, False, True")
            << 2 << "keys" << QList<int>{0, 1, 0} << "A|N|";
    }

    void onlyTheStoredChoiceIsMarked() {
        QFETCH(int, position);
        QFETCH(QString, way);
        QFETCH(QList<int>, choices);
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.moveToPosition(position);
        const QList<QRadioButton*> options = optionsAt(w, position);
        int previous = -1;
        for (int choice : choices) {
            QRadioButton* option = options.at(choice);
            if (way == QLatin1String("mouse")) {
                QTest::mouseClick(option, Qt::LeftButton);
            } else if (way == QLatin1String("text")) {
                QTest::mouseClick(w.txtChoice[choice]->viewport(), Qt::LeftButton);
            } else if (position == 1) {
                QTest::keyClick(&w, static_cast<Qt::Key>(Qt::Key_A + choice), Qt::AltModifier);
            } else {
                if (previous < 0)
                    option->setFocus();
                else
                    QTest::keyClick(options.at(previous),
                                    choice > previous ? Qt::Key_Right : Qt::Key_Left);
                QCOMPARE(QApplication::focusWidget(), option);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            }
            // A mnemonic clicks a moment later.
            QTRY_COMPARE(marks(options), markOnly(options.size(), choice));
            previous = choice;
        }
        QTEST(f.rows(position == 1 ? 11 : 12).value(0), "stored");
        QVERIFY(f.ui.messages().isEmpty());
    }

    // From the answers, Tab goes straight to the commands. The question, the
    // answer texts and an empty picture are only to read and take no Tab stop;
    // the choices of a question are one stop (the arrow keys move within); the
    // navigator comes after Finish.
    void tabOrder_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("picture"); // "", "shown", "missing"
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QStringList>("stops");
        const QStringList commands{"cmdPrevN",    "cmdNextN", "cmdFinish", "recFirst",
                                   "recPrevious", "recNext",  "recLast"};
        QTest::newRow("multiple choice")
            << "Unit 1"
            << "n" << 1 << "" << false << QStringList{"optCorr(0)"} + commands;
        QTest::newRow("true/false")
            << "Unit 1"
            << "n" << 2 << "" << false << QStringList{"optTF(0)"} + commands;
        QTest::newRow("short answer")
            << "Unit 1"
            << "n" << 3 << "" << false << QStringList{"txtAns"} + commands;
        QTest::newRow("a picture takes the last stop")
            << "Unit 1"
            << "n" << 1 << "shown" << false
            << QStringList{"optCorr(0)"} + commands + QStringList{"Image1"};
        QTest::newRow("a picture not found takes none")
            << "Unit 1"
            << "n" << 1 << "missing" << false << QStringList{"optCorr(0)"} + commands;
        QTest::newRow("the hint comes right after the answers")
            << "Unit 1"
            << "n" << 1 << "" << true << QStringList{"optCorr(0)", "cmdInfo"} + commands;
        QTest::newRow("drawn set: no navigator")
            << "One"
            << "t" << 1 << "" << false
            << QStringList{"optCorr(0)", "cmdPrev", "cmdNext", "cmdFinish"};
    }

    void tabOrder() {
        QFETCH(QString, entry);
        QFETCH(QString, mode);
        QFETCH(int, position);
        QFETCH(QString, picture);
        QFETCH(bool, hint);
        QFETCH(QStringList, stops);
        TakingFixture f;
        f.state.randomMode = mode;
        f.state.drawCount = 1;
        f.state.showHints = hint;
        const QString picturePath = f.dirs.file("map.png");
        if (picture == QLatin1String("shown")) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(picturePath));
        }
        {
            Database db = questionbank::open(f.bank);
            db.write([&] {
                db.exec("INSERT INTO Test (Testname) VALUES ('One')");
                db.exec("INSERT INTO QTest (DBQ, TestName) VALUES (11, 'One')");
                if (!picture.isEmpty())
                    db.exec("UPDATE Question SET PicName = ? WHERE DBQ = 11", {picturePath});
                db.exec("UPDATE Question SET Notes = 'Think of the second' WHERE DBQ = 11");
            });
        }
        Iatest w(f.state, entry, "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.moveToPosition(position);
        QWidget* start = w.findChild<QWidget*>(stops.first());
        QVERIFY(start);
        QCOMPARE(tabStops(start), stops);
        // Shift+Tab from the first command goes back to the answers.
        QWidget* first = w.findChild<QWidget*>(stops.at(1));
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), start);
    }

    // No two visible controls share a mnemonic, whatever the question shows;
    // "&False" and "F&inish" each have their own.
    void mnemonicsAreUnique_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("position");
        QTest::newRow("multiple choice") << "n" << 1;
        QTest::newRow("true/false") << "n" << 2;
        QTest::newRow("short answer") << "n" << 3;
        QTest::newRow("drawn set") << "t" << 2;
    }

    void mnemonicsAreUnique() {
        QFETCH(QString, mode);
        QFETCH(int, position);
        TakingFixture f;
        f.state.randomMode = mode;
        f.state.drawCount = 3;
        f.state.showHints = true;
        {
            Database db = questionbank::open(f.bank);
            db.write([&] { db.exec("UPDATE Question SET Notes = 'Think'"); });
        }
        // A drawn set of list positions 5, 4, 1.
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, fixed({0.9, 0.7, 0.0}));
        w.show();
        w.moveToPosition(position);
        QVERIFY(!w.cmdInfo->isHidden());
        const QMap<QChar, QStringList> letters = mnemonicsOf(w);
        QVERIFY(letters.contains(u'I') && letters.contains(u'H'));
        for (auto it = letters.begin(); it != letters.end(); ++it)
            QVERIFY2(it.value().size() == 1,
                     qPrintable(QStringLiteral("Alt+%1: %2").arg(it.key(), it.value().join(", "))));
    }

    void falseAndFinishKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("Alt+F answers False") << int(Qt::Key_F) << "B|Y|" << QStringList{};
        QTest::newRow("Alt+I asks to finish")
            << int(Qt::Key_I) << "||" << QStringList{text(kFinishQuestion)};
    }

    void falseAndFinishKeys() {
        QFETCH(int, key);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.moveToPosition(2);
        // A mnemonic clicks a moment later; the finish question is answered No.
        QTest::keyClick(&w, static_cast<Qt::Key>(key), Qt::AltModifier);
        QTRY_COMPARE(f.rows(12).value(0), stored);
        QTRY_COMPARE(f.ui.messages(), messages);
        QVERIFY(w.isVisible());
    }

    // A new question puts the keyboard on Next; Alt+E takes it to the answer
    // box of a typed answer, and what is typed there is what is stored.
    void altEReachesTheTypedAnswer() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.moveToPosition(3);
        QVERIFY(QApplication::focusWidget() != w.txtAns);
        QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), w.txtAns);
        QTest::keyClicks(QApplication::focusWidget(), "Rome");
        QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(f.rows(13), QStringList{"T|N|Rome"});
    }

    // Each option is shown only up to the last answer that has text, and is
    // named with its letter and its text.
    void answerOptionsShownAndNamed_data() {
        QTest::addColumn<QStringList>("answers"); // A to E; "-" for no value
        QTest::addColumn<QStringList>("names");   // of the options shown
        QTest::newRow("five answers")
            << QStringList{"Berlin", "Paris", "Rome", "Madrid", "Vienna"}
            << QStringList{"A, Berlin", "B, Paris", "C, Rome", "D, Madrid", "E, Vienna"};
        QTest::newRow("four answers: no empty E")
            << QStringList{"Berlin", "Paris", "Rome", "Madrid", ""}
            << QStringList{"A, Berlin", "B, Paris", "C, Rome", "D, Madrid"};
        QTest::newRow("E of blanks only") << QStringList{"1", "2", "3", "4", "   "}
                                          << QStringList{"A, 1", "B, 2", "C, 3", "D, 4"};
        QTest::newRow("two answers, no values after")
            << QStringList{"Yes", "No", "-", "-", "-"} << QStringList{"A, Yes", "B, No"};
        QTest::newRow("a blank in the middle stays") << QStringList{"Berlin", "", "Rome", "", ""}
                                                     << QStringList{"A, Berlin", "B", "C, Rome"};
        QTest::newRow("all blank: the choices are in the question")
            << QStringList{"", "", "-", "-", "-"} << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("an answer over two lines") << QStringList{"New\nYork", "Paris", "", "", ""}
                                                  << QStringList{"A, New York", "B, Paris"};
    }

    void answerOptionsShownAndNamed() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, names);
        TakingFixture f;
        {
            Database db = questionbank::open(f.bank);
            QVariantList values;
            for (const QString& a : answers)
                values << (a == QLatin1String("-") ? QVariant() : QVariant(a));
            values << 11;
            db.write([&] {
                db.exec("UPDATE Question SET A = ?, B = ?, C = ?, D = ?, E = ? WHERE DBQ = ?",
                        values);
            });
        }
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QStringList shown;
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(w.txtChoice[i]->isVisible(), w.optCorr[i]->isVisible());
            if (w.optCorr[i]->isVisible())
                shown << w.optCorr[i]->accessibleName();
        }
        QCOMPARE(shown, names);
        // The next question has its own options: four answers, no E.
        w.cmdNextN->click();
        w.cmdNextN->click();
        w.cmdNextN->click();
        QVERIFY(w.optCorr[3]->isVisible() && !w.optCorr[4]->isVisible());
        QCOMPARE(w.optCorr[3]->accessibleName(), QStringLiteral("D, fourth"));
    }

    // The arrow keys only move between the options; Space or Enter chooses
    // the one that has the focus, and only then is an answer recorded.
    void arrowKeysMoveWithoutRecording_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("marks");
        const int up = Qt::Key_Up, down = Qt::Key_Down, left = Qt::Key_Left, right = Qt::Key_Right,
                  space = Qt::Key_Space, enter = Qt::Key_Return;
        QTest::newRow("mc: Down, Down") << 1 << 0 << QList<int>{down, down} << 2 << "||"
                                        << "-----";
        QTest::newRow("mc: Down, Space") << 1 << 0 << QList<int>{down, space} << 1 << "B|Y|"
                                         << "-X---";
        QTest::newRow("mc: Down, Down, Enter")
            << 1 << 0 << QList<int>{down, down, enter} << 2 << "C|N|"
            << "--X--";
        QTest::newRow("mc: Up at A stays") << 1 << 0 << QList<int>{up} << 0 << "||"
                                           << "-----";
        QTest::newRow("mc: a choice stays while the arrows move")
            << 1 << 1 << QList<int>{space, down, down, up} << 2 << "B|Y|"
            << "-X---";
        QTest::newRow("mc of four: Down stops at D")
            << 4 << 2 << QList<int>{down, down, down} << 3 << "||"
            << "-----";
        QTest::newRow("tf: Right") << 2 << 0 << QList<int>{right} << 1 << "||"
                                   << "--";
        QTest::newRow("tf: Right, Enter") << 2 << 0 << QList<int>{right, enter} << 1 << "B|Y|"
                                          << "-X";
        QTest::newRow("tf: Left at True stays") << 2 << 0 << QList<int>{left} << 0 << "||"
                                                << "--";
    }

    void arrowKeysMoveWithoutRecording() {
        QFETCH(int, position);
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, focused);
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.moveToPosition(position);
        const QList<QRadioButton*> options = optionsAt(w, position);
        options.at(start)->setFocus(Qt::TabFocusReason);
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        QCOMPARE(QApplication::focusWidget(), options.at(focused));
        const qint64 dbq = position == 4 ? 14 : position == 2 ? 12 : 11;
        QTEST(f.rows(dbq).value(0), "stored");
        QTEST(marks(options), "marks");
        QVERIFY(f.ui.messages().isEmpty());
    }

    // The revealed answer reads as the options do: "False", not "B".
    void revealedAnswerReadsAsTheOptions_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("correct"); // Correct of the question
        QTest::addColumn<int>("wrong");       // the option answered twice
        QTest::addColumn<QString>("revealed");
        QTest::newRow("multiple choice") << 1 << "B" << 0 << "The Correct Answer Is:  B";
        QTest::newRow("true/false, B") << 2 << "B" << 0 << "The Correct Answer Is:  False";
        QTest::newRow("true/false, A") << 2 << "A" << 1 << "The Correct Answer Is:  True";
    }

    void revealedAnswerReadsAsTheOptions() {
        QFETCH(int, position);
        QFETCH(QString, correct);
        QFETCH(int, wrong);
        TakingFixture f;
        f.state.revealAttempts = 1;
        {
            Database db = questionbank::open(f.bank);
            db.write([&] {
                db.exec("UPDATE Question SET Correct = ? WHERE DBQ = ?",
                        {correct, position == 2 ? 12 : 11});
            });
        }
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.moveToPosition(position);
        optionsAt(w, position).at(wrong)->click();
        QVERIFY(w.txtCorrect->isHidden()); // one wrong answer is not more than 1
        optionsAt(w, position).at(wrong)->click();
        QVERIFY(!w.txtCorrect->isHidden());
        QTEST(w.txtCorrect->toPlainText(), "revealed");
    }

    // Revealing the answer and the hint keeps the window where and as large as
    // it was, and so does the next question.
    void revealingKeepsTheWindowInPlace() {
        TakingFixture f;
        f.state.revealAttempts = 1;
        f.state.showHints = true;
        {
            Database db = questionbank::open(f.bank);
            db.write([&] {
                db.exec("UPDATE Question SET Notes = 'Think of a capital city in the middle "
                        "of Europe, on the river Spree' WHERE DBQ = 11");
            });
        }
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50); // the first show centres the window
        const QRect placed = w.geometry();
        w.optCorr[0]->click();
        w.optCorr[2]->click();
        w.cmdInfo->click();
        QVERIFY(!w.txtCorrect->isHidden() && !w.txtNotes->isHidden());
        QTest::qWait(50);
        QCOMPARE(w.geometry(), placed);
        w.cmdNextN->click();
        QTest::qWait(50);
        QCOMPARE(w.geometry(), placed);
        // Nothing is squeezed below what it needs.
        QVERIFY(w.height() >= w.layout()->totalMinimumSize().height());
    }

    // True and False sit where A does, under a question box of the same size.
    // Without practice help to make room for, the window opens at its usual
    // size.
    void trueFalseOptionsSitWhereTheAnswersStart() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(640, 480));
        QTRY_VERIFY(w.optCorr[0]->mapTo(&w, QPoint()).y() > 0);
        const int questionHeight = w.txtQuestion->height();
        const int firstAnswerTop = w.optCorr[0]->mapTo(&w, QPoint()).y();
        w.cmdNextN->click();
        QTRY_COMPARE(w.optTF[0]->mapTo(&w, QPoint()).y(), firstAnswerTop);
        QCOMPARE(w.txtQuestion->height(), questionHeight);
    }

    // A larger font makes the answer boxes taller: three lines of it before a
    // box scrolls, and at least one line whole. The focus stays where it was.
    void answerBoxesFollowTheFont() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.optCorr[1]->setFocus(Qt::TabFocusReason);
        const int before = w.txtChoice[0]->maximumHeight();
        f.ui.chooseFont({"DejaVu Sans", 24});
        w.mnuFont->trigger();
        const int line = QFontMetrics(w.txtChoice[0]->font()).lineSpacing();
        QVERIFY(line > 30);
        QTRY_VERIFY(w.txtChoice[0]->maximumHeight() >= 3 * line);
        QVERIFY(w.txtChoice[0]->maximumHeight() > before);
        QTRY_VERIFY(w.height() >= w.layout()->totalMinimumSize().height());
        for (QPlainTextEdit* box : w.txtChoice) {
            if (box->isVisible())
                QTRY_VERIFY2(box->height() >= line, qPrintable(box->objectName()));
        }
        QCOMPARE(QApplication::focusWidget(), w.optCorr[1]);
    }

    // An answer that cannot be stored leaves the stored one as the only mark.
    void aChoiceThatIsNotStoredLeavesTheStoredMark() {
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        w.optCorr[1]->click();
        f.dropResponse(11);
        w.optCorr[3]->click();
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY(f.ui.lastMessage().contains("not found"));
        QCOMPARE(marks(optionsAt(w, 1)), QStringLiteral("-X---"));
    }

    // A typed answer that cannot be stored is reported, stays in the box and
    // keeps the student on the question, however it is left.
    void aTypedAnswerThatIsNotStoredKeepsTheQuestion_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Next Question") << "next";
        QTest::newRow("Previous") << "previous";
        QTest::newRow("navigator, first") << "first";
        QTest::newRow("Finish") << "finish";
    }

    void aTypedAnswerThatIsNotStoredKeepsTheQuestion() {
        QFETCH(QString, leave);
        TakingFixture f;
        Iatest w(f.state, "Unit 1", "js", f.ui);
        w.show();
        w.moveToPosition(3);
        w.txtAns->setPlainText("The capital is Paris");
        f.dropResponse(13);
        QPushButton* b = leave == QLatin1String("next")       ? w.cmdNextN
                         : leave == QLatin1String("previous") ? w.cmdPrevN
                         : leave == QLatin1String("first")    ? w.recFirst
                                                              : w.cmdFinish;
        b->click();
        QCOMPARE(f.ui.messages().size(), 1); // no Finish question either
        QVERIFY(f.ui.lastMessage().contains("not found"));
        QCOMPARE(w.currentIndex(), 3);
        QVERIFY(!w.pSAE->isHidden());
        QCOMPARE(w.txtAns->toPlainText(), QStringLiteral("The capital is Paris"));
        QVERIFY(w.isVisible());
        QVERIFY(f.results.scalar("SELECT nbrquest FROM test WHERE id = 'JS'").isNull());
    }

    // After a pause in typing the text is stored as it stands: not graded (no
    // question about the line break, IsRight as it was), and a failure is not
    // shown until the question is left.
    void typedTextIsStoredAfterAPause() {
        TakingFixture f;
        ManualClock t;
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, testing::clockSeededSource(),
                 ResultsStore::kDefaultPatience, t.clock());
        w.moveToPosition(3);
        QVERIFY(!w.typingTimer()->isActive());
        QTest::keyClicks(w.txtAns, "Paris");
        w.cmdNextN->click();
        w.cmdPrevN->click();
        QCOMPARE(f.rows(13), QStringList{"T|Y|Paris"});

        QTest::keyClick(w.txtAns, Qt::Key_Return);
        QTest::keyClicks(w.txtAns, "France");
        QVERIFY(w.typingTimer()->isActive());
        t.advance(1'500);
        w.typingPaused(); // not a pause yet
        QCOMPARE(f.rows(13), QStringList{"T|Y|Paris"});
        t.advance(500);
        w.typingPaused();
        QCOMPARE(f.rows(13), QStringList{"T|Y|Paris\nFrance"});
        QVERIFY(f.ui.messages().isEmpty());

        f.dropResponse(13);
        QTest::keyClicks(w.txtAns, " and more");
        t.advance(2'000);
        w.typingPaused();
        QVERIFY(f.ui.messages().isEmpty()); // quiet, and not tried again at once
        QVERIFY(!w.typingTimer()->isActive());
        f.ui.answer(Answer::No); // keep the line break
        w.cmdNextN->click();
        QCOMPARE(f.ui.messages().size(), 2);
        QVERIFY(f.ui.lastMessage().contains("not found"));
        QCOMPARE(w.currentIndex(), 3);
    }

    // The pause-save keeps the text when the program dies before the question
    // is left: a child process types, pauses and is killed.
    void typedTextSurvivesAKillAfterAPause() {
        TakingFixture f;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildData, f.state.paths.dataDir);
        env.insert(kChildConfig, f.state.paths.configDir);
        env.insert(kChildBank, f.bank);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Stored as typed, with the grade of the answer last left ("Paris").
        QCOMPARE(f.rows(13), QStringList{"T|Y|Paris France"});
        QVERIFY(f.results.scalar("SELECT nbrquest FROM test WHERE id = 'JS'").isNull());
    }

    // Under a time limit of 5 minutes: the time left, named for assistive
    // tools and counted down each second; at one minute left a line says so,
    // once, announced and without stopping anything; at zero the typed answer
    // on the screen is stored and graded, and the taking ends without asking,
    // the score shown as after Finish unless it is hidden.
    void timeLimitCountsDownWarnsOnceAndEndsAtZero_data() {
        QTest::addColumn<bool>("hideScore");
        QTest::newRow("score shown") << false;
        QTest::newRow("score hidden") << true;
    }
    void timeLimitCountsDownWarnsOnceAndEndsAtZero() {
        QFETCH(bool, hideScore);
        TakingFixture f;
        f.state.timeLimit = 5;
        f.state.hideScore = hideScore;
        ManualClock t;
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, testing::clockSeededSource(),
                 ResultsStore::kDefaultPatience, t.clock(), t.wallClock());
        w.show();
        QVERIFY(!w.lblTimeLeft->isHidden() && w.lblTimeWarning->isHidden());
        QVERIFY(w.limitTimer()->isActive());
        QCOMPARE(w.lblTimeLeft->text(), QStringLiteral("Time left: 5:00"));
        QCOMPARE(w.lblTimeLeft->accessibleName(), w.lblTimeLeft->text());
        const QSize least = w.minimumSize();

        // (The alert itself reaches no assistive tool on the offscreen platform.)
        QSignalSpy warned(&w, &Iatest::timeWarned);

        w.optCorr[1]->click(); // right
        t.advance(61'000);
        w.limitTick();
        QCOMPARE(w.lblTimeLeft->text(), QStringLiteral("Time left: 3:59"));
        t.advance(179'000); // 60 s left
        w.limitTick();
        QVERIFY(!w.lblTimeWarning->isHidden());
        QCOMPARE(w.lblTimeWarning->text(), text(kOneMinuteLeft));
        QCOMPARE(warned.count(), 1);
        QCOMPARE(w.lblTimeWarning->accessibleName(), text(kOneMinuteLeft));
        QCOMPARE(w.minimumSize(), least); // room was kept for it
        t.advance(1'000);
        w.limitTick();
        QCOMPARE(warned.count(), 1);        // said once
        QVERIFY(f.ui.messages().isEmpty()); // and never in a box that stops the test

        w.moveToPosition(3);
        w.txtAns->setPlainText("  paris ");
        t.advance(59'000);
        w.limitTick();
        QCOMPARE(w.lblTimeLeft->text(), QStringLiteral("Time left: 0:00"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const QString score = "Score = 40\nTotal Number of Questions = 5\nNumber of Correct "
                              "Answers = 2";
        QCOMPARE(f.ui.messages(),
                 QStringList{hideScore ? text(kTimeIsUp) : text(kTimeIsUp) + "\n\n" + score});
        QCOMPARE(f.rows(11), QStringList{"B|Y|"});
        QCOMPARE(f.rows(13), QStringList{"T|Y|paris"});
        QCOMPARE(f.results.scalar("SELECT count(*) FROM response").toInt(), 5);
        QCOMPARE(f.results.scalar("SELECT timeused FROM test").toInt(), 300);
        QVERIFY(!w.limitTimer()->isActive());
    }

    // Past the deadline before the tick came: an answer is not recorded and
    // Finish asks nothing; the taking ends as at zero.
    void actingAfterTheDeadlineEndsTheTaking_data() {
        QTest::addColumn<bool>("finish"); // Finish, or a click on an answer
        QTest::newRow("an answer") << false;
        QTest::newRow("Finish") << true;
    }
    void actingAfterTheDeadlineEndsTheTaking() {
        QFETCH(bool, finish);
        TakingFixture f;
        f.state.timeLimit = 1;
        ManualClock t;
        Iatest w(f.state, "Unit 1", "js", f.ui, nullptr, testing::clockSeededSource(),
                 ResultsStore::kDefaultPatience, t.clock(), t.wallClock());
        w.show();
        t.advance(60'000);
        (finish ? static_cast<QAbstractButton*>(w.cmdFinish) : w.optCorr[1])->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.rows(11), QStringList{"||"});
        QCOMPARE(f.ui.messages().size(), 1);
        QVERIFY(f.ui.messages().first().startsWith(text(kTimeIsUp)));
        QCOMPARE(f.results.scalar("SELECT nbrquest FROM test").toInt(), 5);
    }

    // The window closed without Finish (the program killed) and the test
    // begun again: before the limit it carries on with the same taking, its
    // answers and the time left; after it the student is told that the
    // taking was finished, and the window closes.
    void beginningAgainResumesOrEnds() {
        TakingFixture f;
        f.state.timeLimit = 5;
        ManualClock t;
        const auto open = [&] {
            return std::make_unique<Iatest>(
                f.state, "Unit 1", "js", f.ui, nullptr, testing::clockSeededSource(),
                ResultsStore::kDefaultPatience, t.clock(), t.wallClock());
        };
        {
            const auto first = open();
            first->optCorr[1]->click();
        }
        t.advance(120'000);
        {
            const auto again = open();
            QVERIFY(again->opened());
            QVERIFY(again->taking()->resumed());
            QCOMPARE(again->taking()->takingNumber(), 1);
            QVERIFY(again->optCorr[1]->isChecked());
            QCOMPARE(again->lblTimeLeft->text(), QStringLiteral("Time left: 3:00"));
            again->cmdNextN->click();
            again->optTF[1]->click(); // right
        }
        QVERIFY(f.ui.messages().isEmpty());
        t.advance(200'000);
        const auto late = open();
        QCOMPARE(f.ui.messages(),
                 QStringList{text(kTimeWasUp) + "\n\nScore = 40\nTotal Number of Questions = "
                                                "5\nNumber of Correct Answers = 2"});
        late->show();
        QTRY_VERIFY(!late->isVisible());
        QCOMPARE(f.results.scalar("SELECT count(*) FROM test").toInt(), 1);
        QCOMPARE(f.results.scalar("SELECT timeused FROM test").toInt(), 300);
    }
};

QTEST_MAIN(TestIatest)
#include "tst_iatest.moc"
