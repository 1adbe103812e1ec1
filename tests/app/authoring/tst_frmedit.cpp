/*
 * Drives the question editor inside a real main window, on question banks made in a test folder,
 * and checks what it shows, what it asks and what reaches the file. A typical test builds a
 * Fixture, makes a bank, opens it through a scripted file choice, then clicks or types. Answers
 * have to be queued before the action that asks for them. Saved values are read back through a
 * second connection, so text still pending in the editor does not count as stored. Tests that
 * depend on keyboard focus show the window first, because focus needs an active window.
 */
#include "authoring/FrmEdit.h"
#include "authoring/FrmGridQ.h"
#include "authoring/FrmNote.h"
#include "authoring/FrmPicedit.h"
#include "authoring/Mditb.h"
#include "authoring/PictureViewers.h"
#include "authoring/QuestionEditing.h"
#include "authoring/SortOrders.h"
#include "data/DbError.h"
#include "data/PrefsRecord.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/DefaultLocale.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;
using Answer = UserInteraction::Answer;

namespace {

// Gives a test its own main window, built on the state and scripted dialogs of the base. The
// window is a member of the derived struct, so it is destroyed before the objects it was built on.
struct Fixture : test::AppFixture {
    std::unique_ptr<Mditb> w;

    Fixture() { w = std::make_unique<Mditb>(state, ui); }

    // A question bank with `n` questions "Question i"; `edit` may change each
    // one further (it is current in `set`).
    QString makeBank(int n, const std::function<void(QuestionSet&, int)>& edit = {},
                     const QString& name = QStringLiteral("bank.tbd")) const {
        // The file is made from the template shell and filled through a set that goes out of scope
        // on return, so the editor later opens a bank this helper no longer holds.
        const QString path = dirs.file(name);
        questionbank::createFromShell(dirs.paths.templateShell(), path);
        QuestionSet set(path);
        set.refresh();
        // In a fresh bank question i also gets DBQ i, which the tests rely on when they read rows
        // back. As i is used as the minute of the date, `n` has to stay below 60.
        for (int i = 1; i <= n; ++i) {
            set.insertQuestion(QString(), QDateTime(QDate(2026, 1, 1), QTime(8, i)));
            set.setValue(QField::Question, QStringLiteral("Question %1").arg(i));
            // Runs after the question text is set and before the save, so the callback can replace
            // the text and its values go into the file with the same save.
            if (edit)
                edit(set, i);
            set.save();
        }
        return path;
    }

    // A bank of `n` short-answer questions, each with this answer space.
    QString shortAnswerBank(int n, double space) const {
        // The space is captured by value, so the callback does not depend on this function's
        // parameter.
        return makeBank(n, [space](QuestionSet& set, int) {
            set.setValue(QField::QType, QStringLiteral("sa"));
            set.setValue(QField::SpaceAns, space);
        });
    }

    // A multiple-choice question with five answers, C correct.
    static void multipleChoice(QuestionSet& set, int) {
        set.setValue(QField::QType, QStringLiteral("mc"));
        // The number is the distance from field A plus one: C is 2 away, so it gets "answer 3". It
        // holds as long as the five answer fields are numbered in a row.
        for (QField f : {QField::A, QField::B, QField::C, QField::D, QField::E})
            set.setValue(f, QStringLiteral("answer %1").arg(index(f) - index(QField::A) + 1));
        set.setValue(QField::Correct, QStringLiteral("C"));
    }

    // Opens a bank as the File menu does. If a file is already open, an OK is queued first; the
    // file choice has to be set before the command runs, since the command asks for it at once.
    void open(const QString& path) {
        if (state.hasFile())
            ui.answer(Answer::Ok);
        ui.chooseOpen(path);
        w->openCommand();
    }

    // Null before a bank is opened and again once the editor has closed, so a pointer kept from an
    // earlier call must not be used after closing.
    FrmEdit* ed() const { return w->editor(); }

    // Shows and activates the window and waits for it. Without an active window setFocus() gives
    // no widget the keyboard focus, and tests on focus, Tab and the focused box would fail.
    void show() {
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }

    // What the file holds, read through a connection of its own.
    QVariant stored(const QString& path, qint64 dbq, QField f) const {
        // The field's index picks its column name from the table of names. The name has to be part
        // of the SQL text because a column cannot be bound; the DBQ is bound.
        Database db = questionbank::open(path);
        return db.scalar(
            QStringLiteral("SELECT %1 FROM Question WHERE DBQ = ?")
                .arg(QLatin1String(questionbank::kQuestionFields[static_cast<size_t>(index(f))])),
            {dbq});
    }
    QList<qint64> storedIds(const QString& path) const {
        // Ordered by DBQ, so the result does not depend on the order the editor shows the
        // questions in.
        Database db = questionbank::open(path);
        QSqlQuery q = db.exec(QStringLiteral("SELECT DBQ FROM Question ORDER BY DBQ"));
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }
    // Counts the rows of QTest for the whole bank, not for one question, so 0 means that no
    // question belongs to a test.
    int qtestRows(const QString& path) const {
        return questionbank::open(path)
            .scalar(QStringLiteral("SELECT count(*) FROM QTest"))
            .toInt();
    }

    // The position text, such as "Rec# 1 of 3". It needs an open editor, since the pointer is used
    // as it comes.
    QString caption() const { return ed()->Data1->caption(); }

    // The titles keep their "&" marks. They tell whose menus are in the bar: "&Edit" comes with
    // the editor, "&Options" with the frame alone.
    QStringList menuBarTitles() const {
        QStringList out;
        for (QAction* a : w->menuBar()->actions())
            out << a->text();
        return out;
    }
};

// Types at the end of the box's text, as a user who clicked there would.
// A double-click as the thumbnail receives it.
void doubleClick(QWidget* w) {
    // The event is built by hand with the centre of the widget in both local and screen
    // coordinates. sendEvent() delivers it before returning, so the widget's handler has run when
    // this helper ends.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Puts the cursor at the end first, which also drops a selection, so the keys add to the text
// instead of replacing it: "Question 1" and " revised" give "Question 1 revised". A widget that is
// neither kind of text box just gets the focus and the keys.
void typeInto(QWidget* box, const QString& typed) {
    box->setFocus();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->moveCursor(QTextCursor::End);
    else if (auto* line = qobject_cast<QLineEdit*>(box))
        line->end(false);
    QTest::keyClicks(box, typed);
}

} // namespace

// The tests build their own Fixture, so banks and windows are not carried over. The clipboard and
// the default locale belong to the whole process: a test that depends on clipboard text sets or
// clears it first, and one that needs another locale holds a guard.
class TestFrmEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); } // "." is the decimal point
    void openingShowsFirstQuestionOrInsertsOne_data();
    void openingShowsFirstQuestionOrInsertsOne();
    void foreignFileClosesEditorAndFile();
    void deleteAndInsertNeverReuseAnIdentifier();
    void deletingTheOnlyQuestionLeavesANewOne();
    void insertJoinsTheTestBeingEdited();
    void typeChange_data();
    void typeChange();
    void shortAnswerButtonKeepsTheTypedSpace_data();
    void shortAnswerButtonKeepsTheTypedSpace();
    void answerButtonsSaveAtOnce();
    void editsReachTheFile_data();
    void editsReachTheFile();
    void spaceBoxTakesOnlyNumbers();
    void spaceBoxTakesTheLocalesDecimalComma();
    void spaceBoxStoresWhatWasTypedOrSaysNo_data();
    void spaceBoxStoresWhatWasTypedOrSaysNo();
    void pasteIntoSpaceBoxBeyondItsLimit();
    void nulIsDroppedFromPastedText();
    void popupMenuOnlyOnTheBackground();
    void overlongTextIsCutWithAMessage();
    void preferencesHideThumbnailAndTests_data();
    void preferencesHideThumbnailAndTests();
    void thumbnailShowsPictureOrEmptyFrame_data();
    void thumbnailShowsPictureOrEmptyFrame();
    void closeAsksAndCancelKeepsFile();
    void questionDeletedElsewhereKeepsTheTypedText();
    void changeElsewhereOffersOverwriteOrReload_data();
    void changeElsewhereOffersOverwriteOrReload();
    void heldLockGivesUpAndKeepsTheEdit();
    void applyOrderTakesTestAndSort();
    void printEntrySavesPendingEdit();
    void clipboardWithoutFileLeavesClipboard();
    void clipboardOnFocusedBox();
    void sideWindowsCloseWithEditor();
    void sideWindowsFollowTheEditor();
    void tipsFollowPointer();
    void keysMoveBetweenQuestions_data();
    void keysMoveBetweenQuestions();
    void tabReachesTheNavigationButtons_data();
    void tabReachesTheNavigationButtons();
    void keysMarkTheCorrectAnswer_data();
    void keysMarkTheCorrectAnswer();
    void questionBoxStaysWhereItIsForEveryType();
};

// ---- Opening ------------------------------------------------------------------------------

void TestFrmEdit::openingShowsFirstQuestionOrInsertsOne_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("questionText");
    // An empty bank is expected to show "1 of 1", because opening it inserts a first question,
    // which has no text yet.
    QTest::newRow("new file") << 0 << "Rec# 1 of 1"
                              << "";
    QTest::newRow("three questions") << 3 << "Rec# 1 of 3"
                                     << "Question 1";
}

void TestFrmEdit::openingShowsFirstQuestionOrInsertsOne() {
    QFETCH(int, questions);
    QFETCH(QString, caption);
    QFETCH(QString, questionText);
    Fixture f;
    const QString path = f.makeBank(questions);
    // A sort order is planted here so that the empty sort clause checked below proves that opening
    // resets it.
    f.state.sortClause = QString::fromLatin1(kSortOptions[4].clause); // left from before
    f.open(path);

    FrmEdit* ed = f.ed();
    QVERIFY(ed);
    QCOMPARE(ed->windowTitle(), text(FrmEdit::kCaptionPrefix) + path);
    QCOMPARE(f.caption(), caption);
    QCOMPARE(ed->txtQuestion->toPlainText(), questionText);
    // The file itself gained the question: 0 questions become 1, while 3 stay 3.
    QCOMPARE(f.storedIds(path).size(), qMax(questions, 1));
    QCOMPARE(ed->questionSet().currentDbq(), qint64(1));
    // A question without a type shows no panel and no type button.
    for (QWidget* p : {ed->pMulti, ed->pTF, ed->pEssay})
        QVERIFY(p->isHidden());
    for (QRadioButton* b : ed->optqtype)
        QVERIFY(!b->isChecked());

    // Opening also sets the state shared with the other windows: the mode, the test being edited,
    // the base query and the order. The labels of the main window have to agree with it.
    QCOMPARE(f.state.windowMode, QStringLiteral("edit"));
    QCOMPARE(f.state.currentTest, text(FrmEdit::kAllQuestions));
    QCOMPARE(f.w->lblCurrentTest->text(), text(FrmEdit::kAllQuestions));
    QCOMPARE(f.w->lblsort->text(), text(FrmEdit::kSortedByDateAdded));
    QCOMPARE(f.state.baseQuery, text(kWholeFileQuery));
    QVERIFY(f.state.baseTestName.isEmpty());
    QVERIFY(f.state.sortClause.isEmpty());
    QVERIFY(f.state.editorReady);

    // The editor is the active inner window: its menus replace the frame's.
    QCOMPARE(f.menuBarTitles(), (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                             QStringLiteral("Hel&p")}));
    QCOMPARE(f.w->mdiArea->subWindowList().size(), 1);
    QVERIFY(f.w->mdiArea->subWindowList().first()->isMaximized());
    // Nothing was asked that the test had not provided for. The entries are joined so that a
    // failure shows their text.
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestFrmEdit::foreignFileClosesEditorAndFile() {
    Fixture f;
    const QString path = f.dirs.file(QStringLiteral("notes.tbd"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The name has the bank's extension but the content is plain text, so the refusal has to come
    // from reading the file.
    file.write("Shopping list, not a question bank.\n");
    file.close();

    f.open(path);

    const QString shown = f.ui.lastMessage();
    // The message has to be longer than its fixed beginning, that is, a reason must follow it.
    QVERIFY2(shown.startsWith(text(Mditb::kNotTobrinFile)) &&
                 shown.size() > int(qstrlen(Mditb::kNotTobrinFile)),
             qPrintable(shown));
    QVERIFY(!f.ed());
    QVERIFY(!f.state.hasFile());
    QVERIFY(f.state.windowMode.isEmpty());
    QVERIFY(f.w->lblCurrentTest->text().isEmpty());
    // The inner window may go only when the event loop runs, so this check waits, while the editor
    // pointer and the state have to be clear at once.
    QTRY_VERIFY(f.w->mdiArea->subWindowList().isEmpty());
    QCOMPARE(f.menuBarTitles(), (QStringList{QStringLiteral("&File"), QStringLiteral("&Options"),
                                             QStringLiteral("&Help")}));
}

// ---- Insert and delete ---------------------------------------------------------------------

void TestFrmEdit::deleteAndInsertNeverReuseAnIdentifier() {
    // Five questions lose 5 and then 2, which leaves 1, 3 and 4. The next insert must get 6:
    // taking the highest number left plus one would give 5 again, and rows that still named the
    // deleted question would then point to the new one.
    Fixture f;
    const QString path = f.makeBank(5);
    f.open(path);
    FrmEdit* ed = f.ed();
    ed->Data1->cmdLast->click();
    QCOMPARE(ed->questionSet().currentDbq(), qint64(5));

    // Cancel comes first, to show that the question is asked before anything is removed.
    f.ui.answer(Answer::Cancel);
    ed->cmdDelete->click();
    QCOMPARE(f.storedIds(path).size(), 5);
    QCOMPARE(f.ui.lastMessage(), text(FrmEdit::kDeleteQuestion));

    // Deleting the last question passes the end: the editor shows the new last one.
    f.ui.answer(Answer::Ok);
    ed->cmdDelete->click();
    QCOMPARE(f.storedIds(path), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(f.caption(), QStringLiteral("Rec# 4 of 4"));
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 4"));

    // Deleting in the middle shows the question that followed.
    ed->Data1->cmdFirst->click();
    // First and then next puts the editor on question 2, so the delete leaves 1, 3, 4 and question
    // 3 becomes record 2 of 3.
    ed->Data1->cmdNext->click();
    f.ui.answer(Answer::Ok);
    ed->mnuPopDelete->trigger();
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 3"));
    QCOMPARE(f.caption(), QStringLiteral("Rec# 2 of 3"));

    ed->cmdInsert->click();
    // The new question goes to the end of the set and becomes the current one, so the position is
    // 4 of 4 although its identifier is 6.
    QCOMPARE(f.storedIds(path), (QList<qint64>{1, 3, 4, 6}));
    QCOMPARE(ed->questionSet().currentDbq(), qint64(6));
    QCOMPARE(f.caption(), QStringLiteral("Rec# 4 of 4"));
    QVERIFY(ed->txtQuestion->toPlainText().isEmpty());
    // A new question is stored with its update date and its R1 value filled in, before anything is
    // typed.
    QVERIFY(!f.stored(path, 6, QField::DateUpd).isNull());
    QVERIFY(!f.stored(path, 6, QField::R1).isNull());
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestFrmEdit::deletingTheOnlyQuestionLeavesANewOne() {
    Fixture f;
    // The question gets a type and a test row, so the checks below can tell a fresh question from
    // one that kept something of the deleted one. The test row goes in through the set's own
    // connection.
    const QString path = f.makeBank(1, [](QuestionSet& set, int) {
        set.setValue(QField::QType, QStringLiteral("tf"));
        set.database().exec(
            QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (1, 'Unit 1')"));
    });
    f.open(path);
    QCOMPARE(f.ed()->lstTests->count(), 1);

    f.ui.answer(Answer::Ok);
    f.ed()->cmdDelete->click();

    // The bank is not left empty: question 1 is deleted and a new one is inserted as 2. The test
    // row went with the deleted question, so the new one starts without a type and without tests.
    QCOMPARE(f.storedIds(path), QList<qint64>{2});
    QCOMPARE(f.qtestRows(path), 0);
    QCOMPARE(f.caption(), QStringLiteral("Rec# 1 of 1"));
    QVERIFY(f.ed()->txtQuestion->toPlainText().isEmpty());
    QVERIFY(f.ed()->pTF->isHidden());
    QCOMPARE(f.ed()->lstTests->count(), 0);
}

void TestFrmEdit::insertJoinsTheTestBeingEdited() {
    Fixture f;
    const QString path = f.makeBank(1);
    f.open(path);
    f.ed()->cmdInsert->click(); // "All Questions": no test
    // The state is set directly, in place of the window where a test is chosen. Question 2 was
    // inserted before this line and belongs to no test; question 3 comes after it and joins "Unit
    // 1".
    f.state.currentTest = QStringLiteral("Unit 1");
    f.ed()->mnuPopInsert->trigger();

    Database db = questionbank::open(path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM QTest WHERE DBQ = 2")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT TestName FROM QTest WHERE DBQ = 3")).toString(),
             QStringLiteral("Unit 1"));
    QCOMPARE(f.ed()->lstTests->count(), 1);
    QCOMPARE(f.ed()->lstTests->item(0)->text(), QStringLiteral("Unit 1"));
}

// ---- Type and answers ------------------------------------------------------------------------

void TestFrmEdit::typeChange_data() {
    QTest::addColumn<bool>("typed");     // the question starts as multiple choice
    QTest::addColumn<QVariant>("space"); // stored SpaceAns
    QTest::addColumn<int>("chosen");     // type button clicked
    QTest::addColumn<bool>("confirm");   // answer to the question, if asked
    QTest::addColumn<QString>("qtype");  // stored afterwards
    QTest::addColumn<bool>("answersKept");
    QTest::addColumn<QVariant>("spaceAfter");

    // A default QVariant is null. It is stored as NULL and also stands for an expected NULL.
    const QVariant none;
    QTest::newRow("mc to tf, Cancel") << true << none << 1 << false << "mc" << true << none;
    QTest::newRow("mc to tf, OK keeps answers")
        << true << none << 1 << true << "tf" << true << none;
    QTest::newRow("no type: not asked") << false << none << 0 << false << "mc" << true << none;
    QTest::newRow("to sa, empty space")
        << true << none << 2 << true << "sa" << false << QVariant(1.0);
    QTest::newRow("to sa, space kept")
        << true << QVariant(2.5) << 2 << true << "sa" << false << QVariant(2.5);
    // A space below zero counts as missing: -1 is replaced by 1, whereas the 2.5 in the row above
    // is kept.
    QTest::newRow("to sa, negative space")
        << true << QVariant(-1.0) << 2 << true << "sa" << false << QVariant(1.0);
}

void TestFrmEdit::typeChange() {
    QFETCH(bool, typed);
    QFETCH(QVariant, space);
    QFETCH(int, chosen);
    QFETCH(bool, confirm);
    QFETCH(QString, qtype);
    QFETCH(bool, answersKept);
    QFETCH(QVariant, spaceAfter);
    Fixture f;
    // Captures by reference are fine here because makeBank() calls the callback before it returns.
    // The space is set even when it is null, which leaves the column empty.
    const QString path = f.makeBank(1, [&](QuestionSet& set, int i) {
        if (typed)
            Fixture::multipleChoice(set, i);
        set.setValue(QField::SpaceAns, space);
    });
    f.open(path);
    FrmEdit* ed = f.ed();
    // An answer is queued just for a question that already has a type. Without one the editor does
    // not ask, and the later check expects no message.
    if (typed) {
        QVERIFY(ed->optqtype[0]->isChecked());
        QVERIFY(!ed->pMulti->isHidden());
        f.ui.answer(confirm ? Answer::Ok : Answer::Cancel);
    }

    ed->optqtype[chosen]->click();

    if (typed)
        QCOMPARE(f.ui.lastMessage(), text(editing::kTypeChangeQuestion));
    else
        QVERIFY(f.ui.messages().isEmpty());
    QCOMPARE(f.stored(path, 1, QField::QType).toString(), qtype);
    // Turns the stored type into the index shared by buttons and panels: "mc" is 0, "tf" is 1, the
    // rest is 2.
    const int shown = qtype == QLatin1String("mc") ? 0 : qtype == QLatin1String("tf") ? 1 : 2;
    // After Cancel this is button 0 again, although the click had moved the mark to the other
    // button: the editor has to put it back.
    QVERIFY(ed->optqtype[shown]->isChecked());
    QCOMPARE(ed->pMulti->isHidden(), shown != 0);
    QCOMPARE(ed->pTF->isHidden(), shown != 1);
    QCOMPARE(ed->pEssay->isHidden(), shown != 2);
    if (typed) {
        // Changing to short answer clears the answers and stores "s" as the correct one. Changing
        // to true/false leaves them, so "C" stays until a true/false button is clicked.
        QCOMPARE(f.stored(path, 1, QField::A).isNull(), !answersKept);
        QCOMPARE(f.stored(path, 1, QField::E).isNull(), !answersKept);
        QCOMPARE(ed->txtA->toPlainText().isEmpty(), !answersKept);
        QCOMPARE(f.stored(path, 1, QField::Correct).toString(),
                 answersKept ? QStringLiteral("C") : QStringLiteral("s"));
    }
    const QVariant spaceStored = f.stored(path, 1, QField::SpaceAns);
    QCOMPARE(spaceStored.isNull(), spaceAfter.isNull());
    QCOMPARE(spaceStored.toDouble(), spaceAfter.toDouble());
    // The box has to show the record's own text, so a replaced space is seen at once and not after
    // the next move.
    QCOMPARE(ed->txtSpaceAns->text(), ed->questionSet().text(QField::SpaceAns));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

// "&Short or Essay" gives the space 1 when the box's text sorts below "0":
// a typed ".5" is a number all the same, and "1,5" is no number to replace.
void TestFrmEdit::shortAnswerButtonKeepsTheTypedSpace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("refusal");
    // '.' sorts before '0', so a comparison of texts would take ".5" for a missing space and store
    // 1 in its place.
    QTest::newRow("leading point") << ".5" << 0.5 << "";
    // The refused text leaves the 2.0 that the bank was made with.
    QTest::newRow("no number") << "1,5" << 2.0
                               << "Type mismatch: \"1,5\" is not a number (Space for Answer).";
}

void TestFrmEdit::shortAnswerButtonKeepsTheTypedSpace() {
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, refusal);
    Fixture f;
    const QString path = f.shortAnswerBank(1, 2.0);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();
    // Selecting the "2" in the box makes the keys replace it instead of adding to it.
    ed->txtSpaceAns->selectAll();
    QTest::keyClicks(ed->txtSpaceAns, typed);
    QCOMPARE(ed->txtSpaceAns->text(), typed);

    ed->optqtype[2]->click();

    QCOMPARE(f.ui.messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(f.stored(path, 1, QField::SpaceAns), QVariant(stored));
    // An accepted ".5" comes back as "0.5", since the box shows the stored number again. A refused
    // text stays as typed, so it can be corrected.
    QCOMPARE(ed->txtSpaceAns->text(), refusal.isEmpty() ? QStringLiteral("0.5") : typed);
    QVERIFY(ed->optqtype[2]->isChecked());
}

void TestFrmEdit::answerButtonsSaveAtOnce() {
    Fixture f;
    const QString path = f.makeBank(1, Fixture::multipleChoice);
    f.open(path);
    FrmEdit* ed = f.ed();
    QVERIFY(ed->optCorr[2]->isChecked());

    ed->optCorr[3]->click();
    // The file is read straight after the click, with no move and no save in between: an answer
    // button saves by itself.
    QCOMPARE(f.stored(path, 1, QField::Correct).toString(), QStringLiteral("D"));

    // The question is multiple choice already, so changing its type asks first and needs this OK.
    f.ui.answer(Answer::Ok);
    ed->optqtype[1]->click();
    QVERIFY(!ed->optTF[0]->isChecked() && !ed->optTF[1]->isChecked()); // "D" is neither
    ed->optTF[0]->click();
    // A true/false button writes more than the letter. The first one stores "A" as correct, puts
    // "True" and "False" into A and B and clears C, which still held "answer 3" from before.
    QCOMPARE(f.stored(path, 1, QField::Correct).toString(), QStringLiteral("A"));
    QCOMPARE(f.stored(path, 1, QField::A).toString(), QStringLiteral("True"));
    QCOMPARE(f.stored(path, 1, QField::B).toString(), QStringLiteral("False"));
    QVERIFY(f.stored(path, 1, QField::C).isNull());
    QCOMPARE(ed->txtA->toPlainText(), QStringLiteral("True"));
    ed->optTF[1]->click();
    QCOMPARE(f.stored(path, 1, QField::Correct).toString(), QStringLiteral("B"));
    QVERIFY(ed->optTF[1]->isChecked());
}

// ---- Edits and saving ---------------------------------------------------------------------------

void TestFrmEdit::editsReachTheFile_data() {
    QTest::addColumn<QString>("leave");
    // The word picks the branch in the test. The four ways of leaving the record share the same
    // checks of the file at the end.
    QTest::newRow("next record") << "next";
    QTest::newRow("Close button") << "close";
    QTest::newRow("Close File menu") << "closefile";
    QTest::newRow("main window closes") << "main";
}

void TestFrmEdit::editsReachTheFile() {
    QFETCH(QString, leave);
    Fixture f;
    const QString path = f.makeBank(2, Fixture::multipleChoice);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();

    // Two boxes are edited, so the checks can tell a save of the whole record from a save of the
    // box that had the focus last.
    typeInto(ed->txtQuestion, QStringLiteral(" revised"));
    typeInto(ed->txtB, QStringLiteral("!"));

    if (leave == QLatin1String("next")) {
        ed->Data1->cmdNext->click();
        QCOMPARE(f.caption(), QStringLiteral("Rec# 2 of 2"));
        QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 2"));
    } else {
        // The Close button asks before it closes, so an answer is queued. The menu entry and the
        // closing main window are given none and must not ask.
        if (leave == QLatin1String("close")) {
            f.ui.answer(Answer::Ok);
            ed->cmdExit->click();
            QCOMPARE(f.ui.lastMessage(), text(Mditb::kClosingQuestion));
        } else if (leave == QLatin1String("closefile")) {
            ed->mnuCloseFile->trigger();
            // The menu entry may finish after trigger() has returned, so the test waits for the
            // file to be let go before it checks the rest.
            QTRY_VERIFY(!f.state.hasFile());
        } else {
            f.w->close();
        }
        // The closing duties.
        QVERIFY(!f.ed());
        QVERIFY(!f.state.hasFile());
        QVERIFY(f.state.windowMode.isEmpty());
        QVERIFY(!f.state.editorReady);
        QVERIFY(f.w->lblCurrentTest->text().isEmpty());
        QVERIFY(f.w->lblsort->text().isEmpty());
        // Closing writes the recent files to the settings file, and this bank has to be the single
        // entry.
        QCOMPARE(RecentFiles::load(f.dirs.paths.settingsFile()).paths(), QStringList{path});
        QCOMPARE(f.menuBarTitles(),
                 (QStringList{QStringLiteral("&File"), QStringLiteral("&Options"),
                              QStringLiteral("&Help")}));
    }
    // Read from the file after the editor has moved or gone, so the text cannot come from a box:
    // "Question 1" plus " revised", "answer 2" plus "!".
    QCOMPARE(f.stored(path, 1, QField::Question).toString(), QStringLiteral("Question 1 revised"));
    QCOMPARE(f.stored(path, 1, QField::B).toString(), QStringLiteral("answer 2!"));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestFrmEdit::spaceBoxTakesOnlyNumbers() {
    Fixture f;
    const QString path = f.shortAnswerBank(2, 1.0);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();
    // The stored 1.0 is shown without decimals.
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("1"));

    // A click into the box selects what it holds: typing replaces it.
    QTest::mouseClick(ed->txtSpaceAns, Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(ed->txtSpaceAns->hasFocus());
    QCOMPARE(ed->txtSpaceAns->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(ed->txtSpaceAns, QStringLiteral("1.5"));
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("1.5"));
    // Letters do not get in.
    QTest::keyClicks(ed->txtSpaceAns, QStringLiteral("in"));
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("1.5"));
    ed->Data1->cmdNext->click();
    QCOMPARE(f.stored(path, 1, QField::SpaceAns), QVariant(1.5));

    // Tab into it selects too.
    ed->txtQuestion->setFocus();
    QTRY_VERIFY(ed->txtQuestion->hasFocus());
    // Tab goes through the boxes until the space box has the focus. The limit of 30 ends the loop
    // if Tab does not get there, and the check after it then fails.
    for (int tabs = 0; tabs < 30 && !ed->txtSpaceAns->hasFocus(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(ed->txtSpaceAns->hasFocus());
    QCOMPARE(ed->txtSpaceAns->selectedText(), QStringLiteral("1"));

    // A decimal point alone cannot be stored: the move is refused with a
    // message naming the box, and nothing typed is lost.
    QTest::keyClicks(ed->txtSpaceAns, QStringLiteral("."));
    // The "." has replaced the selected "1". A second box is changed as well, to show that the
    // refused move loses no other typing.
    typeInto(ed->txtReqPts, QStringLiteral("[osmosis]"));
    ed->Data1->cmdPrevious->click();
    QCOMPARE(f.ui.lastMessage(),
             QStringLiteral("Type mismatch: \".\" is not a number (Space for Answer)."));
    // The move was refused, so the editor still stands on question 2 with both texts in place.
    QCOMPARE(f.caption(), QStringLiteral("Rec# 2 of 2"));
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("."));
    QCOMPARE(ed->txtReqPts->toPlainText(), QStringLiteral("[osmosis]"));

    // Mended, the move saves both boxes.
    typeInto(ed->txtSpaceAns, QStringLiteral("5"));
    // The "5" went behind the "." that was still there, so the box holds ".5" and 0.5 is stored.
    ed->Data1->cmdPrevious->click();
    QCOMPARE(f.caption(), QStringLiteral("Rec# 1 of 2"));
    QCOMPARE(f.stored(path, 2, QField::SpaceAns), QVariant(0.5));
    QCOMPARE(f.stored(path, 2, QField::ReqComp).toString(), QStringLiteral("[osmosis]"));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

void TestFrmEdit::spaceBoxTakesTheLocalesDecimalComma() {
    // Set before the fixture and so released after it: the window lives under the German locale
    // from start to end.
    const test::DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    Fixture f;
    const QString path = f.shortAnswerBank(2, 1.25);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("1,25"));
    // Focus by Tab selects what the box holds, so the keys replace "1,25" instead of adding to it.
    ed->txtSpaceAns->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(ed->txtSpaceAns, QStringLiteral("2,5"));
    ed->Data1->cmdNext->click();
    QCOMPARE(f.stored(path, 1, QField::SpaceAns), QVariant(2.5)); // a number, not text
    ed->Data1->cmdPrevious->click();
    // The comma holds in both directions: "2,5" was read as 2.5, and 2.5 is shown as "2,5" when
    // the editor comes back.
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("2,5"));
    QVERIFY(f.ui.messages().isEmpty());
}

// Typed key by key under a locale, then the box is left with Tab and the
// editor moves on: the number typed is stored, or the box says so on leaving
// and the move is refused with the same words, the stored 1 staying.
void TestFrmEdit::spaceBoxStoresWhatWasTypedOrSaysNo_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored"); // 0: refused
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("en 1.5") << english << "1.5" << 1.5;
    QTest::newRow("en .5") << english << ".5" << 0.5;
    // With a point as the decimal sign, a comma is no part of a plain number, so the text is
    // refused and not cut down to 1.
    QTest::newRow("en 1,5") << english << "1,5" << 0.0;
    // The comma could separate thousands, but the typist may have meant 2. The text is refused
    // instead of being stored as 2000.
    QTest::newRow("en 2,000") << english << "2,000" << 0.0;
    QTest::newRow("en 1.5.") << english << "1.5." << 0.0;
    QTest::newRow("de 1,5") << german << "1,5" << 1.5;
    // The point is taken under a German locale too, as long as it cannot be a thousands separator.
    // Here no digit stands before it.
    QTest::newRow("de .5") << german << ".5" << 0.5;
    // Three digits after the point fit both 2250 and 2.25, so the box does not choose.
    QTest::newRow("de 2.250 could be grouping") << german << "2.250" << 0.0;
    // Three digits follow here as well, but a group of thousands does not start with a lone 0, so
    // the point can only be the decimal sign.
    QTest::newRow("de 0.125") << german << "0.125" << 0.125;
}

void TestFrmEdit::spaceBoxStoresWhatWasTypedOrSaysNo() {
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    // The guard is made before the fixture, so the locale is in place while the window is built
    // and until it is gone.
    const test::DefaultLocale guard(locale);
    Fixture f;
    const QString path = f.shortAnswerBank(2, 1.0);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();
    ed->txtSpaceAns->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ed->txtSpaceAns->hasFocus());
    QTest::keyClicks(ed->txtSpaceAns, typed);
    QCOMPARE(ed->txtSpaceAns->text(), typed); // no key was dropped
    // Moving the focus by Tab makes the box check its text. This is the first of the two places
    // where a bad number is reported.
    ed->txtReqPts->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ed->txtReqPts->hasFocus());
    // Runs what leaving the box may have posted, so that its message comes before the one from the
    // move.
    QCoreApplication::processEvents();
    ed->Data1->cmdNext->click();

    // The table uses 0 for a refusal, so a positive number here is both the sign of success and
    // the value to find in the file.
    if (stored > 0) {
        QVERIFY2(f.ui.messages().isEmpty(), qPrintable(f.ui.lastMessage()));
        QCOMPARE(f.caption(), QStringLiteral("Rec# 2 of 2"));
        QCOMPARE(f.stored(path, 1, QField::SpaceAns), QVariant(stored));
        return;
    }
    const QString refusal =
        QStringLiteral("Type mismatch: \"%1\" is not a number (Space for Answer).").arg(typed);
    // The same words twice and nothing else: once as the box lost the focus and once as the move
    // was stopped.
    QCOMPARE(f.ui.messages(), (QStringList{refusal, refusal})); // on leaving, on moving
    QCOMPARE(f.caption(), QStringLiteral("Rec# 1 of 2"));
    QCOMPARE(ed->txtSpaceAns->text(), typed);
    // The file keeps the 1 the bank was made with; the refused text is in the box alone.
    QCOMPARE(f.stored(path, 1, QField::SpaceAns), QVariant(1.0));
}

void TestFrmEdit::pasteIntoSpaceBoxBeyondItsLimit() {
    Fixture f;
    const QString path = f.shortAnswerBank(1, 1.0);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();
    // The limit is read from the box, so the expected message follows if the limit changes. The 30
    // digits pasted below have to be more than that.
    const QString limited = text(FrmEdit::kLengthLimited).arg(ed->txtSpaceAns->maxLength());
    ed->txtSpaceAns->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ed->txtSpaceAns->hasFocus());

    QGuiApplication::clipboard()->setText(QString(30, QLatin1Char('1')));
    // The main window's command works on the box that has the focus, which is why the test waited
    // for the focus.
    f.w->pasteCommand();
    QCOMPARE(ed->txtSpaceAns->text(), QString(ed->txtSpaceAns->maxLength(), QLatin1Char('1')));
    QCOMPARE(f.ui.messages(), QStringList{limited});

    // The box's own paste says the same.
    ed->txtSpaceAns->selectAll();
    // Ctrl+V goes to the box itself and not through the main window's command, so the second path
    // needs its own check. The selection makes room, and the text is again too long.
    QTest::keyClick(ed->txtSpaceAns, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.ui.messages(), (QStringList{limited, limited}));
    // Text that is no number is simply not taken.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    ed->txtSpaceAns->clear();
    f.w->pasteCommand();
    // The box was emptied before the paste, so the empty text shows that nothing was taken. The
    // message count stays at two.
    QVERIFY(ed->txtSpaceAns->text().isEmpty());
    QCOMPARE(f.ui.messages().size(), 2);
}

// NUL characters never reach a box, so they can never defeat its length check.
void TestFrmEdit::nulIsDroppedFromPastedText() {
    Fixture f;
    const QString path = f.makeBank(1, Fixture::multipleChoice);
    f.open(path);
    FrmEdit* ed = f.ed();
    f.show();
    ed->txtA->setFocus();
    QTRY_VERIFY(ed->txtA->hasFocus());
    ed->txtA->selectAll();
    const QString nul(QChar(u'\0'));
    // One NUL sits inside the text and one at its end, so dropping just a trailing one would not
    // be enough.
    QGuiApplication::clipboard()->setText(QStringLiteral("ri") + nul + QStringLiteral("bo") + nul);
    f.w->pasteCommand();
    QCOMPARE(ed->txtA->toPlainText(), QStringLiteral("ribo"));
    // Saves without moving. The file is then read to show that the stored text is the same four
    // letters.
    QVERIFY(ed->saveRecord());
    QCOMPARE(f.stored(path, 1, QField::A).toString(), QStringLiteral("ribo"));
}

void TestFrmEdit::popupMenuOnlyOnTheBackground() {
    Fixture f;
    f.open(f.makeBank(1));
    f.show();
    FrmEdit* ed = f.ed();
    // Sends the event that a right click leads to. A widget that ignores it passes it up to its
    // parent, so a button has to keep the event to itself for the editor's menu to stay closed.
    auto rightClick = [](QWidget* w) {
        const QPoint at(4, 4);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
    };
    // The list's type is written out because the pointers in it are of different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{ed->cmdInsert, ed->cmdExit, ed->optqtype[0]})
        rightClick(w);
    QVERIFY(!ed->mnuPopup->isVisible());
    rightClick(ed->lblOptions);
    QTRY_VERIFY(ed->mnuPopup->isVisible());
    // Closed here so that the open popup does not keep taking the input after the test.
    ed->mnuPopup->close();
}

void TestFrmEdit::overlongTextIsCutWithAMessage() {
    Fixture f;
    const QString path = f.makeBank(1, Fixture::multipleChoice);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    QCOMPARE(ed->txtQuestion->property("maxLength").toInt(), questionbank::kQuestionTextMax);
    QCOMPARE(ed->txtA->property("maxLength").toInt(), questionbank::kAnswerTextMax);
    const QString limited = text(FrmEdit::kLengthLimited).arg(questionbank::kAnswerTextMax);

    // showText() fills the box without going through the keyboard or the clipboard. With 200
    // characters there is room for 55 more.
    ed->txtA->showText(QString(200, QLatin1Char('a')));
    ed->txtA->setFocus();
    QTRY_VERIFY(ed->txtA->hasFocus());
    QTextCursor c = ed->txtA->textCursor();
    // The cursor goes to the middle, so the paste has text on both sides and the part behind it
    // could be lost.
    c.setPosition(100);
    ed->txtA->setTextCursor(c);

    // A paste that does not fit: what fits goes in at the cursor, the text
    // after it stays, and one undo takes the paste back.
    QGuiApplication::clipboard()->setText(QString(100, QLatin1Char('b')));
    f.w->pasteCommand();
    // 100 + 55 + 100 is 255, the limit. The other 45 of the pasted letters are dropped, not the
    // text that was there.
    QCOMPARE(ed->txtA->toPlainText(), QString(100, QLatin1Char('a')) +
                                          QString(55, QLatin1Char('b')) +
                                          QString(100, QLatin1Char('a')));
    QCOMPARE(f.ui.lastMessage(), limited);
    ed->txtA->undo();
    QCOMPARE(ed->txtA->toPlainText(), QString(200, QLatin1Char('a')));

    // Typing at the limit is refused with the same message.
    ed->txtA->showText(QString(254, QLatin1Char('a')));
    ed->txtA->moveCursor(QTextCursor::End);
    // Forgets the message of the paste, so that the check below sees just the one from typing.
    f.ui.calls.clear();
    QTest::keyClicks(ed->txtA, QStringLiteral("xy"));
    // 254 characters leave room for one: "x" goes in and "y" is refused with the message.
    QCOMPARE(ed->txtA->toPlainText(), QString(254, QLatin1Char('a')) + QLatin1Char('x'));
    QCOMPARE(f.ui.messages(), QStringList{limited});

    QVERIFY(ed->saveRecord());
    QCOMPARE(f.stored(path, 1, QField::A).toString().size(), questionbank::kAnswerTextMax);
}

// ---- Preferences and thumbnail ------------------------------------------------------------------

void TestFrmEdit::preferencesHideThumbnailAndTests_data() {
    QTest::addColumn<int>("noThumbnail");
    QTest::addColumn<int>("noTestList");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("show both") << 0 << 0 << false;
    // In the record -1 stands for a ticked option and 0 for one that is not. The options are
    // worded as "no", so -1 hides.
    QTest::newRow("no thumbnail") << -1 << 0 << false;
    QTest::newRow("no test list") << 0 << -1 << false;
    QTest::newRow("neither") << -1 << -1 << false;
    QTest::newRow("record unreadable") << 0 << 0 << true;
}

void TestFrmEdit::preferencesHideThumbnailAndTests() {
    QFETCH(int, noThumbnail);
    QFETCH(int, noTestList);
    QFETCH(bool, unreadable);
    Fixture f;
    const QString picture = f.dirs.file(QStringLiteral("cell.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(picture));
    const QString path = f.makeBank(1, [&](QuestionSet& set, int) {
        set.setValue(QField::PicName, picture);
        // The question gets a picture and a test, so an empty thumbnail or list can only come from
        // the preference.
        set.database().exec(
            QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (1, 'Unit 1')"));
    });
    const QString prefsPath = f.dirs.paths.prefsRecord();
    // The record has to go first: a folder of the same name cannot be made while the file is
    // there.
    QFile::remove(prefsPath);
    if (unreadable) {
        QVERIFY(QDir().mkpath(prefsPath)); // a folder where the record should be
    } else {
        PrefsRecord prefs;
        prefs.noThumbnail = qint16(noThumbnail);
        prefs.noTestList = qint16(noTestList);
        prefs.save(prefsPath);
    }

    f.open(path);
    FrmEdit* ed = f.ed();
    QVERIFY(ed);
    if (unreadable) {
        // The editor opens all the same. It gives one critical message and then shows both parts,
        // as with a record that holds 0 and 0.
        QCOMPARE(f.ui.messages().size(), 1);
        QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Critical);
    } else {
        QVERIFY(f.ui.messages().isEmpty());
    }
    QCOMPARE(ed->Image1->isHidden(), noThumbnail != 0);
    QCOMPARE(ed->lblViewPicture->isHidden(), noThumbnail != 0);
    // A hidden thumbnail is not loaded either, and a hidden list further down is not filled: its
    // count is 0 although the question is in a test.
    QCOMPARE(ed->Image1->pixmap().isNull(), noThumbnail != 0);
    QCOMPARE(ed->lstTests->isHidden(), noTestList != 0);
    QCOMPARE(ed->lblCurrentTests->isHidden(), noTestList != 0);
    QCOMPARE(ed->lstTests->count(), noTestList != 0 ? 0 : 1);
    QCOMPARE(ed->lblOptions->text(), QStringLiteral(" Current Options:"));
    QCOMPARE(ed->lblOptPictures->text(), noThumbnail ? QStringLiteral("   Do Not Show Pictures")
                                                     : QStringLiteral("   Show Pictures"));
    QCOMPARE(ed->lblOptTests->text(),
             noTestList ? QStringLiteral("   Do Not Show Tests") : QStringLiteral("   Show Tests"));
}

void TestFrmEdit::thumbnailShowsPictureOrEmptyFrame_data() {
    QTest::addColumn<QString>("picture"); // file name in the test folder; empty for none
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("shown");
    QTest::newRow("picture") << "cell.png" << QByteArray() << true;
    QTest::newRow("no picture") << "" << QByteArray() << false;
    // This row and the two after it give a name that leads to no picture: no file, a file with
    // other content, a folder. The result has to be the same empty frame as without a name.
    QTest::newRow("missing file") << "gone.bmp" << QByteArray() << false;
    QTest::newRow("not a picture") << "list.bmp" << QByteArray("eggs, milk") << false;
    QTest::newRow("a folder") << "folder.bmp" << QByteArray() << false;
}

void TestFrmEdit::thumbnailShowsPictureOrEmptyFrame() {
    QFETCH(QString, picture);
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    Fixture f;
    // No name stays empty. Joined to the folder it would give a path, and the row would no longer
    // test a question without a picture.
    const QString file = picture.isEmpty() ? QString() : f.dirs.file(picture);
    if (picture == QLatin1String("cell.png")) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(file));
    } else if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    } else if (picture == QLatin1String("folder.bmp")) {
        QVERIFY(QDir().mkpath(file));
    }
    // Just question 1 gets the picture, so question 2 can show that the thumbnail is emptied on
    // moving.
    const QString path = f.makeBank(2, [&](QuestionSet& set, int i) {
        if (i == 1 && !file.isEmpty())
            set.setValue(QField::PicName, file);
    });
    f.open(path);
    FrmEdit* ed = f.ed();
    QCOMPARE(!ed->Image1->pixmap().isNull(), shown);
    QVERIFY(f.ui.messages().isEmpty()); // browsing is not interrupted
    if (shown) {
        // The picture keeps its proportions (3 by 2) inside the frame.
        const QSizeF thumb = ed->Image1->pixmap().deviceIndependentSize();
        QVERIFY(thumb.width() <= ed->Image1->contentsRect().width());
        QVERIFY(thumb.height() <= ed->Image1->contentsRect().height());
        // 300 by 200 gives 1.5. Whole pixels shift this a little: 100 by 67 gives about 1.493,
        // which is within the 0.02 allowed.
        QVERIFY2(qAbs(thumb.width() / thumb.height() - 1.5) < 0.02,
                 qPrintable(QStringLiteral("%1 x %2").arg(thumb.width()).arg(thumb.height())));
    }

    // Moving on empties the thumbnail.
    ed->Data1->cmdNext->click();
    QVERIFY(ed->Image1->pixmap().isNull());
}

// ---- Closing, order, print entry ----------------------------------------------------------------

void TestFrmEdit::closeAsksAndCancelKeepsFile() {
    Fixture f;
    const QString path = f.makeBank(1);
    f.open(path);
    // With Cancel the question must have no effect: the editor, the file and the mode stay as they
    // were.
    f.ui.answer(Answer::Cancel);
    f.ed()->cmdExit->click();
    QCOMPARE(f.ui.lastMessage(), text(Mditb::kClosingQuestion));
    QVERIFY(f.ed());
    QCOMPARE(f.state.currentFile, path);
    QCOMPARE(f.state.windowMode, QStringLiteral("edit"));
    // No settings file until the editor closes with a path in the list.
    QVERIFY(!QFile::exists(f.dirs.paths.settingsFile()));
}

// ---- Another station on the same file ----------------------------------------------------

void TestFrmEdit::questionDeletedElsewhereKeepsTheTypedText() {
    Fixture f;
    const QString path = f.makeBank(3, Fixture::multipleChoice);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    // The test works on the middle question, so there is one before and one after the place that
    // falls empty.
    ed->Data1->cmdNext->click();
    typeInto(ed->txtQuestion, QStringLiteral(" rewritten"));
    typeInto(ed->txtA, QStringLiteral("?"));
    // The connection lasts for this one statement and then closes, so it holds no lock when the
    // editor tries to save.
    questionbank::open(path).exec(QStringLiteral("DELETE FROM Question WHERE DBQ = 2"));
    // Emptied so that the text found later can come only from the editor.
    QGuiApplication::clipboard()->clear();

    ed->Data1->cmdNext->click();

    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY2(f.ui.lastMessage().startsWith(QStringLiteral("Question 2 no longer exists")),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(f.ui.lastMessage().contains(QStringLiteral("clipboard")));
    // Just the two boxes that were changed are saved to the clipboard, each with its name. The
    // answers B to E were not touched and are left out.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Question:\nQuestion 2 rewritten\n\nAnswer A:\nanswer 1?"));
    // The set was read again; the editor stands where the deleted question stood.
    QCOMPARE(ed->questionSet().identifiers(), (QList<qint64>{1, 3}));
    QCOMPARE(f.caption(), QStringLiteral("Rec# 2 of 2"));
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 3"));
    // The typed text belonged to question 2. If the set were still marked as changed, the next
    // move could write it into question 3.
    QVERIFY(!ed->questionSet().isDirty());

    // Moving on works at once; nothing was written anywhere.
    ed->Data1->cmdFirst->click();
    QCOMPARE(f.ui.messages().size(), 1);
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 1"));
    QCOMPARE(f.storedIds(path), (QList<qint64>{1, 3}));
    QCOMPARE(f.stored(path, 3, QField::Question).toString(), QStringLiteral("Question 3"));
}

void TestFrmEdit::changeElsewhereOffersOverwriteOrReload_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("shown");  // in txtA afterwards
    QTest::addColumn<QString>("stored"); // A in the file afterwards
    QTest::addColumn<bool>("moved");
    // Yes writes the typed text over the other station's and the move goes on. For this row the
    // expected text is that of question 2, which is shown by then.
    QTest::newRow("overwrite") << int(Answer::Yes) << "Question 2"
                               << "answer 1 mine" << true;
    // No takes the other station's text into the box and stays on the question, so it can be
    // looked at before moving.
    QTest::newRow("reload") << int(Answer::No) << "theirs"
                            << "theirs" << false;
    // Cancel changes neither side: the box keeps the typed text, the file keeps the other one.
    QTest::newRow("decide later") << int(Answer::Cancel) << "answer 1 mine"
                                  << "theirs" << false;
}

void TestFrmEdit::changeElsewhereOffersOverwriteOrReload() {
    QFETCH(int, choice);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(bool, moved);
    Fixture f;
    const QString path = f.makeBank(2, Fixture::multipleChoice);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    typeInto(ed->txtA, QStringLiteral(" mine"));
    typeInto(ed->txtB, QStringLiteral(" also mine"));
    // The other station changes A and leaves B. The editor has changed both, so there is a
    // conflict on A alone, and the message must name no more than that.
    questionbank::open(path).exec(QStringLiteral("UPDATE Question SET A = 'theirs' WHERE DBQ = 1"));

    // The table holds the answer as a plain int, so it is turned back into the enum here.
    f.ui.answer(static_cast<Answer>(choice));
    ed->Data1->cmdNext->click();

    QCOMPARE(f.ui.messages().size(), 1);
    const auto& asked = f.ui.calls.last();
    QCOMPARE(asked.buttons, UserInteraction::Buttons::YesNoCancel);
    QVERIFY2(asked.text.contains(QStringLiteral("changed it: Answer A.")), qPrintable(asked.text));
    QCOMPARE(f.caption(), moved ? QStringLiteral("Rec# 2 of 2") : QStringLiteral("Rec# 1 of 2"));
    // After a move txtA belongs to question 2, so the question text is compared instead.
    QCOMPARE(moved ? ed->txtQuestion->toPlainText() : ed->txtA->toPlainText(), shown);
    QCOMPARE(f.stored(path, 1, QField::A).toString(), stored);
    if (choice == int(Answer::Yes)) {
        // Overwriting saves the whole record: B went to the file together with A.
        QCOMPARE(f.stored(path, 1, QField::B).toString(), QStringLiteral("answer 2 also mine"));
        return;
    }
    // Nothing is saved until the next move; the other box's text is still pending.
    QCOMPARE(f.stored(path, 1, QField::B).toString(), QStringLiteral("answer 2"));
    QCOMPARE(ed->txtB->toPlainText(), QStringLiteral("answer 2 also mine"));
    QVERIFY(ed->questionSet().isDirty());
    if (choice == int(Answer::No)) {
        // The conflict was settled by taking the other text, so this move saves B without asking
        // again and leaves "theirs" in A.
        ed->Data1->cmdNext->click(); // goes through now
        QCOMPARE(f.ui.messages().size(), 1);
        QCOMPARE(f.stored(path, 1, QField::A).toString(), QStringLiteral("theirs"));
        QCOMPARE(f.stored(path, 1, QField::B).toString(), QStringLiteral("answer 2 also mine"));
    }
}

void TestFrmEdit::heldLockGivesUpAndKeepsTheEdit() {
    Fixture f;
    const QString path = f.makeBank(2);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    // The wait is cut to 300 ms so that the test does not sit through the usual limit.
    ed->questionSet().database().setLockWaitLimit(std::chrono::milliseconds(300));
    typeInto(ed->txtQuestion, QStringLiteral(" revised"));
    Database otherStation = questionbank::open(path);
    // Takes the write lock at once without changing anything. The editor can still read the bank,
    // but its save has to wait and then give up.
    otherStation.exec(QStringLiteral("BEGIN IMMEDIATE"));

    ed->Data1->cmdNext->click();

    QVERIFY2(f.ui.lastMessage().startsWith(QStringLiteral("Another user or station is writing to")),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(!QApplication::overrideCursor()); // the busy pointer is back to normal
    // The failed save stops the move and leaves the text in the box, still marked as changed, so
    // that moving again is enough to repeat it.
    QCOMPARE(f.caption(), QStringLiteral("Rec# 1 of 2"));
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 1 revised"));
    QVERIFY(ed->questionSet().isDirty());

    // Ends the transaction and releases the lock. The next click saves the same text with nothing
    // typed again.
    otherStation.exec(QStringLiteral("COMMIT"));
    ed->Data1->cmdNext->click();
    QCOMPARE(f.caption(), QStringLiteral("Rec# 2 of 2"));
    QCOMPARE(f.stored(path, 1, QField::Question).toString(), QStringLiteral("Question 1 revised"));
}

void TestFrmEdit::applyOrderTakesTestAndSort() {
    Fixture f;
    const QString path = f.makeBank(6, [](QuestionSet& set, int i) {
        if (i % 2 == 0)
            set.database().exec(
                QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, 'Even')"),
                {set.currentDbq()});
        // The codes run against the numbers: question 1 gets 'y', question 6 gets 't'. Sorted by
        // code the even questions come as 6, 4, 2, which neither the number nor the date would
        // give.
        set.setValue(QField::RefCode, QString(QChar(u'z' - i)));
    });
    f.open(path);
    FrmEdit* ed = f.ed();
    // Starts from the last record, so that "1 of 3" below shows that the new order goes back to
    // its first question.
    ed->Data1->cmdLast->click();

    // Test, query and order are put into the shared state first. applyOrder() takes them from
    // there, so they have to be complete before the call.
    f.state.baseTestName = QStringLiteral("Even");
    f.state.baseQuery = testBaseQuery();
    f.state.currentTest = QStringLiteral("Even");
    f.state.sortClause = QString::fromLatin1(kSortOptions[3].clause);
    f.state.sortDescription = QString::fromLatin1(kSortOptions[3].description);
    f.w->applyOrder();

    QCOMPARE(ed->questionSet().identifiers(), (QList<qint64>{6, 4, 2}));
    QCOMPARE(f.caption(), QStringLiteral("Rec# 1 of 3"));
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 6"));
    QCOMPARE(f.state.recordSource, testBaseQuery() + f.state.sortClause);
    QCOMPARE(f.w->lblsort->text(), QString::fromLatin1(kSortOptions[3].description));
    QCOMPARE(f.w->lblCurrentTest->text(), QStringLiteral("Even"));

    // An order not in the fixed list is refused; the set keeps what it showed.
    f.state.sortClause = QStringLiteral(" order by Question.Question; DROP TABLE QTest");
    // The clause goes into the SQL as text, so one that is not in the list must be stopped by an
    // exception before it is taken over.
    QVERIFY_THROWS_EXCEPTION(DbError, f.w->applyOrder());
    QCOMPARE(ed->questionSet().sortClause(), QString::fromLatin1(kSortOptions[3].clause));
    // Reads the set again to show that the old order still works. The query needs the QTest table,
    // so it also proves that the second statement did not run.
    ed->questionSet().refresh();
    QCOMPARE(ed->questionSet().identifiers(), (QList<qint64>{6, 4, 2}));
}

void TestFrmEdit::printEntrySavesPendingEdit() {
    Fixture f;
    const QString path = f.makeBank(2);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    // The edit is made on question 2, so going back to record 1 shows that the set was read again
    // and not just saved.
    ed->Data1->cmdNext->click();
    typeInto(ed->txtQuestion, QStringLiteral("?"));

    ed->cmdPrint->click();

    QCOMPARE(f.stored(path, 2, QField::Question).toString(), QStringLiteral("Question 2?"));
    QVERIFY(!ed->questionSet().isDirty());
    QCOMPARE(f.caption(), QStringLiteral("Rec# 1 of 2")); // the set was read again
    // The main window's own command has to report success too, this time with nothing left to
    // save.
    QVERIFY(f.w->printTest());
}

// ---- Clipboard
// ---------------------------------------------------------------------------------------

void TestFrmEdit::clipboardWithoutFileLeavesClipboard() {
    Fixture f;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("keep me"));
    f.show();
    // The toolbar's Cut, Copy and Paste.
    for (int button = 1; button <= 3; ++button) {
        // The buttons are 24 pixels apart, so the presses land at x = 10, 34 and 58, inside the
        // first, second and third button.
        const QPoint at((button - 1) * 24 + 10, 12);
        QTest::mousePress(f.w->pctEdit, Qt::LeftButton, {}, at);
        QTest::mouseRelease(f.w->pctEdit, Qt::LeftButton, {}, at);
    }
    // Each of the three presses gives the same message, and none of them touches the clipboard.
    QCOMPARE(f.ui.messages(), QStringList(3, text(Mditb::kPleaseOpenFile)));
    QCOMPARE(clipboard->text(), QStringLiteral("keep me"));
}

void TestFrmEdit::clipboardOnFocusedBox() {
    Fixture f;
    const QString path = f.makeBank(1);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The first position sets both ends of the selection, the second moves just the cursor. With
    // equal numbers nothing is selected and the cursor stands there.
    auto select = [ed](int from, int to) {
        QTextCursor c = ed->txtQuestion->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        ed->txtQuestion->setTextCursor(c);
    };
    ed->txtQuestion->setFocus();
    QTRY_VERIFY(ed->txtQuestion->hasFocus());

    // Copy: "Question" of "Question 1".
    clipboard->setText(QStringLiteral("old"));
    // "Question 1" has ten characters: 0 to 8 is the word, 8 to 10 the space and the number.
    select(0, 8);
    ed->mnuCopy->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("Question"));
    // Copy with nothing selected empties the clipboard.
    select(3, 3);
    f.w->copyCommand();
    QVERIFY(clipboard->text().isEmpty());

    // Cut " 1", then paste it at the start.
    select(8, 10);
    ed->mnuCut->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral(" 1"));
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question"));
    // An empty selection at 0 places the cursor, so the paste inserts there and replaces nothing.
    select(0, 0);
    ed->mnuPaste->trigger();
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral(" 1Question"));

    // Paste with an empty clipboard removes the selection.
    clipboard->clear();
    // Selects the " 1" that was just pasted at the start, so removing it brings back "Question".
    select(0, 2);
    f.w->pasteCommand();
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question"));

    // The single-line box works the same way.
    ed->optqtype[2]->click();
    // The question had no type, so choosing short answer asked nothing and brought up the panel
    // with this box.
    ed->txtSpaceAns->setFocus();
    QTRY_VERIFY(ed->txtSpaceAns->hasFocus());
    clipboard->setText(QStringLiteral("1.5"));
    // Choosing the type has put a 1 into the empty space, so the text is selected for the paste to
    // replace it.
    ed->txtSpaceAns->selectAll();
    f.w->pasteCommand();
    QCOMPARE(ed->txtSpaceAns->text(), QStringLiteral("1.5"));

    // The edits went into the record like typing.
    QVERIFY(ed->saveRecord());
    // Read from the file: cut and paste have to mark the record as changed, or the save would have
    // skipped them.
    QCOMPARE(f.stored(path, 1, QField::Question).toString(), QStringLiteral("Question"));
    QCOMPARE(f.stored(path, 1, QField::SpaceAns), QVariant(1.5));

    // A control without text says so and leaves the clipboard alone.
    ed->cmdInsert->setFocus();
    // The command looks at the widget with the focus, so the button must really have it before the
    // copy.
    QTRY_VERIFY(ed->cmdInsert->hasFocus());
    f.w->copyCommand();
    QCOMPARE(f.ui.lastMessage(), text(Mditb::kNoTextBox));
    QCOMPARE(clipboard->text(), QStringLiteral("1.5"));
    QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
}

// ---- Side windows, tips
// ----------------------------------------------------------------------------

void TestFrmEdit::sideWindowsCloseWithEditor() {
    Fixture f;
    const QString picture = f.dirs.file(QStringLiteral("cell.png"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // Question 2 gets a single space as its picture name. It is not empty, but it must count as no
    // picture.
    const QString path = f.makeBank(
        2, [&](QuestionSet& set, int i) { set.setValue(QField::PicName, i == 1 ? picture : " "); });
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();

    // Double-click on the thumbnail: the picture viewer, unless the name is blank.
    doubleClick(ed->Image1);
    QTRY_VERIFY(f.w->findChild<FrmViewpic*>());
    // A QPointer becomes null when its object is deleted, so the test can see a window go without
    // touching freed memory.
    QPointer<FrmViewpic> viewer = f.w->findChild<FrmViewpic*>();
    QVERIFY(viewer->isVisible() && viewer->isModal());
    QCOMPARE(viewer->picturePath(), picture);
    viewer->close();
    QTRY_VERIFY(!viewer);
    ed->Data1->cmdNext->click();
    doubleClick(ed->Image1);
    // Gives a viewer the chance to appear, so that finding none means something.
    QCoreApplication::processEvents();
    QVERIFY(!f.w->findChild<FrmViewpic*>());
    ed->Data1->cmdFirst->click();

    ed->cmdNotes->click();
    QPointer<FrmNote> notes = f.w->findChild<FrmNote*>();
    QVERIFY(notes);
    // The notes window is an inner window and not modal, so the editor can be used beside it. The
    // table and the picture window are modal.
    QVERIFY(qobject_cast<QMdiSubWindow*>(notes->parentWidget())); // inside the main window
    ed->cmdTable->click();
    QPointer<FrmGridQ> table = f.w->findChild<FrmGridQ*>();
    QVERIFY(table && table->isVisible() && table->isModal());
    table->close();
    ed->cmdPicture->click();
    QPointer<FrmPicedit> pictureWindow = f.w->findChild<FrmPicedit*>();
    // The picture window stays open on purpose. The menu entry is triggered from code, which a
    // modal window does not hold back.
    QVERIFY(pictureWindow && pictureWindow->isVisible() && pictureWindow->isModal());

    ed->mnuCloseFile->trigger();
    QTRY_VERIFY(!f.state.hasFile());
    // Closing the file has to delete the side windows too, or they would stay behind without the
    // question they belong to.
    QTRY_VERIFY(!notes && !table && !pictureWindow);
    QTRY_VERIFY(f.w->mdiArea->subWindowList().isEmpty());
}

// The notes and picture windows always belong to the question the editor
// shows: what is typed there when the editor moves is saved into the question
// it was typed for, and they go on with the question the editor moved to.
void TestFrmEdit::sideWindowsFollowTheEditor() {
    Fixture f;
    // Each question has its own notes, so a mix-up between questions shows in the text.
    const QString path = f.makeBank(3, [](QuestionSet& set, int i) {
        set.setValue(QField::Notes, QStringLiteral("notes %1").arg(i));
    });
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();

    ed->cmdNotes->click();
    QPointer<FrmNote> notes = f.w->findChild<FrmNote*>();
    QVERIFY(notes);
    QCOMPARE(notes->txtNotes->toPlainText(), QStringLiteral("notes 1"));
    // Changes the text without saving it. The move that follows has to save it, and into question
    // 1.
    notes->txtNotes->setPlainText(QStringLiteral("typed for 1"));
    ed->Data1->cmdLast->click();
    QCOMPARE(f.stored(path, 1, QField::Notes).toString(), QStringLiteral("typed for 1"));
    QCOMPARE(notes->txtNotes->toPlainText(), QStringLiteral("notes 3"));

    // "&2 Notes" again brings back the same window, on question 3.
    ed->cmdNotes->click();
    // The button must not make a second window: two of them could hold different texts for the
    // same question.
    QCOMPARE(f.w->findChildren<FrmNote*>().size(), 1);
    QCOMPARE(notes->txtNotes->toPlainText(), QStringLiteral("notes 3"));
    notes->txtNotes->setPlainText(QStringLiteral("typed for 3"));
    // The window's own button saves into question 3 and closes it. The notes stored for question 1
    // before must stay as they were.
    notes->cmdSave->click();
    QCOMPARE(f.stored(path, 3, QField::Notes).toString(), QStringLiteral("typed for 3"));
    QCOMPARE(f.stored(path, 1, QField::Notes).toString(), QStringLiteral("typed for 1"));
    QTRY_VERIFY(!notes);

    // The picture window is modal; another window (search, say) moves the
    // editor's set and has the editor show it.
    ed->cmdPicture->click();
    QPointer<FrmPicedit> picture = f.w->findChild<FrmPicedit*>();
    QVERIFY(picture);
    picture->txtPicName->setText(QStringLiteral("/pictures/three.bmp"));
    // Moving the set directly tells the editor nothing; that takes the showRecord() call. By then
    // question 1 is current, yet the pending name still has to be saved into question 3.
    ed->questionSet().moveFirst();
    ed->showRecord();
    QCOMPARE(f.stored(path, 3, QField::PicName).toString(), QStringLiteral("/pictures/three.bmp"));
    QVERIFY(picture->txtPicName->text().isEmpty());
    picture->txtpicheight->setText(QStringLiteral("2"));
    picture->cmdSave->click();
    // The height typed after the move goes to question 1 alone, so question 3 has the picture name
    // but no height.
    QCOMPARE(f.stored(path, 1, QField::picheight), QVariant(2.0));
    QVERIFY(f.stored(path, 3, QField::picheight).isNull());
    QVERIFY2(f.ui.messages().isEmpty(), qPrintable(f.ui.lastMessage()));
}

void TestFrmEdit::tipsFollowPointer() {
    Fixture f;
    f.open(f.makeBank(1));
    f.show();
    FrmEdit* ed = f.ed();
    QCOMPARE(ed->lblBut->text(), QStringLiteral("Tips"));

    // The tip changes when the pointer event arrives, so the comparison waits for it.
    QTest::mouseMove(ed->cmdNotes);
    QTRY_COMPARE(ed->lblBut->text(), QStringLiteral("Add References and Notes"));
    QTest::mouseMove(ed->cmdManTest);
    QTRY_COMPARE(ed->lblBut->text(), QStringLiteral("Add/Del, Select tests, add question to test"));

    // A tip is left in the main window, so that moving to a place without a tip can be seen to
    // clear both labels.
    f.w->lblTip->setText(QStringLiteral("Open"));
    QTest::mouseMove(ed, ed->lblOptions->geometry().center());
    QTRY_VERIFY(ed->lblBut->text().isEmpty());
    QVERIFY(f.w->lblTip->text().isEmpty());
}

// ---- Keyboard and layout ---------------------------------------------------------------------

namespace {

// Four multiple-choice questions; the second is a true/false question and the
// third a short answer, so that every answer panel is met.
QString mixedBank(const Fixture& f) {
    return f.makeBank(4, [](QuestionSet& set, int i) {
        // Starts as multiple choice with "C" correct, and the lines below change what differs.
        // Questions 2 and 3 therefore still hold the five answer texts; question 2 has "B" as the
        // correct one.
        Fixture::multipleChoice(set, i);
        if (i == 2) {
            set.setValue(QField::QType, QStringLiteral("tf"));
            set.setValue(QField::Correct, QStringLiteral("B"));
        } else if (i == 3) {
            set.setValue(QField::QType, QStringLiteral("sa"));
        }
    });
}

} // namespace

void TestFrmEdit::keysMoveBetweenQuestions_data() {
    QTest::addColumn<int>("from");    // record shown first, counted from 1
    QTest::addColumn<QString>("box"); // the box that has the focus
    QTest::addColumn<int>("key");     // with `modifiers`
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("caption");
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("Ctrl+PgDown: next")
        << 2 << "txtQuestion" << int(Qt::Key_PageDown) << ctrl << "Rec# 3 of 4";
    QTest::newRow("Ctrl+PgUp: previous")
        << 2 << "txtQuestion" << int(Qt::Key_PageUp) << ctrl << "Rec# 1 of 4";
    QTest::newRow("Alt+Home: first")
        << 3 << "txtReqPts" << int(Qt::Key_Home) << alt << "Rec# 1 of 4";
    QTest::newRow("Alt+End: last, from an answer box")
        << 1 << "txtA" << int(Qt::Key_End) << alt << "Rec# 4 of 4";
    // With the same record number before and after, this row and the next expect no move and no
    // wrapping round to the other end.
    QTest::newRow("Ctrl+PgDown on the last")
        << 4 << "txtB" << int(Qt::Key_PageDown) << ctrl << "Rec# 4 of 4";
    QTest::newRow("Ctrl+PgUp on the first")
        << 1 << "txtQuestion" << int(Qt::Key_PageUp) << ctrl << "Rec# 1 of 4";
    // Ctrl+End stays the box's own key: to the end of its text.
    QTest::newRow("Ctrl+End is the box's")
        << 1 << "txtQuestion" << int(Qt::Key_End) << ctrl << "Rec# 1 of 4";
}

void TestFrmEdit::keysMoveBetweenQuestions() {
    QFETCH(int, from);
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, caption);
    Fixture f;
    const QString path = mixedBank(f);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    // Clicks one time less than the record number, since opening already shows record 1.
    for (int i = 1; i < from; ++i)
        ed->Data1->cmdNext->click();
    // Kept from before the key press, because the current question is another one after the move.
    const qint64 shown = ed->questionSet().currentDbq();
    QCOMPARE(shown, qint64(from));

    // An edit typed just before the key travels with the move.
    auto* focus = ed->findChild<QPlainTextEdit*>(box);
    QVERIFY(focus && focus->isVisible());
    typeInto(focus, QStringLiteral(" typed"));
    const QString typed = focus->toPlainText();
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(f.caption(), caption);
    // The field that belongs to the box. The table names four boxes, so what is left at the end is
    // txtB.
    const QField field = box == QLatin1String("txtQuestion") ? QField::Question
                         : box == QLatin1String("txtReqPts") ? QField::ReqComp
                         : box == QLatin1String("txtA")      ? QField::A
                                                             : QField::B;
    // Compares the expected position with the starting one: from 2 to "Rec# 3 of 4" is a move, and
    // the text must be in the file. From 4 to "Rec# 4 of 4" is none.
    if (caption != QStringLiteral("Rec# %1 of 4").arg(from)) {
        QCOMPARE(f.stored(path, shown, field).toString(), typed);
    } else {
        // No move: the box kept its text and its focus.
        QCOMPARE(focus->toPlainText(), typed);
        QVERIFY(focus->hasFocus());
    }
    QVERIFY2(f.ui.messages().isEmpty(), qPrintable(f.ui.lastMessage()));
}

void TestFrmEdit::tabReachesTheNavigationButtons_data() {
    QTest::addColumn<int>("record"); // counted from 1
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("stops");
    // A button that leads nowhere is disabled and takes no stop.
    QTest::newRow("first question") << 1 << "txtE" << QStringList{"cmdNext", "cmdLast", "cmdExit"};
    QTest::newRow("true/false question")
        << 2 << "optTF(1)"
        << QStringList{"cmdFirst", "cmdPrevious", "cmdNext", "cmdLast", "cmdExit"};
    QTest::newRow("short answer, last box")
        << 3 << "txtReqPts"
        << QStringList{"cmdFirst", "cmdPrevious", "cmdNext", "cmdLast", "cmdExit"};
    QTest::newRow("last question")
        << 4 << "txtE" << QStringList{"cmdFirst", "cmdPrevious", "cmdExit"};
}

void TestFrmEdit::tabReachesTheNavigationButtons() {
    QFETCH(int, record);
    QFETCH(QString, from);
    QFETCH(QStringList, stops);
    Fixture f;
    f.open(mixedBank(f));
    f.show();
    FrmEdit* ed = f.ed();
    for (int i = 1; i < record; ++i)
        ed->Data1->cmdNext->click();
    auto* start = ed->findChild<QWidget*>(from);
    QVERIFY(start && start->isVisible());
    // Starts from the last stop before the navigation buttons, so that each Tab that follows
    // should reach the next name in the list.
    start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(start->hasFocus());
    QStringList reached;
    for (int i = 0; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Takes the name after each Tab. If no widget has the focus an empty name is noted, and
        // the comparison shows where the order broke.
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                : QString());
    }
    QCOMPARE(reached, stops);

    // Space on a focused navigation button moves, as a click does.
    const QString expected = QStringLiteral("Rec# %1 of 4").arg(record == 4 ? 1 : 4);
    // The button has to be one that is enabled: on record 4 that is the first-record button, which
    // leads to 1, on the others the last-record button, which leads to 4.
    QToolButton* button = record == 4 ? ed->Data1->cmdFirst : ed->Data1->cmdLast;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(f.caption(), expected);
}

void TestFrmEdit::keysMarkTheCorrectAnswer_data() {
    QTest::addColumn<int>("record"); // 1 multiple choice (C correct), 2 true/false (B correct)
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("correct");
    QTest::newRow("Ctrl+Shift+A") << 1 << int(Qt::Key_A) << "A";
    QTest::newRow("Ctrl+Shift+E") << 1 << int(Qt::Key_E) << "E";
    QTest::newRow("Ctrl+Shift+C, already correct") << 1 << int(Qt::Key_C) << "C";
    // The letter buttons are not shown for a true/false question: nothing changes.
    QTest::newRow("true/false question") << 2 << int(Qt::Key_A) << "B";
}

void TestFrmEdit::keysMarkTheCorrectAnswer() {
    QFETCH(int, record);
    QFETCH(int, key);
    QFETCH(QString, correct);
    Fixture f;
    const QString path = mixedBank(f);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    if (record == 2)
        ed->Data1->cmdNext->click();
    // Pressed while typing the question: the text takes nothing from the key.
    typeInto(ed->txtQuestion, QStringLiteral("!"));
    // The "!" is part of the remembered text, so a letter added by the key combination would show
    // as a difference.
    const QString typed = ed->txtQuestion->toPlainText();
    QTest::keyClick(ed->txtQuestion, Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);

    // The letter is read from the file right after the key press: the key saves at once, as the
    // button does.
    QCOMPARE(f.stored(path, record, QField::Correct).toString(), correct);
    QCOMPARE(ed->txtQuestion->toPlainText(), typed);
    QVERIFY(ed->txtQuestion->hasFocus());
    // The letter gives the button: 'C' - 'A' is 2. For the true/false question the B button stays
    // marked, and the hidden A button must not have taken the key.
    if (record == 1)
        QVERIFY(ed->optCorr[correct.at(0).unicode() - 'A']->isChecked());
    else
        QVERIFY(ed->optTF[1]->isChecked() && !ed->optCorr[0]->isChecked());
    QVERIFY2(f.ui.messages().isEmpty(), qPrintable(f.ui.lastMessage()));
}

void TestFrmEdit::questionBoxStaysWhereItIsForEveryType() {
    Fixture f;
    const QString path = mixedBank(f);
    // A fifth question without a type shows no panel at all.
    {
        // The block closes this set before the editor opens the bank. The new question is dated a
        // day later than the others, so it comes last in the order by date added.
        QuestionSet set(path);
        set.refresh();
        set.insertQuestion(QString(), QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
        set.save();
    }
    // A fixed size is set before the window is shown, so the places compared below do not change
    // for another reason.
    f.w->resize(1000, 720);
    f.open(path);
    f.show();
    FrmEdit* ed = f.ed();
    QWidget* typeBox = ed->optqtype[0]->parentWidget();
    // Lets pending layout work finish before it measures. The type box may lie deeper in the
    // window, so its corner is converted to the editor's coordinates.
    auto place = [&] {
        QCoreApplication::processEvents();
        return QList<QRect>{ed->txtQuestion->geometry(),
                            QRect(typeBox->mapTo(ed, QPoint(0, 0)), typeBox->size())};
    };
    const QList<QRect> first = place(); // multiple choice
    QStringList shownPanels;
    // The records after the first are true/false, short answer, multiple choice and no type. The
    // question box and the type buttons must not move by a pixel, whichever panel comes or goes.
    for (int i = 2; i <= 5; ++i) {
        ed->Data1->cmdNext->click();
        QCOMPARE(place(), first);
        for (QWidget* p : {ed->pMulti, ed->pTF, ed->pEssay})
            if (p->isVisible())
                shownPanels << p->objectName();
    }
    // Every panel was met on the way (the last question shows none).
    QCOMPARE(shownPanels, (QStringList{"pTF", "pEssay", "pMulti"}));
}

// The class is declared in this source file, so the generated code for its slots has to be
// included below.
QTEST_MAIN(TestFrmEdit)
#include "tst_frmedit.moc"
