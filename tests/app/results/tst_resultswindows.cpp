// The history and responses windows and the grading window, driven headless.
#include "authoring/FrmGridQ.h"
#include "common/WindowOpeners.h"
#include "results/FrmEG.h"
#include "results/FrmResp.h"
#include "results/FrmStuhist.h"
#include "support/AppFixture.h"
#include "support/TakingData.h"
#include "support/TestingData.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tobrin;
using tobrin::test::TakingData;

namespace {

// The selection and the stored rows share this name; a row under another name would not appear in
// the grids.
const QString kUnit = QStringLiteral("Unit 1");

// Keeps its own connection to the results database open, so a test can add rows before a window
// opens, change them behind an open window and read back what the window wrote. The members are
// set up in order: `db` needs the paths in `state` from the base class.
struct Fixture : test::AppFixture {
    Database db = Database::open(state.paths.resultsDb(), DbKind::Shared);
    QString bank = newBank();
    // Starts as all takings of one test, with no student. The windows get it through a function,
    // so a change made here is seen the next time a window asks.
    results::ViewSelection selection{results::ViewSelection::Mode::Test, {}, kUnit};

    // The window keeps a function that refers to this fixture, so the fixture must outlive it.
    // Tests declare the fixture first, and the window is therefore destroyed before it.
    std::unique_ptr<FrmStuhist> history() {
        auto w = std::make_unique<FrmStuhist>(state, ui, [this] { return selection; });
        if (!w->openView())
            qFatal("history not opened");
        w->show();
        return w;
    }

    // The score shown in the history grid for the taking with sequence `seq`.
    static QString shownScore(FrmStuhist& w, int seq) {
        // Column 8 holds the sequence number and column 7 the score. The row is searched for
        // because its place depends on the sort. The score is returned as the text shown, not as
        // the stored value.
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (w.model()->stored(r, 8).toInt() == seq)
                return w.model()->data(w.model()->index(r, 7)).toString();
        return QStringLiteral("(no row)");
    }

    // The grading window for the history row with sequence `seq`.
    static FrmEG* grade(FrmStuhist& w, int seq) {
        // Makes the matching row current and then grades it, as a user would. The result is null
        // when the window declines to grade, so callers check it.
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (w.model()->stored(r, 8).toInt() == seq)
                w.GridQ->setCurrentIndex(w.model()->index(r, 0));
        return qobject_cast<FrmEG*>(w.gradeCurrent());
    }
};

// The controls of `window` that an assistive tool could not name.
QStringList unnamedControls(QWidget* window) {
    // Looks at controls that are visible and can be reached with Tab. A control without an
    // accessible interface is reported as well as one whose name is blank, and each entry gives
    // the object name and class so that a failure can be traced.
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            out << w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
    }
    return out;
}

// True only when the question and its answer are both shown.
bool questionShown(FrmEG& g) {
    return g.txtQ->isVisibleTo(&g) && g.Text1->isVisibleTo(&g);
}

} // namespace

class TestResultsWindows : public QObject {
    Q_OBJECT

private slots:
    // The score is the share of "Y" among the questions of the taking. Two of three give 66.67,
    // and an empty grade counts as not right without being turned into "N", so "", "Y", "Y" gives
    // 66.67 as well.
    void gradingRecomputesOnClose_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("choices"); // per row: R right, W wrong, - neither
        QTest::addColumn<QString>("score");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("two of three") << QStringList{"", "", "N"} << "RR-"
                                      << "66.67" << QStringList{"Y", "Y", "N"};
        QTest::newRow("all wrong") << QStringList{"Y", "", "Y"} << "WWW"
                                   << "0" << QStringList{"N", "N", "N"};
        QTest::newRow("empty stays empty") << QStringList{"", "Y", "Y"} << "---"
                                           << "66.67" << QStringList{"", "Y", "Y"};
    }

    // Goes through the three responses, clicks the chosen grade and updates each one, then closes
    // with the button, which reports the recomputed score.
    void gradingRecomputesOnClose() {
        QFETCH(QStringList, stored);
        QFETCH(QString, choices);
        QFETCH(QString, score);
        QFETCH(QStringList, after);
        Fixture f;
        // The stored score of 10 matches none of the expected results, so the test cannot pass
        // without a new score being written.
        TakingData::taking(f.db, "js", kUnit, 1, 10, 3, f.bank);
        TakingData::responses(f.db, "js", kUnit, 1, stored);
        auto w = f.history();
        FrmEG* g = Fixture::grade(*w, 1);
        QVERIFY(g);
        // The window goes away after closing, and `g` would then dangle, so a guarded pointer is
        // used to wait for its end.
        QPointer<FrmEG> alive(g);
        QCOMPARE(g->lblFile->text(), QStringLiteral("Question Location: ") + f.bank);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(g->Data1->caption(), QStringLiteral("Record: %1").arg(i + 1));
            // The options show the stored grade; neither for an empty one.
            QCOMPARE(g->optRight[0]->isChecked(), stored[i] == QLatin1String("Y"));
            // For an empty grade both comparisons expect false, so neither option may be checked.
            QCOMPARE(g->optRight[1]->isChecked(), stored[i] == QLatin1String("N"));
            if (choices[i] == QLatin1Char('R'))
                g->optRight[0]->click();
            else if (choices[i] == QLatin1Char('W'))
                g->optRight[1]->click();
            // Update is clicked even where no option was chosen; an empty grade must then stay
            // empty.
            g->cmdUpdate->click();
            QCOMPARE(g->txtRight->text(), after[i]);
            g->Data1->cmdNext->click();
        }
        g->cmdClose->click();
        QCOMPARE(f.ui.lastMessage(), QStringLiteral("Score Recomputed: ") + score);
        QTRY_VERIFY(!alive);
        QCOMPARE(Fixture::shownScore(*w, 1), score); // the history grid was refreshed
        // Recomputing changes the score but leaves the number of questions as it was.
        QCOMPARE(f.db.scalar("SELECT nbrquest FROM test").toInt(), 3);
    }

    // Every grade is written with its recomputed score: closing another way
    // than by "&Close" finds the history already up to date.
    void gradeChangeRewritesTheScore() {
        Fixture f;
        TakingData::taking(f.db, "js", kUnit, 1, 10, 2, f.bank);
        TakingData::responses(f.db, "js", kUnit, 1, {"", ""});
        auto w = f.history();
        QPointer<FrmEG> g = Fixture::grade(*w, 1);
        g->optRight[0]->click();
        // One right answer of two gives 50, and the value is read from the database while the
        // window is still open.
        g->cmdUpdate->click();
        QCOMPARE(f.db.scalar("SELECT score FROM test").toDouble(), 50.0); // 1 of 2
        QTest::keyClick(g, Qt::Key_Escape);
        QTRY_VERIFY(!g);
        QCOMPARE(Fixture::shownScore(*w, 1), QStringLiteral("50"));
        // Escape closes without the message about the score, which the Close button shows.
        QCOMPARE(f.ui.messages(), QStringList());
    }

    // A taking whose score cannot be recomputed: the grade change is refused
    // whole, and the window still closes every way, after at most the reason.
    void uncomputableTakingNeverTraps_data() {
        QTest::addColumn<QString>("taking");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("reason");
        const QString unfinished = QStringLiteral(
            "The score cannot be recomputed: this taking was never finished, so it has no number "
            "of questions (Nbr Q).");
        const QString noQuestions = QStringLiteral(
            "The score cannot be recomputed: the number of questions (Nbr Q) of this taking is 0.");
        const QString deleted = QStringLiteral(
            "The score cannot be recomputed: the history row of this taking has been deleted.");
        // Combines three ways of closing with three kinds of taking, nine rows in all, since none
        // of the reasons may keep the window open by any way out.
        for (const char* closing : {"Close", "Escape", "title bar"}) {
            const QString how = QString::fromLatin1(closing);
            QTest::addRow("unfinished, %s", closing) << "unfinished" << how << unfinished;
            QTest::addRow("no questions, %s", closing) << "no questions" << how << noQuestions;
            QTest::addRow("history deleted, %s", closing) << "history deleted" << how << deleted;
        }
    }

    void uncomputableTakingNeverTraps() {
        QFETCH(QString, taking);
        QFETCH(QString, closing);
        QFETCH(QString, reason);
        Fixture f;
        // An unfinished taking has a null number of questions and is kept apart from one with 0,
        // because each has its own message. The taking whose history row gets deleted starts with
        // a normal 2.
        const QVariant nbrquest = taking == QLatin1String("no questions") ? QVariant(0)
                                  : taking == QLatin1String("unfinished") ? QVariant()
                                                                          : QVariant(2);
        TakingData::taking(f.db, "js", kUnit, 1, 10, nbrquest, f.bank);
        TakingData::responses(f.db, "js", kUnit, 1, {"N", ""});
        auto w = f.history();
        QPointer<FrmEG> g = Fixture::grade(*w, 1);
        QVERIFY(g);
        // Deleted only now, after the grading window is open; earlier there would be no history
        // row to start from.
        if (taking == QLatin1String("history deleted")) // by another station meanwhile
            f.db.exec("DELETE FROM test");

        g->optRight[0]->click();
        g->cmdUpdate->click();
        QCOMPARE(f.ui.messages(), QStringList{reason + " The grade was not changed."});
        // The refusal must leave the stored grade alone. The text and the options are checked
        // after it, so the window does not go on showing a grade that was not saved.
        QCOMPARE(f.db.scalar("SELECT IsRight FROM response WHERE QNbr = 1").toString(),
                 QStringLiteral("N"));
        QCOMPARE(g->txtRight->text(), QStringLiteral("N"));
        QVERIFY(g->optRight[1]->isChecked()); // back to the stored grade

        // Drops the message of the refused update, so the check further down sees only what
        // closing itself says.
        f.ui.clear();
        if (closing == QLatin1String("Close"))
            g->cmdClose->click();
        else if (closing == QLatin1String("Escape"))
            QTest::keyClick(g, Qt::Key_Escape);
        else
            g->close();
        QTRY_VERIFY(!g);
        // Only the Close button tries to recompute and gives the reason. Escape and the title bar
        // close without a message.
        QCOMPARE(f.ui.messages(),
                 closing == QLatin1String("Close") ? QStringList{reason} : QStringList());
        // The old score of 10 stays in the grid, because no new one could be worked out.
        if (taking != QLatin1String("history deleted"))
            QCOMPARE(Fixture::shownScore(*w, 1), QStringLiteral("10"));
        else
            QCOMPARE(w->model()->rowCount(), 0); // the refreshed grid
    }

    // A taking with no responses gives a null window and one message, and no hidden grading window
    // is left behind as a child of the history.
    void nothingToGrade() {
        Fixture f;
        TakingData::taking(f.db, "js", kUnit, 1, 0, 3, f.bank); // no response recorded
        auto w = f.history();
        QVERIFY(!Fixture::grade(*w, 1));
        QCOMPARE(f.ui.messages(),
                 QStringList{"This taking has no recorded responses: there is nothing to grade."});
        QVERIFY(w->findChildren<FrmEG*>().isEmpty());
    }

    void showQuestion_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("bank in place") << false;
        QTest::newRow("bank moved") << true;
    }

    void showQuestion() {
        QFETCH(bool, moved);
        Fixture f;
        {
            // The inner scope closes the question bank before the rename below, since an open file
            // can block renaming on Windows.
            Database bank = questionbank::open(f.bank);
            test::TestingData::question(bank, 1, "sa", "", {}, QStringLiteral("[Paris]"));
            test::TestingData::question(bank, 2, "sa", "", {}, QStringLiteral("essay"));
        }
        QString path = f.bank;
        if (moved) {
            path = f.dirs.file(QStringLiteral("elsewhere.tbd"));
            QVERIFY(QFile::rename(f.bank, path));
        }
        // The taking records the first location in both rows, so after the move it points to a
        // file that is no longer there.
        TakingData::taking(f.db, "js", kUnit, 1, 0, 2, f.bank);
        TakingData::responses(f.db, "js", kUnit, 1, {"", ""});
        auto w = f.history();
        QPointer<FrmEG> g = Fixture::grade(*w, 1);
        // The question stays hidden until it is asked for, even when the bank can be opened.
        QVERIFY(!questionShown(*g));
        g->Command1->click();
        if (moved) {
            // The message names the location kept with the taking, not the place the file was
            // moved to.
            QCOMPARE(f.ui.lastMessage(),
                     QStringLiteral("Error #  14 The File containing the test question cannot be "
                                    "found. ") +
                         f.bank);
            QVERIFY(!questionShown(*g));
        } else {
            QVERIFY(questionShown(*g));
            QCOMPARE(g->txtQ->toPlainText(), QStringLiteral("Question 1"));
            QCOMPARE(g->Text1->toPlainText(), QStringLiteral("[Paris]"));
        }
        g->Data1->cmdNext->click();
        QVERIFY(!questionShown(*g)); // moving to another response hides it again
        // Grading and recomputing work with or without the bank.
        g->optRight[0]->click();
        // This grades the second response, while the first stays empty. One right of two gives the
        // score of 50 below.
        g->cmdUpdate->click();
        g->cmdClose->click();
        QCOMPARE(f.ui.lastMessage(), QStringLiteral("Score Recomputed: 50"));
        QTRY_VERIFY(!g);
    }

    void historyDeletesOneTaking() {
        Fixture f;
        TakingData::taking(f.db, "js", kUnit, 1, 80, 2);
        TakingData::responses(f.db, "js", kUnit, 1, {"Y", "N"});
        TakingData::taking(f.db, "js", kUnit, 2, 90, 2);
        TakingData::responses(f.db, "js", kUnit, 2, {"Y", "Y"});
        auto w = f.history();
        QCOMPARE(w->model()->rowCount(), 2);
        // A cell anywhere in the row selects the taking; here it is row 0, which holds sequence 1.
        w->GridQ->setCurrentIndex(w->model()->index(0, 3));

        f.ui.answer(UserInteraction::Answer::Cancel);
        w->cmdDel->click();
        // After Cancel both takings must still be listed.
        QCOMPARE(w->model()->rowCount(), 2);

        f.ui.answer(UserInteraction::Answer::Ok);
        w->cmdDel->click();
        // The first message is the question that was cancelled, so mid(1) leaves the second
        // question and the confirmation.
        QCOMPARE(f.ui.messages().mid(1),
                 (QStringList{FrmStuhist::kDeleteQuestion, FrmStuhist::kDeleted}));
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->model()->stored(0, 8).toInt(), 2);
        QCOMPARE(f.db.scalar("SELECT count(*) FROM response WHERE TestSeq = 2").toInt(), 2);
        // Sequence 2 has two responses and the whole table has two, so those of sequence 1 were
        // deleted with their taking.
        QCOMPARE(f.db.scalar("SELECT count(*) FROM response").toInt(), 2);
    }

    // The takings are stored as 3, 2, 1 so that the sorted order cannot be the order of storing.
    // Sorting by score puts 70 first, and of the two takings with 80, sequence 1 comes before 3.
    void historySortsAndCounts() {
        Fixture f;
        TakingData::taking(f.db, "js", kUnit, 3, 80, 2);
        TakingData::taking(f.db, "js", kUnit, 2, 70, 2);
        TakingData::taking(f.db, "js", kUnit, 1, 80, 2);
        // 10 min and 12 min 3 s; the third taking kept no time.
        f.db.exec("UPDATE test SET timeused = 600 WHERE testseq = 1");
        f.db.exec("UPDATE test SET timeused = 723 WHERE testseq = 2");
        auto w = f.history();
        // The sort uses the column of the current cell, so the cell is chosen before the button is
        // clicked.
        w->GridQ->setCurrentIndex(w->model()->index(1, 7)); // a cell of "Score"
        w->cmdSort->click();
        QStringList seqs;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            seqs << w->model()->stored(r, 8).toString();
        QCOMPARE(seqs, (QStringList{"2", "1", "3"}));

        // The time used as shown, and its mean in the statistics.
        QStringList used;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            used << w->model()->data(w->model()->index(r, 10)).toString();
        // The taking without a time shows an empty cell and not 0:00:00.
        QCOMPARE(used, (QStringList{"0:12:03", "0:10:00", ""}));
        QCOMPARE(w->model()->headerData(10, Qt::Horizontal).toString(),
                 QStringLiteral("Time Used"));

        w->cmdStats->click();
        // The mean score is 230 / 3 = 76.67. The mean time covers only the two takings that kept
        // one: (600 + 723) / 2 = 661.5 seconds, shown rounded as 0:11:02.
        QCOMPARE(f.ui.lastMessage(),
                 QStringLiteral("Number of times the test has been taken: 3\nTotal of all Scores: "
                                "230\nMinimum Score: 70\nMaximum Score: 80\nMean Score: 76.67\n"
                                "Mean Time Used: 0:11:02\n"));
    }

    // Each column has its width in 1/1440 inch as the grid's layout gives it,
    // once the model has its columns; a width the user dragged stays through
    // a sort.
    void gridColumnWidths_data() {
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QList<int>>("twips");
        const QList<int> history{1000, 2000, 2000, 1700, 1200, 600, 450, 600, 450, 2500, 900};
        const QList<int> responses{1000, 2000, 1700, 720, 720, 720, 720, 720, 720, 720, 2000};
        QTest::newRow("history") << true << true << history;
        // An empty view must get the same widths, so they cannot depend on there being rows.
        QTest::newRow("history, no rows") << true << false << history;
        QTest::newRow("responses") << false << true << responses;
        QTest::newRow("responses, no rows") << false << false << responses;
    }
    void gridColumnWidths() {
        QFETCH(bool, history);
        QFETCH(bool, rows);
        QFETCH(QList<int>, twips);
        Fixture f;
        if (rows) {
            TakingData::taking(f.db, "js", kUnit, 1, 80, 2);
            TakingData::responses(f.db, "js", kUnit, 1, {"Y", "N"});
        }
        // Both windows share this base type, so one set of checks serves the history and the
        // responses.
        std::unique_ptr<ResultsGridWindow> w;
        if (history) {
            w = f.history();
        } else {
            auto r = std::make_unique<FrmResp>(f.state, f.ui, [&] { return f.selection; });
            QVERIFY(r->openView());
            r->show();
            w = std::move(r);
        }
        QHeaderView* header = w->GridQ->horizontalHeader();
        QCOMPARE(header->count(), twips.size());
        const double dpi = w->logicalDpiX();
        // At 96 dots per inch, a width of 1000 becomes 1000 * 96 / 1440 = 66.67, rounded to 67
        // pixels.
        for (int c = 0; c < twips.size(); ++c)
            QCOMPARE(header->sectionSize(c), qRound(twips[c] * dpi / 1440.0));

        // Stands for the user dragging the border of the first column.
        header->resizeSection(0, 150);
        w->GridQ->setCurrentIndex(w->model()->index(0, 2));
        w->cmdSort->click();
        QCOMPARE(header->sectionSize(0), 150);
        // The column that was not dragged must keep the width of the layout after the sort.
        QCOMPARE(header->sectionSize(1), qRound(2000 * dpi / 1440.0));
    }

    // Every button of the row under the grid lies inside the window, at the
    // width it opens at and at the narrowest it can be made.
    void buttonRowFitsTheWindow_data() {
        QTest::addColumn<bool>("history");
        QTest::newRow("history") << true;
        QTest::newRow("responses") << false;
    }
    void buttonRowFitsTheWindow() {
        QFETCH(bool, history);
        Fixture f;
        std::unique_ptr<ResultsGridWindow> w;
        if (history) {
            w = f.history();
        } else {
            auto r = std::make_unique<FrmResp>(f.state, f.ui, [&] { return f.selection; });
            QVERIFY(r->openView());
            r->show();
            w = std::move(r);
        }
        // Both widths are read before the loop starts, so the first one is the width at opening
        // and resizing does not change it.
        for (const int width : {w->width(), w->minimumWidth()}) {
            w->resize(width, w->height());
            // Confirms that the window took the width asked for; otherwise the checks below would
            // be made at another size.
            QCOMPARE(w->width(), width);
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                // right() is the last pixel inside the button, so in a window 800 wide a button
                // that ends exactly at the edge has 799 and passes.
                if (b->isVisibleTo(w.get()))
                    QVERIFY2(b->geometry().right() < w->width(),
                             qPrintable(b->text() + QStringLiteral(" is cut off")));
            }
        }
    }

    // Delete and Grade with no row chosen say so in the user's words, and
    // ask nothing.
    void nothingSelected_data() {
        QTest::addColumn<bool>("grade");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("message");
        const QString del = QStringLiteral("No test is selected. Click the row of the test to "
                                           "delete on the left gray border, then click Delete.");
        const QString grade = QStringLiteral("No test is selected. Place the cursor in the row "
                                             "of the test to grade, then click Grade.");
        QTest::newRow("delete, no row chosen") << false << true << del;
        QTest::newRow("delete, empty view") << false << false << del;
        QTest::newRow("grade, no row chosen") << true << true << grade;
        QTest::newRow("grade, empty view") << true << false << grade;
    }
    void nothingSelected() {
        QFETCH(bool, grade);
        QFETCH(bool, rows);
        QFETCH(QString, message);
        Fixture f;
        if (rows)
            TakingData::taking(f.db, "js", kUnit, 1, 80, 2, f.bank);
        auto w = f.history();
        // Clears any row the view may have made current, so that the rows with a taking also start
        // with nothing chosen.
        w->GridQ->setCurrentIndex(QModelIndex());
        if (grade)
            QVERIFY(!w->gradeCurrent());
        else
            w->cmdDel->click();
        // One message and no question before it; the comparison also fails if a confirmation was
        // asked.
        QCOMPARE(f.ui.messages(), QStringList{message});
        QVERIFY(f.ui.calls.first().icon != UserInteraction::Icon::Critical);
        // Nothing may have been deleted: the one taking is still there, or the table is as empty
        // as before.
        QCOMPARE(f.db.scalar("SELECT count(*) FROM test").toInt(), rows ? 1 : 0);
    }

    void instructionsFollowThePointer() {
        Fixture f;
        auto w = f.history();
        QCOMPARE(w->lblIns->text(), QString::fromLatin1(ResultsGridWindow::kResizeText));
        QEvent enter(QEvent::Enter);
        // The event is sent straight to the button and handled before the call returns, so no real
        // pointer is needed.
        QApplication::sendEvent(w->cmdGrade, &enter);
        QCOMPARE(w->lblIns->text(),
                 QStringLiteral(" Grade Responses to the selected Test.  Place cursor in row of "
                                "test to grade, then click on Grade button."));
        QApplication::sendEvent(w->cmdQuit, &enter); // not one of them: the text stays
        QVERIFY(w->lblIns->text().startsWith(QStringLiteral(" Grade")));
        QApplication::sendEvent(w->cmdSort, &enter);
        QCOMPARE(w->lblIns->text(), QString::fromLatin1(ResultsGridWindow::kSortText));
    }

    void namedControlsAndEscape_data() {
        QTest::addColumn<QString>("window");
        for (const char* w : {"history", "responses", "grading"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    void namedControlsAndEscape() {
        QFETCH(QString, window);
        // Turns accessibility on before any window is made, since no assistive tool is running to
        // do so.
        QAccessible::setActive(true);
        Fixture f;
        TakingData::taking(f.db, "js", kUnit, 1, 10, 1, f.bank);
        TakingData::responses(f.db, "js", kUnit, 1, {"Y"});
        auto history = f.history();
        QPointer<QWidget> shown;
        if (window == QLatin1String("history")) {
            // Ownership leaves the unique_ptr here, because the window will delete itself on close
            // and would otherwise be deleted twice.
            shown = history.release();
            shown->setAttribute(Qt::WA_DeleteOnClose);
        } else if (window == QLatin1String("responses")) {
            auto* r = new FrmResp(f.state, f.ui, [&] { return f.selection; });
            r->setAttribute(Qt::WA_DeleteOnClose);
            QVERIFY(r->openView());
            r->show();
            shown = r;
        } else {
            // `history` keeps its window alive in this branch, as the grading window is opened
            // from it.
            shown = Fixture::grade(*history, 1);
        }
        QVERIFY(shown && shown->isVisible());
        // Comparing with an empty list makes a failure print the names of the controls at fault.
        QCOMPARE(unnamedControls(shown), QStringList());
        // Assistive tools hear of a window or a dialog, not of a panel.
        const QAccessible::Role role = QAccessible::queryAccessibleInterface(shown)->role();
        QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog,
                 qPrintable(QString::number(role)));
        f.ui.clear();
        // Sends Escape to the control with the focus, so every window has to close from where the
        // user starts.
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown.data(), Qt::Key_Escape);
        QTRY_VERIFY(!shown);
        QCOMPARE(f.ui.messages(), QStringList()); // closed without a question
    }

    // Responses whose history row is gone (a delete cut short) are listed
    // only here, so they are deleted here; a taking with its history row is
    // left to the history window.
    void responsesWithoutHistoryAreDeletable() {
        Fixture f;
        TakingData::taking(f.db, "js", kUnit, 1, 50, 2);
        TakingData::responses(f.db, "js", kUnit, 1, {"Y", "N"});
        TakingData::responses(f.db, "js", kUnit, 2, {"Y", "N", ""}); // no history row
        TakingData::responses(f.db, "ab", kUnit, 2, {"Y"});          // another student's
        // Lives on the stack after the fixture, so it is destroyed first, while the selection it
        // refers to still exists.
        FrmResp r(f.state, f.ui, [&] { return f.selection; });
        QVERIFY(r.openView());
        r.show();
        // Needs both the student and the sequence, because two students have responses under
        // sequence 2. The sequence is in column 7 here, not in column 8 as in the history. Returns
        // false if no such row is listed.
        const auto selectRow = [&](const char* id, int seq) {
            for (int row = 0; row < r.model()->rowCount(); ++row)
                if (r.model()->stored(row, 0).toString() == QLatin1String(id) &&
                    r.model()->stored(row, 7).toInt() == seq) {
                    r.GridQ->setCurrentIndex(r.model()->index(row, 4));
                    return true;
                }
            return false;
        };
        // The text is placed in the WHERE clause as it stands; "1" is true for every row and so
        // counts the whole table.
        const auto count = [&](const char* where) {
            return f.db
                .scalar(QStringLiteral("SELECT count(*) FROM response WHERE ") +
                        QLatin1String(where))
                .toInt();
        };

        QVERIFY(selectRow("js", 2));
        f.ui.answer(UserInteraction::Answer::Cancel);
        r.cmdDel->click();
        // Two, three and one responses were stored, six in all, and Cancel must leave them.
        QCOMPARE(count("1"), 6);

        f.ui.clear();
        f.ui.answer(UserInteraction::Answer::Ok);
        r.cmdDel->click();
        QCOMPARE(f.ui.messages(), (QStringList{FrmResp::kDeleteQuestion, "Responses deleted: 3"}));
        QCOMPARE(count("ID = 'js' AND TestSeq = 2"), 0);
        // Six less the three deleted leaves the two of sequence 1 and the one of the other
        // student, who shares the sequence number.
        QCOMPARE(count("1"), 3);
        QCOMPARE(r.model()->rowCount(), 3); // the grid shows the rest

        // A taking that has its history row: refused, nothing deleted.
        QVERIFY(selectRow("js", 1));
        f.ui.clear();
        // An Ok is ready, yet the deletion must still be refused, so the refusal cannot depend on
        // the user's answer.
        f.ui.answer(UserInteraction::Answer::Ok);
        r.cmdDel->click();
        QCOMPARE(f.ui.lastMessage(),
                 QStringLiteral("This taking still has its history row. Delete it in the Test "
                                "History window, which deletes its responses with it."));
        QCOMPARE(count("1"), 3);
        QCOMPARE(r.model()->rowCount(), 3);
    }

    void responsesWindowIsOnePerParent() {
        Fixture f;
        // No history row is stored; the responses are listed without one.
        TakingData::responses(f.db, "js", kUnit, 1, {"Y"});
        QWidget parent;
        // Counts how often the window asks for the selection, which shows whether the second call
        // read it again.
        int reads = 0;
        const SelectionSource source = [&] {
            ++reads;
            return f.selection;
        };
        openResponsesWindow(f.state, f.ui, source, &parent);
        openResponsesWindow(f.state, f.ui, source, &parent);
        QList<FrmResp*> open;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<FrmResp*>(top))
                open << r;
        QCOMPARE(open.size(), 1);
        // Destroyed before `parent`, and a child that is deleted takes itself off its parent's
        // list, so the window is not deleted twice.
        const std::unique_ptr<FrmResp> cleanup(open[0]);
        QCOMPARE(open[0]->owner(), &parent);
        QCOMPARE(reads, 1); // brought to the front unchanged
        QCOMPARE(open[0]->model()->rowCount(), 1);

        // The source hands out the fixture's selection as it is when asked, so this change takes
        // effect at the next sort and not before.
        f.selection.testName = QStringLiteral("no such test");
        open[0]->cmdSort->click(); // reads the boxes anew
        QCOMPARE(open[0]->model()->rowCount(), 0);
        open[0]->cmdPrint->click();
        QCOMPARE(f.ui.lastMessage(), QStringLiteral("Nothing to Print"));
    }
};

QTEST_MAIN(TestResultsWindows)
#include "tst_resultswindows.moc"
