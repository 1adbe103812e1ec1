// Exporting the open bank's questions from the main window: the command's
// place and state, the export window's choices and the file it writes.
#include "authoring/FrmEdit.h"
#include "authoring/Mditb.h"
#include "authoring/QuestionSet.h"
#include "exams/TestCatalogue.h"
#include "fileutil/FrmExport.h"
#include "fileutil/InterchangeReport.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;
using interchange::Format;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. A missing export
// therefore fails in the checks for text that must be in it, not in those for text that must be
// absent.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window is built with the base's state and ui. Members are destroyed before their base, so
// the window is gone before the objects it was given.
struct Fixture : test::AppFixture {
    std::unique_ptr<Mditb> w;
    QString bank;

    // A bank of three questions: "Which planet is red?" (multiple choice) and
    // "Water boils at 100 C." (true/false) in test "Unit 1", and "Name a noble
    // gas." (short answer) in no test.
    Fixture() {
        bank = newBank();
        {
            // The set has a block of its own, so that it is destroyed before the main window is
            // built. The tests then open the bank through the window's own command.
            QuestionSet set(bank);
            set.refresh();
            // Inserts one record, fills it field by field and saves it. The answers go into the
            // fields from A on: Venus, Mars, Jupiter fill A, B and C, so the correct letter "B"
            // means Mars. There are five fields, so a sixth answer would index past the array.
            auto add = [&](const QString& question, const QString& type, const QString& correct,
                           const QStringList& answers, const QString& reqComp) {
                set.insertQuestion(QString(), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
                set.setValue(QField::Question, question);
                set.setValue(QField::QType, type);
                set.setValue(QField::Correct, correct);
                const QField fields[] = {QField::A, QField::B, QField::C, QField::D, QField::E};
                for (int i = 0; i < answers.size(); ++i)
                    set.setValue(fields[i], answers[i]);
                // Just the short answer question has this value. It passes no answers, so its loop
                // above does nothing.
                if (!reqComp.isEmpty())
                    set.setValue(QField::ReqComp, reqComp);
                set.save();
            };
            add(QStringLiteral("Which planet is red?"), QStringLiteral("mc"), QStringLiteral("B"),
                {QStringLiteral("Venus"), QStringLiteral("Mars"), QStringLiteral("Jupiter")}, {});
            add(QStringLiteral("Water boils at 100 C."), QStringLiteral("tf"), QStringLiteral("A"),
                {QStringLiteral("True"), QStringLiteral("False")}, {});
            add(QStringLiteral("Name a noble gas."), QStringLiteral("sa"), QStringLiteral("s"), {},
                QStringLiteral("[neon][argon]"));
            // The test is added before questions are assigned to it. The numbers 1 and 2 rest on
            // the order of the add() calls above. The third question stays out of the test, so
            // that exporting "Unit 1" gives two questions and the whole file three.
            exams::addTest(set.database(), QStringLiteral("Unit 1"));
            exams::assign(set.database(), 1, QStringLiteral("Unit 1"));
            exams::assign(set.database(), 2, QStringLiteral("Unit 1"));
        }
        w = std::make_unique<Mditb>(state, ui);
    }

    FrmEdit* open() {
        // The file to open is queued first, because the command asks for it while it runs.
        ui.chooseOpen(bank);
        w->openCommand();
        return w->editor();
    }

    // The export window, opened from the menu.
    FrmExport* exportWindow() {
        // Triggering a disabled action does nothing, and the action is disabled until a bank is
        // open. So open() has to come first, and callers check the returned pointer.
        w->mnuExport->trigger();
        return w->exportWindow();
    }
};

} // namespace

// Each test function builds its own Fixture, and one with a _data function does so for each row.
// No bank, window or queued answer passes from one case to the next.
class TestFrmExport : public QObject {
    Q_OBJECT
private slots:
    void commandFollowsTheOpenBank();
    void writesChosenQuestions_data();
    void writesChosenQuestions();
    void existingTarget_data();
    void existingTarget();
    void pendingEditIsWritten();
};

void TestFrmExport::commandFollowsTheOpenBank() {
    Fixture f;
    QCOMPARE(f.w->mnuExport->text(), QStringLiteral("E&xport Questions..."));
    QVERIFY(f.w->mnuFile->actions().contains(f.w->mnuExport));
    QVERIFY(!f.w->mnuExport->isEnabled());

    FrmEdit* ed = f.open();
    QVERIFY(ed);
    QVERIFY(f.w->mnuExport->isEnabled());
    // The editor's File menu stands in the frame's place while it is active.
    QVERIFY(ed->mnuFile->actions().contains(f.w->mnuExport));

    // The editor shows test "Unit 1": the window starts on it.
    f.state.baseTestName = QStringLiteral("Unit 1");
    // The test name was set in the state before this call, as the checks below expect the window
    // to open with that test already chosen.
    FrmExport* x = f.exportWindow();
    QVERIFY(x);
    QVERIFY(x->isVisible() && x->isModal());
    QVERIFY(x->optTest->isChecked());
    QCOMPARE(x->chosenTest(), QStringLiteral("Unit 1"));
    QStringList formats;
    for (int i = 0; i < x->cmbFormat->count(); ++i)
        formats << x->cmbFormat->itemText(i);
    // The comparison covers the order of the entries too. The extra parentheses keep the macro
    // from splitting its arguments at the commas in the braces.
    QCOMPARE(formats, (QStringList{"GIFT", "Moodle XML", "Aiken"}));
    x->optWhole->click();
    // An empty name is how the window says "the whole file"; the rows of writesChosenQuestions use
    // the same convention in their test column.
    QCOMPARE(x->chosenTest(), QString());
    QVERIFY(!x->cmbTest->isEnabled());
    x->cmdCancel->click();
    // The window goes away through the event loop, so the check is repeated for a while instead of
    // being made once.
    QTRY_VERIFY(!f.w->exportWindow());

    ed->mnuCloseFile->trigger();
    // The command's state is looked at after the bank is really closed; checked straight after the
    // trigger it could still be the old one.
    QTRY_VERIFY(!f.state.hasFile());
    QVERIFY(!f.w->mnuExport->isEnabled());
    QCOMPARE(f.ui.messages(), QStringList{});
}

void TestFrmExport::writesChosenQuestions_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("typed");   // the name given in the save dialog
    QTest::addColumn<QString>("written"); // the file's name
    QTest::addColumn<QStringList>("inFile");
    QTest::addColumn<QStringList>("notInFile");
    QTest::addColumn<QString>("counts"); // the summary's lines that count

    const QString red = QStringLiteral("Which planet is red?");
    const QString boils = QStringLiteral("Water boils at 100 C.");
    const QString gas = QStringLiteral("Name a noble gas.");
    // A name typed without a suffix gets the one of the format: "out" becomes out.gift, out.xml or
    // out.aiken. A name with a suffix is kept, so "unit.txt" stays as typed although the format is
    // GIFT.
    QTest::newRow("GIFT, whole file")
        << int(Format::Gift) << ""
        << "out"
        << "out.gift" << QStringList{red, boils, gas} << QStringList{} << "Written: 3 questions";
    QTest::newRow("GIFT, one test")
        << int(Format::Gift) << "Unit 1"
        << "unit.txt"
        << "unit.txt" << QStringList{red, boils} << QStringList{gas} << "Written: 2 questions";
    QTest::newRow("Moodle XML, whole file")
        << int(Format::MoodleXml) << ""
        << "out"
        << "out.xml" << QStringList{red, boils, gas} << QStringList{} << "Written: 3 questions";
    // Of the three questions one is multiple choice. The file gets that one, and the summary
    // counts the true/false and the short answer question as left out.
    QTest::newRow("Aiken leaves out what is not multiple choice")
        << int(Format::Aiken) << ""
        << "out"
        << "out.aiken" << QStringList{red} << QStringList{boils, gas} << "Written: 1 question";
}

void TestFrmExport::writesChosenQuestions() {
    QFETCH(int, format);
    QFETCH(QString, test);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QStringList, inFile);
    QFETCH(QStringList, notInFile);
    QFETCH(QString, counts);

    Fixture f;
    QVERIFY(f.open());
    FrmExport* x = f.exportWindow();
    QVERIFY(x);
    x->setFormat(Format(format));
    // With an empty name the window's starting choice stands. The fixture sets no base test, so
    // that choice has to be the whole file.
    if (!test.isEmpty()) {
        // The list of tests is disabled while the whole file is chosen, so the option is clicked
        // first, as a user would have to.
        x->optTest->click();
        x->cmbTest->setCurrentText(test);
    }
    // Cleared after the window is open, so that the first recorded call below is the save dialog
    // and the message count covers the export alone.
    f.ui.clear();
    f.ui.chooseSave(f.dirs.file(typed));
    x->cmdExport->click();

    const auto& dialog = f.ui.calls.first();
    QCOMPARE(dialog.kind, test::ScriptedInteraction::Kind::SaveFile);
    QCOMPARE(dialog.text, text(FrmExport::kSaveTitle));
    // The dialog starts in the folder of the open bank, whatever name is then typed.
    QCOMPARE(dialog.dir, QFileInfo(f.bank).absolutePath());
    QCOMPARE(dialog.filters.first(), interchange::fileFilter(Format(format)));

    const QString out = f.dirs.file(written);
    const QString contents = QString::fromUtf8(bytesOf(out));
    for (const QString& q : inFile)
        QVERIFY2(contents.contains(q), qPrintable(q));
    for (const QString& q : notInFile)
        QVERIFY2(!contents.contains(q), qPrintable(q));

    // The summary is the one message. The target is a new file, so no question about replacing
    // comes before it.
    QCOMPARE(f.ui.messages().size(), 1);
    const QString summary = f.ui.lastMessage();
    QVERIFY2(summary.startsWith(text(fileutil::kExportComplete)), qPrintable(summary));
    // The count and the path are checked as one piece, as in: Written: 2 questions to
    // "<folder>/unit.txt".
    QVERIFY2(summary.contains(counts + QStringLiteral(" to \"") + out + u'"'), qPrintable(summary));
    if (Format(format) == Format::Aiken)
        QVERIFY2(summary.contains(QStringLiteral("Left out: 2 questions")), qPrintable(summary));
    QTRY_VERIFY(!f.w->exportWindow()); // closes once done
}

void TestFrmExport::existingTarget_data() {
    QTest::addColumn<QString>("target"); // "bank": the open bank itself
    QTest::addColumn<int>("answer");     // to the question about replacing; -1: none asked
    QTest::addColumn<bool>("replaced");

    QTest::newRow("kept") << "old.gift" << int(Answer::No) << false;
    QTest::newRow("replaced") << "old.gift" << int(Answer::Yes) << true;
    QTest::newRow("the bank itself") << "bank" << -1 << false;
}

void TestFrmExport::existingTarget() {
    QFETCH(QString, target);
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    Fixture f;
    QVERIFY(f.open());
    // The rows are made before any Fixture exists, so they cannot hold the bank's path. The word
    // "bank" is turned into it here.
    const bool bankItself = target == QLatin1String("bank");
    const QString path = bankItself ? f.bank : f.dirs.file(target);
    // The old file gets known content. The QFile is closed at the end of the block, which puts the
    // bytes on disk before they are read back for the comparison.
    if (!bankItself) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier export\n");
    }
    const QByteArray before = bytesOf(path);

    FrmExport* x = f.exportWindow();
    QVERIFY(x);
    f.ui.clear();
    f.ui.chooseSave(path);
    // The answer is queued just for the rows where a question is due. For the bank itself none may
    // be asked, and the checks at the end would show one.
    if (answer >= 0)
        f.ui.answer(Answer(answer));
    x->cmdExport->click();

    // The file exists beforehand in all three rows, so its existence says nothing and its bytes
    // are compared.
    QCOMPARE(bytesOf(path) != before, replaced);
    if (bankItself) {
        QCOMPARE(f.ui.messages(), QStringList{text(FrmExport::kBankItself) + path});
    } else {
        QCOMPARE(f.ui.messages().first(), text(FrmExport::kReplace).arg(path));
        // A replaced file gives two messages, the question and the summary. After a No there is
        // the question alone.
        QCOMPARE(f.ui.messages().size(), replaced ? 2 : 1);
    }
    QCOMPARE(f.ui.unscripted, QStringList{});
    // The window stays open for another choice unless the file was written.
    QTRY_COMPARE(f.w->exportWindow() != nullptr, !replaced);
}

// The export must hold what the editor shows, even if the user has not saved it. Opening the
// window has to save the pending edit, since the dirty flag is checked before Export is clicked.
void TestFrmExport::pendingEditIsWritten() {
    Fixture f;
    FrmEdit* ed = f.open();
    QVERIFY(ed);
    ed->txtQuestion->setFocus();
    // The typed text has to take the place of the old one. Added to it, the old question would
    // still be in the file and the last check would fail.
    ed->txtQuestion->selectAll();
    QTest::keyClicks(ed->txtQuestion, QStringLiteral("Which planet has rings?"));
    // Makes sure that there is an unsaved edit at all; without it the same check after opening the
    // window would prove nothing.
    QVERIFY(ed->questionSet().isDirty());

    FrmExport* x = f.exportWindow();
    QVERIFY(x);
    QVERIFY(!ed->questionSet().isDirty());
    f.ui.chooseSave(f.dirs.file(QStringLiteral("edited.gift")));
    x->cmdExport->click();
    const QString contents = QString::fromUtf8(bytesOf(f.dirs.file(QStringLiteral("edited.gift"))));
    QVERIFY(contents.contains(QStringLiteral("Which planet has rings?")));
    // The old wording must be gone, which shows that the record was changed and not written a
    // second time. This relies on the editor opening on the first question.
    QVERIFY(!contents.contains(QStringLiteral("Which planet is red?")));
}

// The class with Q_OBJECT is defined in this source file, so its generated code is included at the
// end, after the definition it needs.
QTEST_MAIN(TestFrmExport)
#include "tst_frmexport.moc"
