/*
 * Checks a modal table window that lists the same questions, in the same order, as the question
 * set behind an editor. The fixture builds a fresh bank, narrows and orders the set, then shows
 * the window over it; the tests drive the window through its current grid row and its buttons.
 * Choosing a row changes only the window, while cmdMove changes the set's position and emits
 * editorMoved. Results are read back from the set, the signal count and the messages recorded in
 * ui.
 */
#include "authoring/FrmGridQ.h"
#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;

namespace {

// A question bank of 12 questions "Question i" (DBQ i); the even ones belong to
// the test "Unit 1". The editor's set is limited to that test, in Scramble 1 order.
struct Fixture : test::AppFixture {
    // Declared before w because members are destroyed in reverse order: the window, which works on
    // this set, goes first, then the set, then the base fixture.
    std::unique_ptr<QuestionSet> set;
    std::unique_ptr<FrmGridQ> w;

    Fixture() {
        const QString path = dirs.file(QStringLiteral("bank.tbd"));
        questionbank::createFromShell(dirs.paths.templateShell(), path);
        set = std::make_unique<QuestionSet>(path);
        set->database().write([&] {
            for (int i = 1; i <= 12; ++i) {
                // Odd numbers get a null test name and so fall outside "Unit 1", leaving 6 of the
                // 12 in the set. Question i is added i minutes after 08:00, which lets a test work
                // out the date cell from the DBQ alone.
                set->insertQuestion(i % 2 == 0 ? QStringLiteral("Unit 1") : QString(),
                                    QDateTime(QDate(2026, 4, 2), QTime(8, 0)).addSecs(60 * i));
                set->setValue(QField::Question, QStringLiteral("Question %1").arg(i));
            }
            set->save();
        });
        set->setSource(QStringLiteral("Unit 1"), QString::fromLatin1(kSortOptions[4].clause));
        set->refresh();
        w = std::make_unique<FrmGridQ>(*set, ui);
        w->show();
    }

    void selectRow(int row) { w->GridQ->setCurrentIndex(w->GridQ->model()->index(row, 1)); }
    QString cell(int row, int column) const {
        return w->GridQ->model()->index(row, column).data().toString();
    }
};

} // namespace

class TestFrmGridQ : public QObject {
    Q_OBJECT
private slots:
    void listsTheEditorsSetInItsOrder();
    void recordCaptionFollowsTheCurrentRow();
    void gridKeepsItsShareOfTheWindow_data();
    void gridKeepsItsShareOfTheWindow();
    void moveTakesTheEditorToTheSelectedQuestion();
    void moveWhenTheQuestionIsGone();
    void moveStopsWhenTheEditorsSetIsEmpty();
};

void TestFrmGridQ::listsTheEditorsSetInItsOrder() {
    Fixture f;
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Tobrin Table View"));
    QVERIFY(f.w->isModal());
    QVERIFY(f.w->font().bold());
    QVERIFY(f.w->GridQ->editTriggers() == QAbstractItemView::NoEditTriggers);

    const QList<qint64> ids = f.set->identifiers();
    QCOMPARE(ids.size(), 6);
    QAbstractItemModel* m = f.w->GridQ->model();
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(m->columnCount(), 22);
    for (int row = 0; row < ids.size(); ++row) {
        QCOMPARE(f.cell(row, 0).toLongLong(), ids.at(row));
        QCOMPARE(f.cell(row, 1), QStringLiteral("Question %1").arg(ids.at(row)));
    }
    // The minutes equal the DBQ padded to two digits: question 2 was added at 08:02 and shows as
    // "04/02/2026 08:02 a".
    QCOMPARE(f.cell(0, 13),
             QStringLiteral("04/02/2026 08:%1 a").arg(ids.at(0), 2, 10, QLatin1Char('0')));
    // The column number doubles as the index into kQuestionFields, so reordering that array also
    // shifts the column numbers used in this test.
    for (int c = 0; c < 22; ++c)
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(),
                 QString::fromLatin1(questionbank::kQuestionFields[size_t(c)]));

    // Widths in 1/1440 inch at the screen's logical resolution; a column
    // too narrow for its caption ("Correct" at a quarter inch) is widened
    // until the caption shows whole.
    const double dpi = f.w->logicalDpiX();
    const QList<QPair<int, int>> widths{{1, 3000},  {2, 1440},  {6, 1440},  {7, 360},  {9, 1440},
                                        {10, 1440}, {11, 2200}, {13, 1600}, {14, 400}, {15, 360},
                                        {16, 360},  {18, 1000}, {19, 1000}, {20, 720}, {21, 720}};
    const QFontMetrics captions = f.w->GridQ->horizontalHeader()->fontMetrics();
    for (const auto& [column, twips] : widths) {
        const int width = f.w->GridQ->columnWidth(column);
        // At 96 dpi, 3000 becomes 200 pixels and 360 becomes 24, which can be narrower than the
        // caption; hence the exact check only for the larger values.
        const int given = qRound(twips * dpi / 1440.0);
        const QString caption = m->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(width >= captions.horizontalAdvance(caption), qPrintable(caption));
        if (twips >= 1000) // wide enough for its caption: exactly as given
            QCOMPARE(width, given);
        else
            QVERIFY2(width >= given, qPrintable(caption));
    }
    // Assistive tools know the grid by a name of its own.
    QCOMPARE(QAccessible::queryAccessibleInterface(f.w->GridQ)->text(QAccessible::Name),
             QStringLiteral("Questions"));
    QVERIFY(f.ui.calls.isEmpty());
}

// The caption counts from 1 while grid rows count from 0, so row 2 reads "Rec# 3 of 6".
void TestFrmGridQ::recordCaptionFollowsTheCurrentRow() {
    Fixture f;
    QCOMPARE(f.w->Data1->caption(), QStringLiteral("Rec# 1 of 6"));
    f.selectRow(2);
    QCOMPARE(f.w->Data1->caption(), QStringLiteral("Rec# 3 of 6"));
    f.w->Data1->cmdLast->click();
    QCOMPARE(f.w->Data1->caption(), QStringLiteral("Rec# 6 of 6"));
    f.w->Data1->cmdNext->click(); // already on the last
    QCOMPARE(f.w->Data1->caption(), QStringLiteral("Rec# 6 of 6"));
    f.w->Data1->cmdPrevious->click();
    QCOMPARE(f.w->Data1->caption(), QStringLiteral("Rec# 5 of 6"));
    f.w->Data1->cmdFirst->click();
    QCOMPARE(f.w->Data1->caption(), QStringLiteral("Rec# 1 of 6"));
}

void TestFrmGridQ::gridKeepsItsShareOfTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("large") << QSize(1000, 800);
    QTest::newRow("small") << QSize(700, 500);
}

void TestFrmGridQ::gridKeepsItsShareOfTheWindow() {
    QFETCH(QSize, size);
    Fixture f;
    f.w->resize(size);
    QCOMPARE(f.w->size(), size);
    // The expected sizes are rounded shares: 1000 x 800 gives a grid of 950 x 560, and 700 x 500
    // gives 665 x 350.
    QCOMPARE(f.w->GridQ->width(), qRound(size.width() * 0.95));
    QCOMPARE(f.w->GridQ->height(), qRound(size.height() * 0.70));
    // The buttons stay inside the window, below the grid.
    for (QWidget* b : {static_cast<QWidget*>(f.w->cmdMove), static_cast<QWidget*>(f.w->cmdClose),
                       static_cast<QWidget*>(f.w->Data1)}) {
        // QRect::bottom() is the last pixel row inside the grid, so a button starting on the very
        // next row passes and one sharing a row with the grid fails.
        QVERIFY(b->geometry().top() > f.w->GridQ->geometry().bottom());
        QVERIFY(f.w->rect().contains(b->geometry()));
    }
}

void TestFrmGridQ::moveTakesTheEditorToTheSelectedQuestion() {
    Fixture f;
    QSignalSpy moved(f.w.get(), &FrmGridQ::editorMoved);
    f.selectRow(4);
    const qint64 chosen = f.cell(4, 0).toLongLong();
    // Choosing a row must not move the editor's set yet; that waits for the click.
    QCOMPARE(f.set->position(), 0);

    f.w->cmdMove->click();

    QCOMPARE(f.set->currentDbq(), chosen);
    QCOMPARE(f.set->position(), 4);
    QCOMPARE(moved.count(), 1);
    QVERIFY(!f.w->isVisible());
    QVERIFY(f.ui.calls.isEmpty());
}

// The question is deleted while the window still lists it. The move then has to leave the set with
// its 5 remaining questions, on the first of them, and report the miss; the window still closes
// and editorMoved still fires, as after a normal move.
void TestFrmGridQ::moveWhenTheQuestionIsGone() {
    Fixture f;
    QSignalSpy moved(f.w.get(), &FrmGridQ::editorMoved);
    f.selectRow(0);
    const qint64 gone = f.cell(0, 0).toLongLong();
    f.set->database().exec(QStringLiteral("DELETE FROM QTest WHERE DBQ = ?"), {gone});
    f.set->database().exec(QStringLiteral("DELETE FROM Question WHERE DBQ = ?"), {gone});

    f.w->cmdMove->click();

    QCOMPARE(f.set->count(), 5);
    QCOMPARE(f.set->position(), 0);
    // arg() fills both %1 places with the same number: the DBQ the set ended up on, not the
    // deleted one.
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral("No Match %1 %1").arg(f.set->currentDbq())});
    QCOMPARE(moved.count(), 1);
    QVERIFY(!f.w->isVisible());
}

void TestFrmGridQ::moveStopsWhenTheEditorsSetIsEmpty() {
    Fixture f;
    QSignalSpy moved(f.w.get(), &FrmGridQ::editorMoved);
    // This takes away the test membership only; the Question rows stay. The set is limited to
    // "Unit 1" and so has nothing left.
    f.set->database().exec(QStringLiteral("DELETE FROM QTest"));

    f.w->cmdMove->click();

    QVERIFY(f.set->isEmpty());
    QVERIFY(f.ui.calls.isEmpty());
    QCOMPARE(moved.count(), 1); // the editor shows its emptied set
    QVERIFY(f.w->isVisible());
    f.w->cmdClose->click();
    QVERIFY(!f.w->isVisible());
}

QTEST_MAIN(TestFrmGridQ)
#include "tst_frmgridq.moc"
