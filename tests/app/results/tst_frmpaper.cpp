// The paper answers window from the utilities and the answer review window
// from the history window, driven headless.
#include "authoring/EditorWidgets.h"
#include "common/Accessibility.h"
#include "results/FrmPaper.h"
#include "results/FrmReview.h"
#include "results/FrmStuhist.h"
#include "results/FrmUtil.h"
#include "support/AppFixture.h"
#include "support/TakingData.h"
#include "support/TestingData.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tobrin;
using test::TestingData;

namespace {

// "Unit 1": multiple choice (B), true/false (true), a short answer
// ([Paris]); set 2 prints them as 2, 3, 1.
struct Fixture : test::AppFixture {
    QString bank = newBank();
    QWidget host; // the welcome window in the program

    Fixture() {
        Database db = questionbank::open(bank);
        TestingData::question(db, 1, "mc", "B", {"Unit 1"});
        TestingData::question(db, 2, "tf", "A", {"Unit 1"});
        TestingData::question(db, 3, "sa", "s", {"Unit 1"}, "[Paris]");
        // Set 2 follows ascending R1: question 2 (10), question 3 (20), question 1 (30). Letters
        // typed for set 2 must therefore be in the order true/false, short answer, multiple
        // choice.
        db.exec("UPDATE Question SET R1 = CASE DBQ WHEN 1 THEN 30 WHEN 2 THEN 10 ELSE 20 END");
        Database r = results();
        TestingData::student(r, "js", "Smith", "Jonathan");
    }
    // Opens the results database anew on each call, so a check reads what the window has stored
    // and not what it still holds in its boxes.
    Database results() const { return Database::open(state.paths.resultsDb(), DbKind::Shared); }
    int takings() const { return results().scalar("SELECT count(*) FROM test").toInt(); }

    // A finished taking of the short answer whose typed answer is `typed`.
    void typed(int seq, const QString& typed) {
        Database db = results();
        test::TakingData::taking(db, "js", "Unit 1", seq, 0, 1, bank);
        // DBQ 3 ties the typed text to the short answer; the review groups answers by that
        // question.
        db.exec("INSERT INTO response (ID, TestName, TestSeq, DBQ, QNbr, Response, Answer) "
                "VALUES ('js', 'Unit 1', ?, 3, 3, 'T', ?)",
                {seq, typed});
    }

    std::unique_ptr<FrmStuhist> history() {
        // Stands in for a choice made on screen: by test, with no student, so the history lists
        // every taking of "Unit 1".
        auto w = std::make_unique<FrmStuhist>(state, ui, [] {
            return results::ViewSelection{results::ViewSelection::Mode::Test, {}, "Unit 1"};
        });
        // qFatal ends the run because QVERIFY fails with a bare return, which a function returning
        // a pointer cannot use.
        if (!w->openView())
            qFatal("history not opened");
        w->show();
        return w;
    }
};

QStringList rowOf(QTableWidget* grid, int row) {
    QStringList out;
    // item() is null for a cell that was never filled. Such a cell becomes an empty string, so the
    // list keeps one entry per column and can be compared whole.
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each slot builds its own Fixture, so counts
// of takings start from zero and the slots do not depend on their order.
class TestFrmPaper : public QObject {
    Q_OBJECT
private slots:
    // From the utilities: the button and its picture open one window.
    void opensFromTheUtilities() {
        Fixture f;
        // Made with new because WA_DeleteOnClose deletes it after close(); an object on the stack
        // would be destroyed twice.
        auto* util = new FrmUtil(f.state, f.ui, &f.host);
        util->setAttribute(Qt::WA_DeleteOnClose);
        util->show();
        QCOMPARE(util->cmdPaper->text(), QStringLiteral("Enter &Paper Answers..."));
        // Above Quit, which stays last.
        QVERIFY(util->cmdPaper->y() < util->cmdUtil[4]->y());
        // y grows downwards, so the order on screen is cmdUtil[5], cmdPaper, cmdUtil[4]. The array
        // index does not give the position.
        QVERIFY(util->cmdPaper->y() > util->cmdUtil[5]->y());
        util->cmdPaper->click();
        QPointer<FrmPaper> w = util->paperWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Enter Paper Answers"));
        util->imgPaper->click();
        // findChildren searches all levels below host, so a second paper window opened there by
        // the picture would make this 2.
        QCOMPARE(f.host.findChildren<FrmPaper*>().size(), 1);
        // It stays when the utilities close; Escape closes it.
        util->close();
        QVERIFY(w && w->isVisible());
        // Without a focused child the key goes to the window itself, since keyClick needs a
        // widget.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.data(), Qt::Key_Escape);
        // Passes whether the window is only hidden or already deleted, as the QPointer turns null
        // by itself. The retry leaves time for the event loop.
        QTRY_VERIFY(!w || !w->isVisible());
    }

    // A letter that does not fit is refused in place; the row is recorded
    // once it fits, with its score.
    void rowsAreRecordedOnlyWhenTheyFit() {
        Fixture f;
        FrmPaper w(f.state, f.ui);
        w.show();
        // The path is queued before the click, because the file question is asked and answered
        // inside it.
        f.ui.chooseOpen(f.bank);
        w.cmdBrowse->click();
        QCOMPARE(w.txtBank->text(), f.bank);
        QCOMPARE(w.cmbTest->currentText(), QStringLiteral("Unit 1"));
        w.optSet[1]->click();
        QCOMPARE(w.lblSet->text(), QStringLiteral("Set 2 of \"Unit 1\": 3 questions printed."));

        w.txtID->setText("js");
        // Set 2 starts with the true/false question, so "A" is refused there. The dash stands in
        // the place of the short answer, which has no letter.
        w.txtLetters->setText("A - B");
        QVERIFY(!w.recordRow());
        QVERIFY2(f.ui.lastMessage().startsWith("Answers: Question 1 is true/false"),
                 qPrintable(f.ui.lastMessage()));
        QCOMPARE(w.txtLetters->text(), QStringLiteral("A - B"));
        // The refused letter is left selected, so typing replaces just that one.
        QCOMPARE(w.txtLetters->selectedText(), QStringLiteral("A"));
        QCOMPARE(f.takings(), 0);

        w.txtLetters->setText("T - B");
        // Return in the letters box records the row as recordRow() does. The single grid row
        // afterwards also shows that the refused attempt added none.
        QTest::keyClick(w.txtLetters, Qt::Key_Return);
        QCOMPARE(f.takings(), 1);
        QCOMPARE(w.grdRows->rowCount(), 1);
        // T and B are right and the short answer earns nothing: 2 of 3 gives 66.67. The columns
        // are student, set, score, number right and number of questions.
        QCOMPARE(rowOf(w.grdRows, 0), (QStringList{"js", "2", "66.67", "2", "3"}));
        QVERIFY(w.txtID->text().isEmpty() && w.txtLetters->text().isEmpty());
        QCOMPARE(f.results().scalar("SELECT printset FROM test").toInt(), 2);

        // The set is read again when the count changes: set 1 of two questions.
        w.optSet[0]->click();
        // With two questions, set 1 is multiple choice then true/false, so "B T" fits and scores 2
        // of 2, or 100.
        w.txtCount->setText("2");
        w.txtID->setText("js");
        w.txtLetters->setText("B T");
        QVERIFY(w.recordRow());
        QCOMPARE(rowOf(w.grdRows, 1), (QStringList{"js", "1", "100", "2", "2"}));

        // No such student: said, nothing recorded.
        w.txtID->setText("nobody");
        w.txtLetters->setText("B T");
        QVERIFY(!w.recordRow());
        QCOMPARE(f.ui.lastMessage(), QStringLiteral("Student Record not Found for Student nobody"));
        QCOMPARE(f.takings(), 2);
    }

    // The history window's review: Accept, Undo and Add to Question, each
    // saying how many takings changed; the grid shows the new scores.
    void reviewFromTheHistory() {
        Fixture f;
        // Trailing space and case do not separate answers: "Paris " and "paris" come out as one
        // row with count 2, and "Lyon" as a second with count 1.
        f.typed(1, "Paris ");
        f.typed(2, "paris");
        f.typed(3, "Lyon");
        auto history = f.history();
        QCOMPARE(history->cmdReview->text(), QStringLiteral("Review &Answers..."));
        history->cmdReview->click();
        auto* w = history->findChild<FrmReview*>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Review Answers"));
        QCOMPARE(w->cmbQuestion->count(), 1);
        QCOMPARE(w->cmbQuestion->currentText(), QStringLiteral("Question 3: Question 3"));
        QCOMPARE(rowOf(w->grdAnswers, 0), (QStringList{"2", "", "Paris"}));
        QCOMPARE(rowOf(w->grdAnswers, 1), (QStringList{"1", "", "Lyon"}));

        w->grdAnswers->setCurrentCell(0, 0);
        w->cmdAccept->click();
        QCOMPARE(w->lblChanged->text(),
                 QStringLiteral("Accepted \"Paris\". 2 takings changed their scores."));
        QCOMPARE(rowOf(w->grdAnswers, 0), (QStringList{"2", "Y", "Paris"}));
        QVERIFY(w->cmdUndo->isEnabled());
        w->cmdUndo->click();
        QCOMPARE(w->lblChanged->text(), QStringLiteral("Undone. 2 takings changed their scores."));
        QCOMPARE(rowOf(w->grdAnswers, 0), (QStringList{"2", "", "Paris"}));
        // One undo takes back the one acceptance, and nothing is left to undo.
        QVERIFY(!w->cmdUndo->isEnabled());

        // The lookup ignores the leading space and the case, so this finds the "Lyon" row.
        QVERIFY(w->selectAnswer(" LYON"));
        w->cmdAdd->click();
        QCOMPARE(w->lblChanged->text(),
                 QStringLiteral("Accepted \"Lyon\" and added it to question 3. 1 taking changed "
                                "its score."));
        // Reads the bank itself: the new answer is appended in its own brackets after [Paris],
        // while Accept alone concerns the scores.
        QCOMPARE(questionbank::open(f.bank)
                     .scalar("SELECT ReqComp FROM Question WHERE DBQ = 3")
                     .toString(),
                 QStringLiteral("[Paris][Lyon]"));
        // The outcome of each step is told in lblChanged, so no message box may have appeared.
        QCOMPARE(f.ui.messages(), QStringList{});

        // Closing shows the new score in the history grid.
        w->close();
        // Column 7 of the history model holds the score.
        QStringList scores;
        for (int r = 0; r < history->model()->rowCount(); ++r)
            scores << history->model()->data(history->model()->index(r, 7)).toString();
        // The two Paris takings are back at 0 after the undo; only the third, "Lyon", stays
        // accepted at 100.
        QCOMPARE(scores, (QStringList{"0", "0", "100"}));
    }

    void reviewWithoutTypedAnswersSaysSo() {
        Fixture f;
        Database db = f.results();
        // A taking without any response rows, so the history opens but there is nothing to review.
        test::TakingData::taking(db, "js", "Unit 1", 1, 0, 1);
        auto history = f.history();
        QVERIFY(!history->reviewAnswers());
        QCOMPARE(f.ui.lastMessage(),
                 QStringLiteral("No typed answers have been recorded for \"Unit 1\"."));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestFrmPaper)
#include "tst_frmpaper.moc"
