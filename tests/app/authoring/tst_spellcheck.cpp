/*
 * Runs the spelling check of the question editor from end to end: the command over one or all
 * questions, the underlining with its context menu, the preference that turns it off, and the
 * dialog by itself. Fixture puts a spelling service with test dictionaries into the shared state
 * and builds the main window on it. Tests write a bank, open it through that window, queue the
 * answers and then click the command. A scripted dialog takes the place of the real one and notes
 * the words it was asked about. Results are read back from the file, so they prove that changes
 * were saved.
 */
#include "authoring/FrmEdit.h"
#include "authoring/FrmSpell.h"
#include "authoring/Frmopts.h"
#include "authoring/Mditb.h"
#include "authoring/SpellChecker.h"
#include "authoring/SpellHighlighter.h"
#include "data/QuestionBank.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/SpellFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tobrin;
using spelling::Action;
using test::ScriptedSpelling;
using Answer = UserInteraction::Answer;

namespace {

struct Fixture : test::AppFixture {
    test::SpellFolder dicts;
    ScriptedSpelling dialog;
    // Declared last and therefore destroyed first: the editor inside the window holds a pointer to
    // the dialog above, which has to live longer.
    std::unique_ptr<Mditb> w;

    Fixture() {
        // The service must be in the state before the window is built from it.
        state.spelling = std::make_shared<SpellingService>(dicts.setup());
        w = std::make_unique<Mditb>(state, ui);
    }

    // A bank of questions with these texts; `edit` may change each one further.
    QString makeBank(const QStringList& texts,
                     const std::function<void(QuestionSet&, int)>& edit = {}) const {
        const QString path = newBank();
        // The set is local, so it is gone by the time the caller opens the path in the editor.
        QuestionSet set(path);
        set.refresh();
        for (int i = 0; i < texts.size(); ++i) {
            // The index serves as the minute, giving each question its own time. QTime accepts 0
            // to 59, so this suits up to 60 texts.
            set.insertQuestion(QString(), QDateTime(QDate(2026, 1, 1), QTime(8, i)));
            set.setValue(QField::Question, texts[i]);
            // Runs while the new question is current and before its save, so that extra fields are
            // stored together with the text.
            if (edit)
                edit(set, i);
            set.save();
        }
        return path;
    }

    FrmEdit* open(const QString& path) {
        // The file choice has to be queued first, because openCommand asks for it while it runs.
        ui.chooseOpen(path);
        w->openCommand();
        FrmEdit* ed = w->editor();
        // Without an editor the result is null, which the callers check. Otherwise the scripted
        // dialog goes in before any check can start.
        if (ed)
            ed->setSpellingDialog(&dialog);
        return ed;
    }

    void show() {
        w->show();
        QApplication::setActiveWindow(w.get());
        // The wait matters because a window becomes active only after the system has answered. A
        // failure here ends this helper, not the calling test.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }

    QStringList storedQuestions(const QString& path) const {
        // Opens the file anew, so text that is still unsaved in the editor does not appear.
        // Sorting by DBQ gives the order in which makeBank inserted the questions.
        Database db = questionbank::open(path);
        QSqlQuery q = db.exec(QStringLiteral("SELECT Question FROM Question ORDER BY DBQ"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

// The stretches of the box's first paragraph that carry the spell-check underline.
QStringList underlined(QPlainTextEdit* box) {
    QStringList out;
    const QTextBlock block = box->document()->firstBlock();
    // A syntax highlighter keeps its formats in the layout and not in the document's characters,
    // so they must be looked up here.
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            out << block.text().mid(r.start, r.length);
    return out;
}

// Where a user would right-click on the character at `position` of the box.
QPoint pointAt(QPlainTextEdit* box, int position) {
    QTextCursor c(box->document());
    c.setPosition(position);
    // The cursor rectangle lies at the left edge of the character, and two pixels further right
    // the point falls on the character itself.
    return box->cursorRect(c).center() + QPoint(2, 0);
}

QAction* action(QMenu* menu, const QString& name) {
    // Looks at the menu's own entries and not into submenus. Null means there is no such entry,
    // which one test relies on to prove an absence.
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace

class TestSpellCheck : public QObject {
    Q_OBJECT
private slots:
    void checksTheTextsOfTheQuestionsType_data();
    void checksTheTextsOfTheQuestionsType();
    void changeAllCorrectsEveryQuestionAndEndsOnTheFirst();
    void checkingTheLastQuestionSavesItAndStays();
    void nothingFoundSaysSo_data();
    void nothingFoundSaysSo();
    void cancelOrNoDictionaryChecksNothing_data();
    void cancelOrNoDictionaryChecksNothing();
    void misspeltWordsAreUnderlinedAndTheMenuCorrectsThem();
    void preferencesTurnUnderliningOff();
    void dialogAnswersEachChoice_data();
    void dialogAnswersEachChoice();
    void dialogAskWaitsForTheChoice();
};

void TestSpellCheck::checksTheTextsOfTheQuestionsType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("answers"); // A to E
    QTest::addColumn<QStringList>("asked");
    // The answers are misspelt on purpose: for this type, and for the short answer below, they
    // must not come up.
    QTest::newRow("true/false") << "tf" << QStringList{"Tru", "Fals", "", "", ""}
                                << QStringList{"Whch"};
    QTest::newRow("short answer") << "sa" << QStringList{"Pariss", "", "", "", ""}
                                  << QStringList{"Whch"};
    QTest::newRow("mc, answers in A and B") << "mc" << QStringList{"Pariss", "Lyonn", "", "", ""}
                                            << QStringList{"Whch", "Pariss", "Lyonn"};
    // A blank answer is passed over without ending the check, so the misspelt D after it is still
    // asked about.
    QTest::newRow("mc, blank C") << "mc" << QStringList{"Pariss", "Lyonn", " ", "Nicce", ""}
                                 << QStringList{"Whch", "Pariss", "Lyonn", "Nicce"};
}

void TestSpellCheck::checksTheTextsOfTheQuestionsType() {
    QFETCH(QString, type);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    Fixture f;
    const QString path = f.makeBank({QStringLiteral("Whch city?")}, [&](QuestionSet& set, int) {
        set.setValue(QField::QType, type);
        // Stands in the same order as the answers column, whose lists must hold five entries,
        // blanks included.
        const QField fields[5] = {QField::A, QField::B, QField::C, QField::D, QField::E};
        for (int i = 0; i < 5; ++i)
            set.setValue(fields[i], answers[i]);
        // This misspelling is in none of the expected lists, so the field must be left out for
        // every type.
        set.setValue(QField::ReqComp, QStringLiteral("reqq"));
    });
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    // Drops the calls made while opening, so that the first one recorded below is the question the
    // spell command asks.
    f.ui.clear();
    f.ui.answer(Answer::No);
    f.dialog.ignoreTheRest();
    ed->cmdSpell->click();

    // The comparison covers the order too: the question text comes first, then the answers from A
    // on.
    QCOMPARE(f.dialog.words, asked);
    QCOMPARE(f.ui.calls.size(), 1);
    const auto& question = f.ui.calls.first();
    QCOMPARE(question.title, QStringLiteral("Spell Checking"));
    QCOMPARE(question.buttons, UserInteraction::Buttons::YesNoCancel);
    QCOMPARE(question.icon, UserInteraction::Icon::Information);
    QCOMPARE(question.text, QStringLiteral("Check All Records in the current test?: All Questions\n"
                                           "Select YES to check all questions\n"
                                           "Select NO to check this question only.\n"
                                           "Select Cancel to Exit."));
    QVERIFY(f.ui.unscripted.isEmpty());
}

void TestSpellCheck::changeAllCorrectsEveryQuestionAndEndsOnTheFirst() {
    Fixture f;
    const QString path =
        f.makeBank({QStringLiteral("teh capital of France"), QStringLiteral("Paris is a city"),
                    QStringLiteral("what is teh largest river"), QStringLiteral("teh answer")},
                   [](QuestionSet& set, int i) {
                       // Only the fourth question gets an answer, which shows that Change All
                       // reaches answers as well as question texts.
                       if (i == 3) {
                           set.setValue(QField::QType, QStringLiteral("mc"));
                           set.setValue(QField::A, QStringLiteral("teh Seine"));
                       }
                   });
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    // One answer is enough for the first word; whatever else comes up is ignored.
    f.dialog.then(Action::ChangeAll, QStringLiteral("the")).ignoreTheRest();
    f.ui.answer(Answer::Yes);
    ed->cmdSpell->click();

    // "teh" stands in four places but is asked about once, in the first question. The later ones
    // are changed silently, and "Seine" in answer A is the next word to come up.
    QCOMPARE(f.dialog.words, (QStringList{"teh", "Seine"}));
    QCOMPARE(f.storedQuestions(path), (QStringList{"the capital of France", "Paris is a city",
                                                   "what is the largest river", "the answer"}));
    Database db = questionbank::open(path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT A FROM Question WHERE QType = 'mc'")).toString(),
             QStringLiteral("the Seine"));
    QCOMPARE(ed->questionSet().position(), 0);
    // The box must show the corrected text, not what was loaded before the check.
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("the capital of France"));
    QVERIFY(!ed->questionSet().isDirty());
}

void TestSpellCheck::checkingTheLastQuestionSavesItAndStays() {
    Fixture f;
    const QString path = f.makeBank(
        {QStringLiteral("teh one"), QStringLiteral("teh two"), QStringLiteral("Whch river?")});
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    // The check of a single question takes the current one, so the move has to come before the
    // click.
    ed->Data1->cmdLast->click();
    f.dialog.then(Action::Change, QStringLiteral("Which"));
    f.ui.answer(Answer::No);
    ed->cmdSpell->click();

    // The two questions with "teh" are never asked about, since No limits the check to this one.
    QCOMPARE(f.dialog.words, QStringList{"Whch"});
    QCOMPARE(f.storedQuestions(path),
             (QStringList{"teh one", "teh two", "Which river?"})); // saved; the others untouched
    // Positions count from 0 and the caption from 1, so position 2 reads as record 3.
    QCOMPARE(ed->questionSet().position(), 2);
    QCOMPARE(ed->Data1->caption(), QStringLiteral("Rec# 3 of 3"));
    QCOMPARE(ed->txtQuestion->toPlainText(), QStringLiteral("Which river?"));
    QVERIFY(!ed->questionSet().isDirty());
}

// A check that meets no misspelt word says so at its end; one that met any
// (even if all were ignored) ends without a word.
void TestSpellCheck::nothingFoundSaysSo_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("messages"); // after the question
    const QStringList nothing{"The spelling check is complete: no misspelled words were found."};
    QTest::newRow("all questions, none misspelt")
        << int(Answer::Yes) << QStringList{"The capital of France", "Paris is a city"} << nothing;
    // The second question does hold a misspelling, but with No the check stays on the first and
    // must not report it.
    QTest::newRow("this question, none misspelt")
        << int(Answer::No) << QStringList{"Paris is a city", "teh two"} << nothing;
    QTest::newRow("a misspelt word ignored")
        << int(Answer::Yes) << QStringList{"Paris is a city", "teh two"} << QStringList{};
}

void TestSpellCheck::nothingFoundSaysSo() {
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, messages);
    Fixture f;
    const QString path = f.makeBank(questions);
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    f.ui.clear();
    f.ui.answer(static_cast<Answer>(answer));
    f.dialog.ignoreTheRest();
    ed->cmdSpell->click();
    // The first message is the question about the extent of the check. When nothing follows it,
    // mid(1) gives an empty list.
    QCOMPARE(f.ui.messages().mid(1), messages);
    QCOMPARE(f.storedQuestions(path), questions);
}

void TestSpellCheck::cancelOrNoDictionaryChecksNothing_data() {
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages"); // after the question
    QTest::newRow("cancel") << true << int(Answer::Cancel) << QStringList{};
    QTest::newRow("no dictionary, yes")
        << false << int(Answer::Yes) << QStringList{"No spelling dictionary is installed."};
    QTest::newRow("no dictionary, no")
        << false << int(Answer::No) << QStringList{"No spelling dictionary is installed."};
}

void TestSpellCheck::cancelOrNoDictionaryChecksNothing() {
    QFETCH(bool, dictionary);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    Fixture f;
    if (!dictionary) {
        // A copy of the working setup with just the folders exchanged, so the missing dictionary
        // is the one difference.
        spelling::Setup none = f.dicts.setup();
        none.folders = {f.dirs.file(QStringLiteral("no-dictionaries"))};
        // Exchanged before the bank is opened, so the editor never works with the fixture's
        // dictionary.
        f.state.spelling = std::make_shared<SpellingService>(none);
    }
    const QString path = f.makeBank({QStringLiteral("teh one"), QStringLiteral("teh two")});
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    // From the second question on, a stray return to the first would show in the position checked
    // at the end.
    ed->Data1->cmdLast->click();
    f.ui.clear();
    f.ui.answer(static_cast<Answer>(answer));
    ed->cmdSpell->click();

    // No dialog answer was queued, and an empty list shows that none was needed.
    QVERIFY(f.dialog.words.isEmpty());
    QCOMPARE(f.ui.messages().mid(1), messages);
    QCOMPARE(f.storedQuestions(path), (QStringList{"teh one", "teh two"}));
    QCOMPARE(ed->questionSet().position(), 1);
}

void TestSpellCheck::misspeltWordsAreUnderlinedAndTheMenuCorrectsThem() {
    Fixture f;
    const QString path = f.makeBank({QStringLiteral("teh cat and zorp, NATO 42")});
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    f.show();
    EditorTextBox* box = ed->txtQuestion;
    QCOMPARE(ed->spellHighlighters().size(), 6);
    // "NATO" and "42" stay unmarked although they stand in the same text.
    QCOMPARE(underlined(box), (QStringList{"teh", "zorp"}));
    QVERIFY(!ed->questionSet().isDirty()); // underlining is no edit

    // A correct word has the box's own menu only.
    std::unique_ptr<QMenu> plain(ed->boxContextMenu(box, pointAt(box, 5)));
    // Position 5 is the a of "cat", a correct word, so the spelling entries must be missing.
    QVERIFY(!action(plain.get(), QStringLiteral("mnuIgnoreAll")));
    QVERIFY(!plain->actions().isEmpty());

    // A suggestion replaces the word as typing would: the edit reaches the file.
    std::unique_ptr<QMenu> menu(ed->boxContextMenu(box, pointAt(box, 1)));
    // Suggestions are numbered from 0, so this is the first one for "teh".
    QAction* first = action(menu.get(), QStringLiteral("mnuSuggestion(0)"));
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("the"));
    QVERIFY(action(menu.get(), QStringLiteral("mnuAddToDictionary")));
    first->trigger();
    QCOMPARE(box->toPlainText(), QStringLiteral("the cat and zorp, NATO 42"));
    // The underlines follow the new text at once, leaving the one word that is still wrong.
    QCOMPARE(underlined(box), QStringList{"zorp"});
    // The correction is still just in the box here. It has to be saved before the file can show
    // it.
    QVERIFY(ed->saveRecord());
    QCOMPARE(f.storedQuestions(path), QStringList{"the cat and zorp, NATO 42"});

    // Add to Dictionary keeps the word in the personal list; it is underlined no more.
    box->setPlainText(QStringLiteral("zorp and zorp"));
    ed->txtA->setPlainText(QStringLiteral("zorp"));
    // Position 10 is the o of the second "zorp", so the menu is opened on one occurrence while the
    // first must lose its underline too. The reset deletes the previous menu.
    menu.reset(ed->boxContextMenu(box, pointAt(box, 10)));
    QAction* add = action(menu.get(), QStringLiteral("mnuAddToDictionary"));
    QVERIFY(add);
    add->trigger();
    QVERIFY(underlined(box).isEmpty());
    QVERIFY(underlined(ed->txtA).isEmpty()); // every box is checked again
    QFile list(f.dicts.personal());
    QVERIFY(list.open(QIODevice::ReadOnly));
    // One line, although the word stands three times in the two boxes.
    QCOMPARE(list.readAll(), QByteArray("zorp\n"));

    // Ignore All lasts for the session only.
    box->setPlainText(QStringLiteral("blorg"));
    menu.reset(ed->boxContextMenu(box, pointAt(box, 2)));
    action(menu.get(), QStringLiteral("mnuIgnoreAll"))->trigger();
    QVERIFY(underlined(box).isEmpty());
    // A checker opened afresh from the same setup still rejects the word, so Ignore All has stored
    // nothing in the personal list.
    QVERIFY(!SpellChecker::open(f.dicts.setup())->isCorrect(QStringLiteral("blorg")));
    QVERIFY(f.ui.messages().isEmpty());
}

void TestSpellCheck::preferencesTurnUnderliningOff() {
    Fixture f;
    auto* prefs = new Frmopts(f.state, f.ui);
    QVERIFY(prefs->chkSpell->isChecked()); // on until turned off
    QCOMPARE(prefs->chkSpell->text(), QStringLiteral("Check spelling as you type"));
    prefs->chkSpell->setChecked(false);
    prefs->updateCommand();
    // With the form gone, the value read next has to come from the settings file that
    // updateCommand wrote.
    delete prefs;
    QVERIFY(!spelling::checksAsYouType(f.state.paths.settingsFile()));

    const QString path = f.makeBank({QStringLiteral("teh cat")});
    FrmEdit* ed = f.open(path);
    QVERIFY(ed);
    // The editor was opened after the setting was turned off, so it has no highlighters at all,
    // not merely idle ones.
    QVERIFY(ed->spellHighlighters().isEmpty());
    QVERIFY(underlined(ed->txtQuestion).isEmpty());
    // The spell command works all the same.
    f.ui.answer(Answer::No);
    f.dialog.then(Action::Change, QStringLiteral("the"));
    ed->cmdSpell->click();
    // The correction also reaches the file without an explicit save, as the command stores the
    // question it checked.
    QCOMPARE(f.storedQuestions(path), QStringList{"the cat"});

    // A second form must start from the stored setting and not from the default, which is on.
    Frmopts again(f.state, f.ui);
    QVERIFY(!again.chkSpell->isChecked());
}

void TestSpellCheck::dialogAnswersEachChoice_data() {
    QTest::addColumn<QString>("button");    // objectName, or a key
    QTest::addColumn<int>("suggestionRow"); // picked before answering; -1: none
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("replacement");
    // Every choice carries the content of the change box, even where it is of no use, so ignoring
    // still returns "the", the first suggestion.
    QTest::newRow("ignore") << "cmdIgnore" << -1 << int(Action::Ignore) << "the";
    QTest::newRow("ignore all") << "cmdIgnoreAll" << -1 << int(Action::IgnoreAll) << "the";
    QTest::newRow("change") << "cmdChange" << -1 << int(Action::Change) << "the";
    QTest::newRow("change to another suggestion")
        << "cmdChange" << 1 << int(Action::Change) << "tech";
    // Rows count from 0, so row 1 is "tech", the second suggestion.
    QTest::newRow("change all") << "cmdChangeAll" << 1 << int(Action::ChangeAll) << "tech";
    QTest::newRow("add") << "cmdAdd" << -1 << int(Action::AddToDictionary) << "the";
    QTest::newRow("cancel") << "cmdCancel" << -1 << int(Action::Cancel) << "the";
    QTest::newRow("Escape") << "Escape" << -1 << int(Action::Cancel) << "the";
    QTest::newRow("Enter changes") << "Enter" << -1 << int(Action::Change) << "the";
    QTest::newRow("double-click on a suggestion")
        << "activate" << 1 << int(Action::Change) << "tech";
}

void TestSpellCheck::dialogAnswersEachChoice() {
    QFETCH(QString, button);
    QFETCH(int, suggestionRow);
    QFETCH(int, action);
    QFETCH(QString, replacement);
    FrmSpell dlg;
    const QString text = QStringLiteral("<b>The</b> teh & cat");
    // The numbers are start and length of the word: "<b>The</b> " takes up positions 0 to 10, so
    // "teh" begins at 11 and is 3 long.
    dlg.present(
        {text, 11, 3, QStringLiteral("teh"), {QStringLiteral("the"), QStringLiteral("tech")}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.txtContext->toPlainText(), text); // as it stands: no markup interpreted
    QCOMPARE(dlg.txtChange->text(), QStringLiteral("the"));
    QCOMPARE(dlg.lstSuggest->count(), 2);
    // A screen reader announces a control by this name, so each one the user can reach needs it.
    // The object name in the failure text tells which is missing.
    for (QWidget* control : std::initializer_list<QWidget*>{
             dlg.txtContext, dlg.txtChange, dlg.lstSuggest, dlg.cmdIgnore, dlg.cmdIgnoreAll,
             dlg.cmdChange, dlg.cmdChangeAll, dlg.cmdAdd, dlg.cmdCancel})
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));

    // The spy records only what is emitted after it was created, so it has to exist before the
    // answer is given.
    QSignalSpy chosen(&dlg, &FrmSpell::chosen);
    // Selecting a row copies the suggestion into the change box, which is where the replacement is
    // taken from.
    if (suggestionRow >= 0)
        dlg.lstSuggest->setCurrentRow(suggestionRow);
    if (button == QLatin1String("Escape")) {
        QTest::keyClick(&dlg, Qt::Key_Escape);
    } else if (button == QLatin1String("Enter")) {
        dlg.txtChange->setFocus();
        QTest::keyClick(dlg.txtChange, Qt::Key_Return);
    } else if (button == QLatin1String("activate")) {
        // Emitted by hand because it depends on the platform whether a single or a double click
        // activates an item.
        emit dlg.lstSuggest->itemActivated(dlg.lstSuggest->currentItem());
    } else {
        auto* b = dlg.findChild<QPushButton*>(button);
        QVERIFY(b);
        b->click();
    }
    // Exactly one answer is due. Escape, for one, must not count both as a key and as the closing
    // of the window.
    QCOMPARE(chosen.count(), 1);
    const auto choice = chosen.first().first().value<spelling::Choice>();
    QCOMPARE(int(choice.action), action);
    QCOMPARE(choice.replacement, replacement);
}

void TestSpellCheck::dialogAskWaitsForTheChoice() {
    FrmSpell dlg;
    dlg.txtChange->setText(QStringLiteral("old"));
    // ask() does not return until a choice is made, so the answer is queued beforehand. The timer
    // fires once ask() runs its event loop.
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.txtChange->setText(QStringLiteral("zebra"));
        dlg.cmdChangeAll->click();
    });
    const spelling::Choice c =
        dlg.ask({QStringLiteral("zebar"), 0, 5, QStringLiteral("zebar"), {}});
    QCOMPARE(c.action, Action::ChangeAll);
    QCOMPARE(c.replacement, QStringLiteral("zebra"));
    // The dialog stays open after an answer, ready for the next word of the same check.
    QVERIFY(dlg.isVisible());
    // With no suggestion the box offers the word itself.
    QTimer::singleShot(0, &dlg, [&dlg] {
        // The box still held "zebra" from the first round, so finding "zebar" shows that ask()
        // fills it anew.
        QCOMPARE(dlg.txtChange->text(), QStringLiteral("zebar"));
        // Closing the window has to count as Cancel, otherwise ask() would go on waiting for a
        // choice.
        dlg.close();
    });
    QCOMPARE(dlg.ask({QStringLiteral("zebar"), 0, 5, QStringLiteral("zebar"), {}}).action,
             Action::Cancel);
}

QTEST_MAIN(TestSpellCheck)
#include "tst_spellcheck.moc"
