/*
 * Checks a window that edits the notes and reference of the question a shared QuestionSet stands
 * on. The tests type into the boxes, then click Save or Cancel, or move the set and call
 * showRecord(), and compare the boxes, the set's state and the row as stored. Where a save meets a
 * database error, or a question deleted or changed elsewhere, they pin down what becomes of the
 * typed text and whether the window stays open.
 */
#include "authoring/FrmNote.h"
#include "authoring/QuestionSet.h"
#include "data/AppPaths.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {

// Shown as "03/14/2026 09:05 p", which differs from the stored form, so a save that wrote the
// display text back would be noticed in DateUpd.
const QDateTime kAdded(QDate(2026, 3, 14), QTime(21, 5));

// A file with two questions: 1 has notes and no reference, 2 has both.
struct Fixture : test::AppFixture {
    std::unique_ptr<QuestionSet> set;
    QString file;

    Fixture() {
        file = dirs.file(QStringLiteral("bank.tbd"));
        questionbank::createFromShell(dirs.paths.templateShell(), file);
        set = std::make_unique<QuestionSet>(file);
        set->insertQuestion(QString(), kAdded);
        set->saveFields(1, {{QField::Question, QStringLiteral("First")},
                            {QField::Notes, QStringLiteral("old notes")}});
        set->insertQuestion(QString(), kAdded.addDays(1));
        set->saveFields(2, {{QField::Notes, QStringLiteral("notes 2")},
                            {QField::RefCode, QStringLiteral("ref 2")}});
        set->refresh(); // on question 1
    }

    // Notes, RefCode, DateUpd and Question of a question, as stored.
    QVariantList row(qint64 dbq) {
        // Reads the table directly instead of the set's current record, so a test sees what really
        // reached the database, also for a question the set isn't on.
        QSqlQuery q = set->database().exec(
            QStringLiteral("SELECT Notes, RefCode, DateUpd, Question FROM Question WHERE DBQ = ?"),
            {dbq});
        if (!q.next())
            return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3)};
    }
};

} // namespace

class TestFrmNote : public QObject {
    Q_OBJECT
private slots:
    void showsTheFieldsAndSavesOnlyNotesAndReference();
    void cancelSavesNothing();
    void followsTheSetAndSavesPendingNotesIntoTheirQuestion();
    void failureSavesNothingAndStaysOpen();
    void deletedQuestionKeepsTheTypedNotes();
    void changeElsewhereIsShownBeforeSaving();
    void overlongTextIsCutBackWithAMessage();
    void livesInTheMdiAreaWithoutCloseBox();
};

// Question 1 starts with notes and a null reference, and the test swaps that round: notes emptied,
// reference filled. Both rows are read beforehand to show that the date, the question text and the
// other question stay as they were.
void TestFrmNote::showsTheFieldsAndSavesOnlyNotesAndReference() {
    Fixture f;
    const QVariantList before1 = f.row(1);
    const QVariantList before2 = f.row(2);
    FrmNote note(*f.set, f.ui);
    note.show();
    QCOMPARE(note.windowTitle(), QStringLiteral("Notes & References"));
    QCOMPARE(note.txtNotes->toPlainText(), QStringLiteral("old notes"));
    QCOMPARE(note.txtRef->toPlainText(), QString());
    QCOMPARE(note.txtDateupd->text(), QStringLiteral("03/14/2026 09:05 p"));
    QVERIFY(note.txtDateupd->isReadOnly());

    QSignalSpy saved(&note, &FrmNote::recordChanged);
    note.txtNotes->clear();
    note.txtRef->setPlainText(QStringLiteral("Campbell, ch. 4"));
    QTest::mouseClick(note.cmdSave, Qt::LeftButton);

    QCOMPARE(saved.count(), 1);
    QVERIFY(!note.isVisible());
    QVERIFY(f.ui.messages().isEmpty());
    const QVariantList after = f.row(1);
    QVERIFY(after.at(0).isNull()); // an emptied box is stored as null
    QCOMPARE(after.at(1).toString(), QStringLiteral("Campbell, ch. 4"));
    QCOMPARE(after.at(2), before1.at(2)); // the stored date, not its display text
    QCOMPARE(after.at(3), before1.at(3));
    QCOMPARE(f.row(2), before2);
    // No refresh comes between the save and this check, so the set's own record has to be kept in
    // step with the table.
    QCOMPARE(f.set->text(QField::RefCode), QStringLiteral("Campbell, ch. 4"));
}

// A set that isn't dirty after Cancel holds no typed text waiting to be written; moveNext then
// checks that leaving the question leaves the row alone.
void TestFrmNote::cancelSavesNothing() {
    Fixture f;
    const QVariantList before = f.row(1);
    FrmNote note(*f.set, f.ui);
    note.show();
    QSignalSpy saved(&note, &FrmNote::recordChanged);
    note.txtNotes->setPlainText(QStringLiteral("changed"));
    note.txtRef->setPlainText(QStringLiteral("changed"));
    QTest::mouseClick(note.cmdCancel, Qt::LeftButton);
    QVERIFY(!note.isVisible());
    QCOMPARE(saved.count(), 0);
    // Not even when the editor moves on later.
    QVERIFY(!f.set->isDirty());
    f.set->moveNext();
    QCOMPARE(f.row(1), before);
}

// The editor moves while the window is open (the editor calls showRecord()
// after every move): what was typed lands in the question it was typed for,
// and the window goes on with the question the editor moved to.
void TestFrmNote::followsTheSetAndSavesPendingNotesIntoTheirQuestion() {
    Fixture f;
    FrmNote note(*f.set, f.ui);
    note.show();
    note.txtNotes->setPlainText(QStringLiteral("for question 1"));
    f.set->moveNext();
    // The set already stands on question 2 here, so the window has to know which question its text
    // belongs to; writing to the current one would put it in question 2.
    note.showRecord();

    QCOMPARE(f.row(1).at(0).toString(), QStringLiteral("for question 1"));
    QCOMPARE(note.txtNotes->toPlainText(), QStringLiteral("notes 2"));
    QCOMPARE(note.txtRef->toPlainText(), QStringLiteral("ref 2"));
    QCOMPARE(note.txtDateupd->text(), QStringLiteral("03/15/2026 09:05 p"));

    note.txtRef->setPlainText(QStringLiteral("for question 2"));
    QTest::mouseClick(note.cmdSave, Qt::LeftButton);
    QCOMPARE(f.row(2).at(1).toString(), QStringLiteral("for question 2"));
    QCOMPARE(f.row(2).at(0).toString(), QStringLiteral("notes 2"));
    QCOMPARE(f.row(1).at(0).toString(), QStringLiteral("for question 1"));
    QVERIFY(f.row(1).at(1).isNull());
    QVERIFY(f.ui.messages().isEmpty());

    // Past the last question there is nothing to write into.
    FrmNote none(*f.set, f.ui);
    f.set->moveNext();
    none.showRecord();
    QVERIFY(none.txtNotes->toPlainText().isEmpty());
    QVERIFY(!none.txtNotes->isEnabled() && !none.cmdSave->isEnabled());
}

void TestFrmNote::failureSavesNothingAndStaysOpen() {
    Fixture f;
    // The trigger makes an UPDATE of Question fail with a known text, which must turn up in the
    // message. Reading still works, so row() can compare the stored values.
    f.set->database().exec(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON Question BEGIN "
                                          "SELECT RAISE(ABORT, 'question is locked'); END"));
    const QVariantList before = f.row(1);
    FrmNote note(*f.set, f.ui);
    note.show();
    QSignalSpy saved(&note, &FrmNote::recordChanged);
    note.txtNotes->setPlainText(QStringLiteral("new notes"));
    note.txtRef->setPlainText(QStringLiteral("new ref"));
    QTest::mouseClick(note.cmdSave, Qt::LeftButton);

    QVERIFY2(f.ui.lastMessage().contains(QStringLiteral("question is locked")),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(note.isVisible());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(f.row(1), before);
    QCOMPARE(note.txtNotes->toPlainText(), QStringLiteral("new notes")); // nothing typed is lost
    // Unlike after Cancel, the edit stays pending in the set.
    QVERIFY(f.set->isDirty());
}

// Deleted elsewhere: what was typed goes to the clipboard, and the window goes
// on with the question that took its place.
void TestFrmNote::deletedQuestionKeepsTheTypedNotes() {
    Fixture f;
    FrmNote note(*f.set, f.ui);
    note.show();
    QSignalSpy changed(&note, &FrmNote::recordChanged);
    note.txtNotes->setPlainText(QStringLiteral("typed notes"));
    // The file is opened separately here, so the set still stands on question 1 when Save is
    // clicked and the deletion only comes to light then.
    questionbank::open(f.file).exec(QStringLiteral("DELETE FROM Question WHERE DBQ = 1"));

    QTest::mouseClick(note.cmdSave, Qt::LeftButton);

    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY2(f.ui.lastMessage().startsWith(QStringLiteral("Question 1 no longer exists")),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(f.ui.lastMessage().endsWith(text(saving::kGoneCopied)));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed notes"));
    QVERIFY(note.isVisible());
    QCOMPARE(f.set->currentDbq(), qint64(2));
    QCOMPARE(note.txtNotes->toPlainText(), QStringLiteral("notes 2"));
    QVERIFY(changed.count() >= 1);
}

void TestFrmNote::changeElsewhereIsShownBeforeSaving() {
    Fixture f;
    FrmNote note(*f.set, f.ui);
    note.show();
    QSignalSpy saved(&note, &FrmNote::recordChanged);
    // The change comes after the window has loaded question 1, so the "old notes" it loaded no
    // longer match the stored "their notes". The reference wasn't touched elsewhere, which is why
    // the message names Notes alone and "my ref" stays in its box.
    questionbank::open(f.file).exec(
        QStringLiteral("UPDATE Question SET Notes = 'their notes' WHERE DBQ = 1"));
    note.txtNotes->setPlainText(QStringLiteral("my notes"));
    note.txtRef->setPlainText(QStringLiteral("my ref"));

    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    f.ui.answer(UserInteraction::Answer::No); // show theirs
    QTest::mouseClick(note.cmdSave, Qt::LeftButton);
    QVERIFY2(f.ui.lastMessage().contains(QStringLiteral("changed it: Notes.")),
             qPrintable(f.ui.lastMessage()));
    QVERIFY(note.isVisible());
    QCOMPARE(note.txtNotes->toPlainText(), QStringLiteral("their notes"));
    QCOMPARE(note.txtRef->toPlainText(), QStringLiteral("my ref"));
    QVERIFY(f.row(1).at(1).isNull()); // nothing saved yet
    saved.clear();

    QTest::mouseClick(note.cmdSave, Qt::LeftButton); // saved over what was shown
    // The message count staying at 1 proves that the second save doesn't ask again.
    QCOMPARE(f.ui.messages().size(), 1);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!note.isVisible());
    QCOMPARE(f.row(1).at(0).toString(), QStringLiteral("their notes"));
    QCOMPARE(f.row(1).at(1).toString(), QStringLiteral("my ref"));
}

void TestFrmNote::overlongTextIsCutBackWithAMessage() {
    Fixture f;
    FrmNote note(*f.set, f.ui);
    note.show();
    const QString full(questionbank::kQuestionTextMax, QLatin1Char('a'));
    note.txtRef->setPlainText(full);
    QVERIFY(f.ui.messages().isEmpty());

    QTextCursor c = note.txtRef->textCursor();
    c.setPosition(10);
    note.txtRef->setTextCursor(c);
    // Three characters at position 10 bring the text to 3 over the limit. Getting back nothing but
    // a's shows that the inserted characters are removed; cutting the tail instead would leave
    // "xyz" in the text.
    note.txtRef->insertPlainText(QStringLiteral("xyz"));
    QCOMPARE(note.txtRef->toPlainText(), full);
    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY(f.ui.lastMessage().contains(QStringLiteral("31000")));

    QTest::mouseClick(note.cmdSave, Qt::LeftButton);
    QCOMPARE(f.row(1).at(1).toString(), full);
}

void TestFrmNote::livesInTheMdiAreaWithoutCloseBox() {
    Fixture f;
    // Declared after f so that it is destroyed first, together with the note window added to it,
    // while the set still exists.
    QMdiArea area;
    area.resize(900, 700);
    auto* note = new FrmNote(*f.set, f.ui);
    QMdiSubWindow* sub = area.addSubWindow(note);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(sub->isVisible());
    const QPoint middle = area.viewport()->rect().center();
    // Placement may only settle once events are processed, so the check is repeated until it holds
    // or times out. A distance of 2 allows one pixel of rounding in each direction.
    QTRY_VERIFY((sub->geometry().center() - middle).manhattanLength() <= 2);

    // QPointer turns null when the subwindow is deleted, so the check below holds whether closing
    // deletes it or only hides it.
    QPointer<QMdiSubWindow> guard(sub);
    QTest::mouseClick(note->cmdCancel, Qt::LeftButton);
    QTRY_VERIFY(!guard || !guard->isVisible());
}

QTEST_MAIN(TestFrmNote)
#include "tst_frmnote.moc"
