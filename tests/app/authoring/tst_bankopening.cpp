// The editor on question banks it cannot write, or whose columns come in
// another order.
#include "authoring/FrmEdit.h"
#include "authoring/Mditb.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/BankFiles.h"
#include "support/Unwritable.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;
namespace bank = tobrin::test::bankfiles;

namespace {

// The window is built after the state and the scripted dialogs it is given, and as the derived
// struct's member it is destroyed before them.
struct Fixture : test::AppFixture {
    std::unique_ptr<Mditb> w;

    Fixture() { w = std::make_unique<Mditb>(state, ui); }

    // A bank of `n` multiple-choice questions: "Question i", answers "i A" to "i E".
    QString makeBank(int n) const {
        const QString path = newBank();
        QuestionSet set(path);
        set.refresh();
        // The number goes in as the minute, so `n` has to stay below 60 for the times to be valid.
        for (int i = 1; i <= n; ++i) {
            set.insertQuestion(QString(), QDateTime(QDate(2026, 1, 1), QTime(8, i)));
            set.setValue(QField::Question, QStringLiteral("Question %1").arg(i));
            set.setValue(QField::QType, QStringLiteral("mc"));
            // The letter is the distance from field A: for C that is 2, and 'A' + 2 gives 'C', so
            // question 1 holds "1 C". This needs the five answer fields to be numbered in a row.
            for (QField a : {QField::A, QField::B, QField::C, QField::D, QField::E})
                set.setValue(a, QStringLiteral("%1 %2").arg(i).arg(
                                    QChar(u'A' + index(a) - index(QField::A))));
            set.setValue(QField::Correct, QStringLiteral("B"));
            set.save();
        }
        return path;
    }

    // Opens the file in the editor as File, Open does.
    FrmEdit* edit(const QString& path) {
        // The choice is set beforehand because openCommand() asks for the file while it runs. The
        // result is null when no editor came up.
        ui.chooseOpen(path);
        w->openCommand();
        return w->editor();
    }
};

void typeInto(QWidget* box, const QString& typed) {
    // The keys go in at the present cursor position, so a caller that wants to append moves the
    // cursor first.
    box->setFocus();
    QTest::keyClicks(box, typed);
}

} // namespace

class TestBankOpening : public QObject {
    Q_OBJECT

private slots:
    void readOnlyBankOpensForViewingOnly_data() {
        QTest::addColumn<int>("questions");
        QTest::newRow("three questions") << 3;
        QTest::newRow("no questions") << 0;
    }
    void readOnlyBankOpensForViewingOnly() {
        QFETCH(int, questions);
        Fixture f;
        const QString path = f.makeBank(questions);
        // Taken before the editor opens the file, to be compared with the file after the editor
        // has closed.
        const QByteArray before = bank::bytesOf(path);
        const QString name = QFileInfo(path).fileName();
        FrmEdit* ed = nullptr;
        {
            // The guard covers the opening alone. The checks after the block run without it, so
            // the editor has to have settled on read-only when it opened.
            test::Unwritable guard(path);
            QVERIFY(guard.holds());
            ed = f.edit(path);
        }
        QVERIFY(ed);
        QVERIFY(ed->isReadOnly());

        // Said once, when the file opens.
        QString expected = text(FrmEdit::kReadOnlyFile).arg(name);
        // An empty bank adds its own paragraph to the same message; it does not bring up a second
        // one.
        if (questions == 0)
            expected += QStringLiteral("\n\n") + text(FrmEdit::kNoQuestions).arg(name);
        QCOMPARE(f.ui.messages(), QStringList{expected});
        QVERIFY(expected.contains(QStringLiteral("read-only")) &&
                expected.contains(QStringLiteral("cannot be saved")));

        for (QPushButton* b : {ed->cmdInsert, ed->cmdNotes, ed->cmdPicture, ed->cmdDelete,
                               ed->cmdManTest, ed->cmdSpell})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QAction* a : {ed->mnuCut, ed->mnuPaste, ed->mnuPopInsert, ed->mnuPopDelete})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(ed->cmdPrint->isEnabled() && ed->cmdTable->isEnabled());
        // The casts give the braced list a single element type, which the loop needs to deduce its
        // range.
        for (QPlainTextEdit* box :
             {static_cast<QPlainTextEdit*>(ed->txtQuestion), static_cast<QPlainTextEdit*>(ed->txtA),
              static_cast<QPlainTextEdit*>(ed->txtE), static_cast<QPlainTextEdit*>(ed->txtReqPts)})
            QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
        QVERIFY(ed->txtSpaceAns->isReadOnly());
        for (QRadioButton* b : {ed->optqtype[0], ed->optqtype[2], ed->optCorr[0], ed->optTF[0]})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

        if (questions > 0) {
            // Viewing works; typing and clicking change nothing.
            QCOMPARE(ed->txtA->toPlainText(), QStringLiteral("1 A"));
            QVERIFY(ed->optCorr[1]->isChecked());
            typeInto(ed->txtQuestion, QStringLiteral("typed"));
            typeInto(ed->txtB, QStringLiteral("typed"));
            // A disabled button ignores click(), so B stays the marked answer.
            ed->optCorr[3]->click();
            QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 1"));
            QVERIFY(ed->optCorr[1]->isChecked());
            ed->Data1->cmdNext->click();
            QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 2"));
            QCOMPARE(ed->txtE->toPlainText(), QStringLiteral("2 E"));
        } else {
            // A writable empty bank gets a first question on opening; here the set has to stay at
            // none.
            QCOMPARE(ed->questionSet().count(), 0);
            QVERIFY(ed->txtQuestion->toPlainText().isEmpty());
        }
        // Called directly, since the disabled buttons would not get this far. Both must return
        // without a message, which the count of two below also proves.
        ed->insertCommand();
        ed->deleteCommand();

        f.ui.answer(Answer::Ok);
        ed->cmdExit->click();
        // The editor is gone from here on, so `ed` must not be used again.
        QVERIFY(!f.w->editor());
        QCOMPARE(f.ui.messages().size(), 2); // the read-only notice and the closing question
        QCOMPARE(bank::bytesOf(path), before);
        QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
    }

    void columnsInAnotherOrderShowAndSaveInTheirOwnBoxes() {
        Fixture f;
        const QString path = f.makeBank(2);
        QStringList columns = bank::schemaColumns();
        // With the columns reversed, code that went by position would put values into the wrong
        // boxes.
        std::reverse(columns.begin(), columns.end());
        bank::rebuildQuestionTable(path, columns);

        FrmEdit* ed = f.edit(path);
        QVERIFY(ed);
        QVERIFY(!ed->isReadOnly());
        QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 1"));
        const QList<EditorTextBox*> answers = {ed->txtA, ed->txtB, ed->txtC, ed->txtD, ed->txtE};
        for (int i = 0; i < answers.size(); ++i)
            QCOMPARE(answers.at(i)->toPlainText(), QStringLiteral("1 %1").arg(QChar(u'A' + i)));
        QVERIFY(ed->optqtype[0]->isChecked());
        QVERIFY(ed->optCorr[1]->isChecked());

        ed->txtB->moveCursor(QTextCursor::End);
        typeInto(ed->txtB, QStringLiteral(" revised"));
        // Leaving the record is what saves the typed text.
        ed->Data1->cmdNext->click();
        QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Question 2"));

        Database db = questionbank::open(path);
        // A column name cannot be bound as a parameter, so it is put into the SQL text; the calls
        // below pass fixed names.
        auto stored = [&](const char* column) {
            return db
                .scalar(QStringLiteral("SELECT %1 FROM Question WHERE DBQ = 1")
                            .arg(QLatin1String(column)))
                .toString();
        };
        QCOMPARE(stored("B"), QStringLiteral("1 B revised"));
        // The neighbours are read as well: a save by position would have changed one of them
        // instead of B.
        QCOMPARE(stored("Question"), QStringLiteral("Question 1"));
        QCOMPARE(stored("A"), QStringLiteral("1 A"));
        QCOMPARE(stored("Correct"), QStringLiteral("B"));
        QVERIFY2(f.ui.unscripted.isEmpty(), qPrintable(f.ui.unscripted.join('\n')));
    }
};

QTEST_MAIN(TestBankOpening)
#include "tst_bankopening.moc"
