/*
 * Exercises the spelling code from the bottom up: splitting a text into words, choosing a
 * dictionary, judging and suggesting words, and finally the question-and-answer loop that SpellRun
 * drives over a checker. Dictionaries are written into temporary folders, so results do not depend
 * on the machine, except in the last case, which reads the installed ones. The loop tests queue
 * answers in a ScriptedSpelling before the run starts, then compare the returned text and the
 * words that were asked. Whether a word stays accepted is tested by opening a second checker, or
 * starting a second run, on the same setup.
 */
#include "authoring/SpellChecker.h"
#include "authoring/SpellRun.h"
#include "authoring/SpellWords.h"
#include "data/DbError.h"
#include "support/ScriptedInteraction.h"
#include "support/SpellFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using spelling::Action;
using test::ScriptedSpelling;
using test::SpellFolder;

namespace {

// Turns the spans back into text. A span's start and length count in the original string, so a
// wrong offset shows up here as a wrong word.
QStringList wordsOf(const QString& text) {
    QStringList out;
    for (const spelling::WordSpan& w : spelling::words(text))
        out << text.mid(w.start, w.length);
    return out;
}

// Opens a checker that the caller can use without a null check. QVERIFY cannot serve here, because
// it returns without a value, so a missing dictionary ends the whole program through qFatal.
std::unique_ptr<SpellChecker> openChecker(const spelling::Setup& setup) {
    auto checker = SpellChecker::open(setup);
    if (!checker)
        qFatal("the fixture dictionary was not found");
    return checker;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name without that ending, which then runs once for each row.
class TestSpelling : public QObject {
    Q_OBJECT
private slots:
    void wordsLeaveOutWhatIsNotAWord_data();
    void wordsLeaveOutWhatIsNotAWord();
    void dictionaryOfTheUsersLanguageElseEnglish_data();
    void dictionaryOfTheUsersLanguageElseEnglish();
    void checksAndSuggestsInTheDictionarysEncoding_data();
    void checksAndSuggestsInTheDictionarysEncoding();
    void personalWordsLastBetweenSessionsIgnoredOnesDoNot();
    void personalListThatCannotBeWrittenFails();
    void textsOfAQuestion_data();
    void textsOfAQuestion();
    void dialogChoices_data();
    void dialogChoices();
    void changeAllAndIgnoreAllLastForTheRun();
    void addToDictionaryLastsAcrossRuns();
    void asYouTypeOptionIsKeptInTheSettingsFile();
    void installedEnglishDictionaryIsFound();
};

// Each row pairs a text with the words expected from it, in text order. Ordinary words stand
// around the parts to be skipped, so a row also shows that splitting resumes after them.
void TestSpelling::wordsLeaveOutWhatIsNotAWord_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << "The qestion, is here."
                           << QStringList{"The", "qestion", "is", "here"};
    // Both the plain apostrophe and U+2019 belong to a word when letters stand on both sides,
    // while the quotation marks around "quoted" are dropped.
    QTest::newRow("apostrophes inside")
        << "don't O\u2019Neil's 'quoted'" << QStringList{"don't", "O\u2019Neil's", "quoted"};
    // A digit disqualifies the whole word: "3rd" and "H2O" do not come back as "rd" or "H".
    QTest::newRow("numbers") << "42 apples, 3rd H2O 1.5 kg" << QStringList{"apples", "kg"};
    // A single capital letter counts as all capitals, so "B" and "C" are left out along with
    // "NATO" and "DNA".
    QTest::newRow("all capitals") << "NATO and DNA, B or C" << QStringList{"and", "or"};
    // The address goes as a whole; no part of it, such as "bob" or "com", is left over as a word.
    QTest::newRow("e-mail") << "write to bob.smith@example.com now"
                            << QStringList{"write", "to", "now"};
    // The full stop after the first address and the brackets around the second must not confuse
    // where an address ends: "or" between them is still found.
    QTest::newRow("web addresses")
        << "see https://exmaple.org/pagge. or (www.exmaple.com)" << QStringList{"see", "or"};
    QTest::newRow("paths") << "in /usr/shaer/dcit or ~/notse" << QStringList{"in", "or"};
    // The tag with its attribute and both kinds of entity vanish, but text touching a tag stays:
    // "wrod" directly after the closing tag is a word.
    QTest::newRow("markup") << "<b class=\"x\">bold</b> &amp; &#233; tetx </p>wrod"
                            << QStringList{"bold", "tetx", "wrod"};
    // A "<" followed by a blank opens no tag, so nothing up to the ">" is swallowed. Single small
    // letters are words, unlike the single capitals above.
    QTest::newRow("not a tag") << "a < b and c > d" << QStringList{"a", "b", "and", "c", "d"};
    QTest::newRow("hyphen splits") << "well-known" << QStringList{"well", "known"};
    QTest::newRow("accented letters")
        << "caf\u00e9 na\u00efve" << QStringList{"caf\u00e9", "na\u00efve"};
    QTest::newRow("line breaks") << "one\ntwo\r\nthree" << QStringList{"one", "two", "three"};
    QTest::newRow("nothing") << " \n 12 -- !" << QStringList{};
}

void TestSpelling::wordsLeaveOutWhatIsNotAWord() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(wordsOf(text), expected);
}

// Folder "one" is searched before folder "two". The expected value is a bare name, or
// "folder/name" where the row also has to prove which folder was used.
void TestSpelling::dictionaryOfTheUsersLanguageElseEnglish_data() {
    QTest::addColumn<QStringList>("installed"); // "folder/name"
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("expected"); // empty: none found
    const QStringList all{"one/de_DE", "one/en_GB", "two/en_US", "two/fr_FR"};
    QTest::newRow("exact") << all << QStringList{"fr_FR"} << "fr_FR";
    // Nothing is named de_AT, so the language part decides and de_DE is taken.
    QTest::newRow("same language, other region") << all << QStringList{"de_AT", "de"} << "de_DE";
    QTest::newRow("first language wins") << all << QStringList{"de_DE", "fr_FR"} << "de_DE";
    // en_US is preferred to en_GB although en_GB lies in the folder searched first: as a fallback
    // the name counts before the folder.
    QTest::newRow("unknown language: en_US") << all << QStringList{"pt_BR", "pt"} << "en_US";
    QTest::newRow("no language: English") << all << QStringList{} << "en_US";
    // With no en_US installed, another English dictionary serves as the fallback.
    QTest::newRow("other English")
        << QStringList{"one/en_AU", "one/de_DE"} << QStringList{"it_IT"} << "en_AU";
    QTest::newRow("folder order") << QStringList{"one/en_US", "two/en_US"} << QStringList{}
                                  << "one/en_US";
    // The fallback goes to English alone. A German dictionary is not offered to a French user, so
    // the result is empty.
    QTest::newRow("only another language") << QStringList{"one/de_DE"} << QStringList{"fr"} << "";
    QTest::newRow("none") << QStringList{} << QStringList{"en_US"} << "";
}

void TestSpelling::dictionaryOfTheUsersLanguageElseEnglish() {
    QFETCH(QStringList, installed);
    QFETCH(QStringList, languages);
    QFETCH(QString, expected);
    QTemporaryDir root;
    // "one/de_DE" is split at the slash into the folder "one" and the dictionary name "de_DE".
    for (const QString& d : installed)
        test::writeEnglish(root.filePath(d.section(u'/', 0, 0)), d.section(u'/', 1));
    // A lone .aff without its .dic is no dictionary.
    test::writeEnglish(root.filePath(QStringLiteral("two")), QStringLiteral("it_IT"));
    // The "other English" row asks for it_IT. If the .aff file alone were enough, that row would
    // find it_IT here instead of en_AU.
    QFile::remove(root.filePath(QStringLiteral("two/it_IT.dic")));

    // In rows that install nothing under "one", such as "none", that folder was never asked for,
    // so the search must get past a folder without dictionaries.
    const auto found = spelling::findDictionary(
        {root.filePath(QStringLiteral("one")), root.filePath(QStringLiteral("two"))}, languages);
    if (expected.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    // Takes the part after the last slash: "one/en_US" gives "en_US", and a bare "fr_FR" stays as
    // it is.
    const QString name = expected.section(u'/', -1);
    QCOMPARE(found->name, name);
    if (expected.contains(u'/'))
        QCOMPARE(found->words, root.filePath(expected + QStringLiteral(".dic")));
    QVERIFY(found->affix.endsWith(name + QStringLiteral(".aff")));
}

// The same six words run against a UTF-8 and an ISO-8859-1 dictionary, giving twelve rows that
// must agree between the two encodings. An empty suggestion means that the suggestions are not
// looked at.
void TestSpelling::checksAndSuggestsInTheDictionarysEncoding_data() {
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("suggestion"); // expected among the suggestions
    for (bool latin1 : {false, true}) {
        const char* set = latin1 ? "ISO8859-1" : "UTF-8";
        QTest::addRow("%s: accented word", set) << latin1 << "caf\u00e9" << true << "";
        QTest::addRow("%s: accent missing", set) << latin1 << "cafe" << false << "caf\u00e9";
        QTest::addRow("%s: capitalised", set) << latin1 << "Na\u00efve" << true << "";
        // The dictionary lists "don't" with the plain apostrophe. U+2019 does not exist in
        // ISO-8859-1, yet the word has to be accepted there too.
        QTest::addRow("%s: typographic apostrophe", set) << latin1 << "don\u2019t" << true << "";
        QTest::addRow("%s: swapped letters", set) << latin1 << "teh" << false << "the";
        // Not in ISO-8859-1 at all; never in the dictionary.
        QTest::addRow("%s: foreign letters", set) << latin1 << "\u0436\u0443\u043a" << false << "";
    }
}

void TestSpelling::checksAndSuggestsInTheDictionarysEncoding() {
    QFETCH(bool, latin1);
    QFETCH(QString, word);
    QFETCH(bool, correct);
    QFETCH(QString, suggestion);
    QTemporaryDir root;
    // The bytes must be in the encoding that SET names: the accented e in TRY is the one byte E9
    // in Latin-1 and the pair C3 A9 in UTF-8. ICONV turns the typographic apostrophe into the
    // plain one before the lookup. The Latin-1 file has no such line, so that row passes only if
    // the conversion happens elsewhere.
    const QByteArray affix = latin1 ? QByteArray("SET ISO8859-1\nTRY esianrtolcdugmfph\xe9'\n")
                                    : QByteArray("SET UTF-8\nTRY esianrtolcdugmfph\xc3\xa9'\n"
                                                 "ICONV 1\nICONV \xe2\x80\x99 '\n");
    test::writeDictionary(root.path(), QStringLiteral("en_US"), affix,
                          {"caf\u00e9", "na\u00efve", "don't", "the"}, latin1);
    // No language is given, so the English fallback picks en_US, and the personal word list is
    // left empty.
    auto checker = openChecker({{root.path()}, {}, {}});
    QCOMPARE(checker->isCorrect(word), correct);
    QCOMPARE(checker->isCorrect(word), correct); // the cached verdict agrees
    if (!suggestion.isEmpty())
        QVERIFY2(checker->suggestions(word).contains(suggestion),
                 qPrintable(checker->suggestions(word).join(u',')));
}

// Contrasts the two ways of accepting a word. Both take effect at once in the open checker, but
// only the added word is written to the personal list, which the next checker reads.
void TestSpelling::personalWordsLastBetweenSessionsIgnoredOnesDoNot() {
    SpellFolder dicts;
    {
        auto checker = openChecker(dicts.setup());
        // One signal is expected for the added word and one for the ignored word, hence the count
        // of 2 below.
        QSignalSpy accepted(checker.get(), &SpellChecker::wordsAccepted);
        QVERIFY(!checker->isCorrect(QStringLiteral("Tobrin")));
        QVERIFY(!checker->isCorrect(QStringLiteral("zorp")));
        checker->addToPersonal(QStringLiteral("Tobrin"));
        checker->ignoreForSession(QStringLiteral("zorp"));
        QVERIFY(checker->isCorrect(QStringLiteral("Tobrin")));
        QVERIFY(checker->isCorrect(QStringLiteral("zorp")));
        QCOMPARE(accepted.count(), 2);
    }
    // Another copy of the program added a word meanwhile: both are kept.
    QFile list(dicts.personal());
    // Append keeps the line that the first checker wrote. "Qwerty" starts a line of its own
    // because that line already ends in a newline.
    QVERIFY(list.open(QIODevice::Append));
    list.write("Qwerty\n");
    list.close();

    auto next = openChecker(dicts.setup());
    QVERIFY(next->isCorrect(QStringLiteral("Tobrin")));
    QVERIFY(next->isCorrect(QStringLiteral("Qwerty")));
    QVERIFY(!next->isCorrect(QStringLiteral("zorp")));
    // Adding a word must keep what is already in the list. The file then holds the three words in
    // the order they were added, one to a line and in UTF-8.
    next->addToPersonal(QStringLiteral("caf\u00e9s"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(list.readAll()), QStringLiteral("Tobrin\nQwerty\ncaf\u00e9s\n"));
}

void TestSpelling::personalListThatCannotBeWrittenFails() {
    SpellFolder dicts;
    spelling::Setup setup = dicts.setup();
    // Nobody can create a folder under /proc, not even root, so the write fails whichever user
    // runs the test.
    setup.personalWordList = QStringLiteral("/proc/tobrin-no-such-folder/words.txt");
    auto checker = openChecker(setup);
    // The failure reaches the caller as a DbError, but the word is accepted in memory all the
    // same. personalWords stays empty because nothing was saved.
    QVERIFY_THROWS_EXCEPTION(DbError, checker->addToPersonal(QStringLiteral("zorp")));
    QVERIFY(checker->isCorrect(QStringLiteral("zorp"))); // for this session all the same
    QVERIFY(checker->personalWords().isEmpty());
}

// The expected list starts with the question text, followed by the answers to be checked in the
// order A to E. Answers are included only for the type "mc".
void TestSpelling::textsOfAQuestion_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<QField>>("expected");
    const QStringList five{"a", "b", "c", "d", "e"};
    QTest::newRow("true/false") << "tf" << QStringList{"True", "False", "", "", ""}
                                << QList<QField>{QField::Question};
    QTest::newRow("short answer") << "sa" << five << QList<QField>{QField::Question};
    QTest::newRow("no type") << "" << five << QList<QField>{QField::Question};
    // The empty answers C to E are left out, so the user is not led through blank fields.
    QTest::newRow("mc, answers in A and B")
        << "mc" << QStringList{"one", "two", "", "", ""}
        << QList<QField>{QField::Question, QField::A, QField::B};
    QTest::newRow("mc, all five") << "mc" << five
                                  << QList<QField>{QField::Question, QField::A, QField::B,
                                                   QField::C,        QField::D, QField::E};
    // A lone blank does not sort after a blank; two blanks, a leading blank or
    // anything from "!" on do.
    QTest::newRow("mc, blanks") << "mc" << QStringList{" ", "", "  ", " x", "!"}
                                << QList<QField>{QField::Question, QField::C, QField::D, QField::E};
    // A tab sorts before a blank, so answer A is skipped, while the ordinary letter in B is
    // checked.
    QTest::newRow("mc, control character")
        << "mc" << QStringList{"\t", "a", "", "", ""} << QList<QField>{QField::Question, QField::B};
}

void TestSpelling::textsOfAQuestion() {
    QFETCH(QString, type);
    QFETCH(QStringList, answers);
    QFETCH(QList<QField>, expected);
    // The answers are picked by index, so every row above has to supply exactly five, with empty
    // strings for unused ones.
    QCOMPARE(
        spelling::textsToCheck(type, {answers[0], answers[1], answers[2], answers[3], answers[4]}),
        expected);
}

// Actions and replacements run in parallel: entry i of both answers the i-th question. The last
// column lists the words the dialog must have been asked about, repeats included.
void TestSpelling::dialogChoices_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("actions");
    QTest::addColumn<QStringList>("replacements");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("asked");
    using L = QList<int>;
    const int ignore = int(Action::Ignore), ignoreAll = int(Action::IgnoreAll),
              change = int(Action::Change), changeAll = int(Action::ChangeAll),
              add = int(Action::AddToDictionary), cancel = int(Action::Cancel);
    QTest::newRow("correct text") << "the capital of France" << L{} << QStringList{}
                                  << "the capital of France" << QStringList{};
    // Ignore covers a single occurrence, so the second "teh" is asked again.
    QTest::newRow("ignore asks again")
        << "teh cat, teh dog" << L{ignore, ignore} << QStringList{"", ""} << "teh cat, teh dog"
        << QStringList{"teh", "teh"};
    QTest::newRow("ignore all") << "teh cat, teh dog" << L{ignoreAll} << QStringList{""}
                                << "teh cat, teh dog" << QStringList{"teh"};
    // Change also covers a single occurrence. The first "teh" becomes "the", yet the later one is
    // asked again and, being ignored, stays.
    QTest::newRow("change each") << "teh qestion of teh cat" << L{change, change, ignore}
                                 << QStringList{"the", "question", ""} << "the question of teh cat"
                                 << QStringList{"teh", "qestion", "teh"};
    // One answer covers all three occurrences, including those not reached yet.
    QTest::newRow("change all") << "teh cat, teh dog, teh" << L{changeAll} << QStringList{"the"}
                                << "the cat, the dog, the" << QStringList{"teh"};
    // The replacement is one character longer than the word, seven instead of six, so the rest of
    // the text moves and later positions must follow.
    QTest::newRow("replacement of several words")
        << "whatis this" << L{change} << QStringList{"what is"} << "what is this"
        << QStringList{"whatis"};
    // "thw" is no word either, but checking resumes behind the replacement, so it raises no
    // question.
    QTest::newRow("replacement is not checked again")
        << "teh cat" << L{change} << QStringList{"thw"} << "thw cat" << QStringList{"teh"};
    QTest::newRow("add") << "zorp and zorp" << L{add} << QStringList{""} << "zorp and zorp"
                         << QStringList{"zorp"};
    // Cancel at "qestion" ends the check: the first "teh" is already changed, and the last one is
    // neither changed nor asked about.
    QTest::newRow("cancel keeps changes so far")
        << "teh qestion teh" << L{change, cancel} << QStringList{"the", ""} << "the qestion teh"
        << QStringList{"teh", "qestion"};
    QTest::newRow("markup left alone")
        << "<b>teh</b> &nbsp; NATO x@y.org" << L{change} << QStringList{"the"}
        << "<b>the</b> &nbsp; NATO x@y.org" << QStringList{"teh"};
}

void TestSpelling::dialogChoices() {
    QFETCH(QString, text);
    QFETCH(QList<int>, actions);
    QFETCH(QStringList, replacements);
    QFETCH(QString, expected);
    QFETCH(QStringList, asked);
    SpellFolder dicts;
    auto checker = openChecker(dicts.setup());
    ScriptedSpelling dialog;
    // The whole script is queued before the run, because checkText asks its questions and returns
    // only when the text is finished. Each action needs a replacement at the same index, even an
    // empty one.
    for (int i = 0; i < actions.size(); ++i)
        dialog.then(static_cast<Action>(actions[i]), replacements[i]);
    test::ScriptedInteraction ui;
    SpellRun run(*checker, dialog, ui);
    QCOMPARE(run.checkText(text), expected);
    QCOMPARE(dialog.words, asked);
    QCOMPARE(dialog.unscripted, 0);
    // The dialog is the sole contact with the user here; a message box would have been recorded in
    // calls.
    QVERIFY(ui.calls.isEmpty());
}

// Change all and Ignore all are remembered by the SpellRun, across several texts, and not by the
// checker. The second half proves this by starting a new run on the same checker.
void TestSpelling::changeAllAndIgnoreAllLastForTheRun() {
    SpellFolder dicts;
    auto checker = openChecker(dicts.setup());
    ScriptedSpelling dialog;
    dialog.then(Action::ChangeAll, QStringLiteral("the")).then(Action::IgnoreAll);
    test::ScriptedInteraction ui;
    SpellRun run(*checker, dialog, ui);
    QCOMPARE(run.checkText(QStringLiteral("teh cat")), QStringLiteral("the cat"));
    QCOMPARE(run.checkText(QStringLiteral("zorp and teh dog")), QStringLiteral("zorp and the dog"));
    // Both words were settled in the earlier texts, so this one is corrected without a question.
    QCOMPARE(run.checkText(QStringLiteral("teh zorp, teh")), QStringLiteral("the zorp, the"));
    QCOMPARE(dialog.words, (QStringList{"teh", "zorp"}));
    // The suggestions shown with the first question, for "teh", have to begin with "the".
    QCOMPARE(dialog.suggested.first().first(), QStringLiteral("the"));

    // The next command asks again: nothing was kept in the dictionary.
    ScriptedSpelling again;
    again.ignoreTheRest();
    SpellRun next(*checker, again, ui);
    QCOMPARE(next.checkText(QStringLiteral("teh zorp")), QStringLiteral("teh zorp"));
    QCOMPARE(again.words, (QStringList{"teh", "zorp"}));
}

void TestSpelling::addToDictionaryLastsAcrossRuns() {
    SpellFolder dicts;
    // Shared by both halves, so the single recorded call at the end also shows that the successful
    // runs displayed nothing.
    test::ScriptedInteraction ui;
    {
        auto checker = openChecker(dicts.setup());
        ScriptedSpelling dialog;
        dialog.then(Action::AddToDictionary);
        SpellRun run(*checker, dialog, ui);
        // The first "Tobrin" is added to the dictionary, so the second one in the same text is no
        // longer asked about.
        QCOMPARE(run.checkText(QStringLiteral("Tobrin and Tobrin")),
                 QStringLiteral("Tobrin and Tobrin"));
        QCOMPARE(dialog.words, QStringList{"Tobrin"});
    }
    auto checker = openChecker(dicts.setup()); // as after the program started again
    ScriptedSpelling dialog;
    SpellRun run(*checker, dialog, ui);
    run.checkText(QStringLiteral("Tobrin is here"));
    QVERIFY(dialog.words.isEmpty());

    // A list that cannot be written is shown; the check goes on.
    spelling::Setup setup = dicts.setup();
    setup.personalWordList = QStringLiteral("/proc/tobrin-no-such-folder/words.txt");
    auto unwritable = openChecker(setup);
    ScriptedSpelling adding;
    // Two answers suffice for three unknown words: although saving "zorp" fails, it is accepted
    // for the session, so its second occurrence raises no question.
    adding.then(Action::AddToDictionary).then(Action::Change, QStringLiteral("the"));
    SpellRun failing(*unwritable, adding, ui);
    QCOMPARE(failing.checkText(QStringLiteral("zorp teh zorp")), QStringLiteral("zorp the zorp"));
    // The DbError from the personal list ends up as one critical message, and not as an exception
    // out of checkText.
    QCOMPARE(ui.calls.size(), 1);
    QCOMPARE(ui.calls.first().icon, UserInteraction::Icon::Critical);
}

void TestSpelling::asYouTypeOptionIsKeptInTheSettingsFile() {
    QTemporaryDir root;
    const QString ini = root.filePath(QStringLiteral("Tobrin.ini"));
    QVERIFY(spelling::checksAsYouType(ini)); // on by default, no file made
    QVERIFY(!QFile::exists(ini));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A foreign section with a blank before its key. Setting the option must leave these bytes
    // exactly as they are, so a writer that reformats the whole file would fail below.
    f.write("[filesec]\n 0=/tmp/a.tbd\n");
    f.close();
    spelling::setChecksAsYouType(ini, false);
    QVERIFY(!spelling::checksAsYouType(ini));
    spelling::setChecksAsYouType(ini, true);
    QVERIFY(spelling::checksAsYouType(ini));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    QVERIFY(kept.startsWith("[filesec]\n 0=/tmp/a.tbd\n"));
    QVERIFY(kept.contains("asyoutype=1"));
}

// Uses the dictionaries of the machine instead of a written one, so it is skipped where en_US is
// absent.
void TestSpelling::installedEnglishDictionaryIsFound() {
    const auto installed =
        spelling::findDictionary(spelling::systemDictionaryFolders(), {QStringLiteral("en_US")});
    // A result alone is not enough, since the search may fall back to another English dictionary,
    // whose words and name would differ.
    if (!installed || installed->name != QLatin1String("en_US"))
        QSKIP("no en_US dictionary is installed");
    auto checker =
        SpellChecker::open({spelling::systemDictionaryFolders(), {QStringLiteral("en_US")}, {}});
    QVERIFY(checker);
    QCOMPARE(checker->dictionaryName(), QStringLiteral("en_US"));
    QVERIFY(checker->isCorrect(QStringLiteral("question")));
    QVERIFY(checker->isCorrect(QStringLiteral("doesn\u2019t")));
    QVERIFY(!checker->isCorrect(QStringLiteral("qestion")));
    QVERIFY(checker->suggestions(QStringLiteral("qestion")).contains(QStringLiteral("question")));
}

// Runs without a GUI application object, so no display is needed. The .moc file is included
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
