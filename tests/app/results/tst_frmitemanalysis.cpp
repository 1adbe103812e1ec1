// The item-analysis window: opened from the statistics window for the chosen
// test, its figures, table, answers, question text and histogram, the takings
// counted, a missing question bank, the CSV export, printing and the keyboard.
#include "data/Database.h"
#include "results/Exports.h"
#include "results/FrmItemAnalysis.h"
#include "results/FrmTestStats.h"
#include "support/AppFixture.h"
#include "support/ItemAnalysisData.h"

#include <QAccessible>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;

namespace {

// Waits for the figures being worked out.
bool settled(FrmItemAnalysis* w) {
    // Spins the event loop while it waits, so that results queued for the window can still arrive.
    // Gives false if the window is still busy after 30 seconds, so callers must check the result.
    return QTest::qWaitFor([w] { return !w->isBusy(); }, 30000);
}

// The base class is built before the members here, which is why the initialiser of `bank` may
// already use `dirs`. The constructor then writes the question bank before the takings that refer
// to it.
struct Fixture : test::AppFixture {
    QString bank = dirs.file(QStringLiteral("quiz.tbd"));
    // Turns null by itself when the window is deleted elsewhere, so the destructor cannot delete
    // it twice.
    QPointer<FrmTestStats> stats;

    Fixture() {
        test::ItemAnalysisData::bank(bank, dirs.paths.templateShell());
        Database db = Database::open(dirs.paths.resultsDb(), DbKind::Shared);
        test::ItemAnalysisData::fill(db, bank);
    }
    // Runs before the base class is torn down, so the window goes while the `state` and `ui` it
    // was given still exist. The item-analysis window is its child and goes with it.
    ~Fixture() { delete stats.data(); }

    // The statistics window with `test` chosen, and its item-analysis window.
    FrmItemAnalysis* open(const QString& test = QStringLiteral("Quiz")) {
        // Call open() once per fixture: the destructor deletes the window held here last.
        stats = new FrmTestStats(state, ui);
        stats->show();
        stats->cmbTest->setCurrentText(test);
        stats->cmdItemAnalysis->click();
        // Null when the click opened no window. The null is passed on to the caller, which is how
        // noTestChosen() sees that nothing was opened.
        auto* w = stats->findChild<FrmItemAnalysis*>(QStringLiteral("frmItemAnalysis"));
        if (w && (!QTest::qWaitForWindowExposed(w) || !settled(w)))
            return nullptr;
        return w;
    }
};

// Expects a filter other than the current one: setting the same index again signals no change, and
// the busy check would then fail. The entry is found by its data, so the order of the list does
// not matter. A failed check returns from this helper alone; the calling test runs on, though it
// is already marked as failed.
void chooseTakings(FrmItemAnalysis* w, results::TakingFilter filter) {
    w->cmbTakings->setCurrentIndex(w->cmbTakings->findData(static_cast<int>(filter)));
    // The event loop has not run since the index changed, so the window must be busy, show its
    // working text and block the CSV button by the time setCurrentIndex() returns.
    QVERIFY(w->isBusy());
    QCOMPARE(w->txtFigures->toPlainText(), text(FrmItemAnalysis::kWorking));
    QVERIFY(!w->cmdCsv->isEnabled());
    QVERIFY(settled(w));
    QVERIFY(w->cmdCsv->isEnabled());
}

// Looks the row up by question number because sorting moves the rows. Gives -1 for an unknown
// number, and item() is null for that row, so callers pass numbers that are in the table.
int rowOf(const QTableWidget* t, qint64 dbq) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, FrmItemAnalysis::ColDbq)->data(Qt::DisplayRole).toLongLong() == dbq)
            return r;
    return -1;
}

} // namespace

class TestFrmItemAnalysis : public QObject {
    Q_OBJECT
private slots:
    // The window opens with 9 takings counted; choosing the exams leaves 8, and the later figures
    // rest on those 8.
    void opensFromTheStatisticsWindow() {
        Fixture f;
        FrmItemAnalysis* w = f.open();
        QVERIFY(w);
        QVERIFY(w->isVisible() && !w->isModal());
        QCOMPARE(f.stats->cmdItemAnalysis->text(), QStringLiteral("&Item Analysis"));
        QVERIFY(w->windowTitle().endsWith(QLatin1String("Quiz")));
        QVERIFY(w->txtFigures->toPlainText().startsWith(QLatin1String("Takings: 9\n")));

        chooseTakings(w, results::TakingFilter::Exams);
        const QString figures = w->txtFigures->toPlainText();
        // Each figure is looked for as label and value together, and QVERIFY2 names the line that
        // is absent.
        for (const char* line : {"Takings: 8", "Mean score (%): 56.25", "KR-20: 0.368",
                                 "Standard error of measurement: 18.66", "Skewness: -0.48",
                                 "Unanswered responses: 1", "Responses not yet graded: 1"})
            QVERIFY2(figures.contains(QLatin1String(line)), line);
        QCOMPARE(f.ui.messages(), QStringList{});

        // The histogram: eight takings, the mean marked where it is.
        const QList<QAbstractSeries*> series = w->chtScores->chart()->series();
        // The order matters for the casts below: the bars are series 0 and the mean line is series
        // 1. A cast to the wrong kind gives null and fails the check after it.
        QCOMPARE(series.size(), 2);
        const auto* mean = qobject_cast<QLineSeries*>(series[1]);
        QVERIFY(mean);
        QCOMPARE(mean->at(0).x(), 56.25);
        QCOMPARE(mean->name(), QStringLiteral("Mean 56.25"));
        const auto* bars = qobject_cast<QAreaSeries*>(series[0]);
        QVERIFY(bars);
        int total = 0;
        // Each bar adds two points of equal height to the upper line, its left and right corner.
        // Steps of two therefore count a bar once; summing all points would give 16 instead of 8.
        const QList<QPointF> points = bars->upperSeries()->points();
        for (qsizetype i = 0; i < points.size(); i += 2)
            total += static_cast<int>(points[i].y());
        QCOMPARE(total, 8);
    }

    void questionsAnswersAndText() {
        Fixture f;
        FrmItemAnalysis* w = f.open();
        chooseTakings(w, results::TakingFilter::Exams);
        QTableWidget* t = w->tblQuestions;
        QCOMPARE(t->rowCount(), 6);
        // At the window's opening size no column is cut off on the right: the
        // tables need no scrolling sideways.
        QCOMPARE(t->horizontalScrollBar()->maximum(), 0);

        // Sorted by discrimination, the wrong key comes first.
        t->sortByColumn(FrmItemAnalysis::ColDiscrimination, Qt::AscendingOrder);
        // Ascending order puts the lowest value on top, so question 102 with its -0.516 must be in
        // row 0.
        QCOMPARE(t->item(0, FrmItemAnalysis::ColDbq)->data(Qt::DisplayRole).toLongLong(), 102);
        // QCOMPARE allows doubles a tiny relative difference only, so the cell must hold the value
        // rounded to three decimals; -0.5163 would fail.
        QCOMPARE(t->item(0, FrmItemAnalysis::ColDiscrimination)->data(Qt::DisplayRole).toDouble(),
                 -0.516);
        // A question with two flags has both in one cell, joined by a comma. The icon and the tool
        // tip come on top of the text.
        const QTableWidgetItem* flags = t->item(0, FrmItemAnalysis::ColFlags);
        QCOMPARE(flags->text(), QStringLiteral("negative discrimination, distractor beats key"));
        QVERIFY(!flags->icon().isNull());
        QVERIFY(flags->toolTip().contains(QLatin1String("key may be wrong")));
        // The counterpart: question 103 has no flag, so its cell has neither text nor icon.
        const int plain = rowOf(t, 103);
        QCOMPARE(t->item(plain, FrmItemAnalysis::ColFlags)->text(), QString());
        QVERIFY(t->item(plain, FrmItemAnalysis::ColFlags)->icon().isNull());

        // Making a cell current is what fills the answer table and the question text; no click is
        // needed.
        t->setCurrentCell(rowOf(t, 102), 0);
        QCOMPARE(w->tblAnswers->rowCount(), 3);
        QCOMPARE(w->tblAnswers->horizontalScrollBar()->maximum(), 0);
        // Rows and columns count from 0: row 2 is answer C, which two of the upper group chose,
        // and row 1 is the answer marked as key.
        QCOMPARE(w->tblAnswers->item(2, 0)->text(), QStringLiteral("C"));
        QCOMPARE(w->tblAnswers->item(2, 3)->data(Qt::DisplayRole).toInt(), 2); // upper group
        QCOMPARE(w->tblAnswers->item(1, 1)->text(), QStringLiteral("key"));
        // The question's text as its author typed it, markup and all.
        QVERIFY(w->txtQuestion->toPlainText().startsWith(
            QLatin1String("Question 102 reads <b>so</b>\n")));
        QVERIFY(w->txtQuestion->toPlainText().contains(QLatin1String("distractor beats key: ")));

        // Question 104 has no answers to list, so its counts appear in the text. They agree with
        // the totals in the figures: 1 unanswered and 1 not yet graded.
        t->setCurrentCell(rowOf(t, 104), 0);
        QCOMPARE(w->tblAnswers->rowCount(), 0);
        QVERIFY(w->txtQuestion->toPlainText().contains(
            QLatin1String("1 unanswered, 1 not yet graded")));
    }

    void missingBankIsANote() {
        Fixture f;
        // The bank goes after the fixture has written it and before the window opens. The takings
        // are in the results database, so the figures and the question table can still be filled.
        QVERIFY(QFile::remove(f.bank));
        FrmItemAnalysis* w = f.open();
        QVERIFY(w);
        QCOMPARE(f.ui.messages(), QStringList{});
        QVERIFY(w->txtFigures->toPlainText().contains(
            QLatin1String("The question-bank file could not be read")));
        // Question 101 is still listed, and choosing it puts the reason in place of its text.
        w->tblQuestions->setCurrentCell(rowOf(w->tblQuestions, 101), 0);
        QVERIFY(w->txtQuestion->toPlainText().startsWith(
            QLatin1String("The text of question 101 cannot be shown: ")));
    }

    void tooFewTakings() {
        Fixture f;
        FrmItemAnalysis* w = f.open(QStringLiteral("Once"));
        QVERIFY(w);
        QVERIFY(w->txtFigures->toPlainText().contains(
            QLatin1String("Mean score (%): not enough takings")));
        QCOMPARE(w->tblQuestions->rowCount(), 0);
        // Just the bars are left.
        QCOMPARE(w->chtScores->chart()->series().size(), 1); // no mean to mark
        QCOMPARE(f.ui.messages(), QStringList{});
    }

    void noTestChosen() {
        Fixture f;
        // With an empty test box the click gives a message and makes no child window, so open()
        // returns null.
        QVERIFY(!f.open(QString()));
        QCOMPARE(f.ui.messages(), QStringList{text(FrmTestStats::kSelectTest)});
    }

    void exportPrintAndClose() {
        Fixture f;
        FrmItemAnalysis* w = f.open();
        chooseTakings(w, results::TakingFilter::Exams);
        const QString path = f.dirs.file(QStringLiteral("items.csv"));
        // The file name is queued before the click, because the save dialog is answered while
        // click() is still running.
        f.ui.chooseSave(path);
        w->cmdCsv->click();
        QCOMPARE(f.ui.messages(), QStringList{results::createdMessage(path)});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The row for question 102 carries the same -0.516 that the table shows as its
        // discrimination.
        QVERIFY(file.readAll().contains("102,8,0.375,0.518,-0.516,-0.5,"));

        // Forgets the calls of the export, so that the count below covers printing alone.
        f.ui.clear();
        w->cmdPrint->click();
        QCOMPARE(f.ui.calls.size(), 1);
        QCOMPARE(f.ui.calls.first().kind, test::ScriptedInteraction::Kind::Print);

        // Every control is named for assistive tools; Escape closes.
        for (QWidget* c : std::initializer_list<QWidget*>{
                 w->cmbTakings, w->txtFigures, w->tblQuestions, w->tblAnswers, w->txtQuestion,
                 w->chtScores, w->cmdPrint, w->cmdPdf, w->cmdCsv, w->cmdClose})
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        // Goes null when the window is deleted, so hiding it would not be enough. The check
        // retries because the deletion may come through the event loop after the key press.
        QPointer<FrmItemAnalysis> guard(w);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }
};

// Supplies main() with the application object that widgets need and runs the private slots. The
// .moc file is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestFrmItemAnalysis)
#include "tst_frmitemanalysis.moc"
