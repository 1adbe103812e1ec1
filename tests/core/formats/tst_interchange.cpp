/*
 * Checks the reading and writing of question files in the GIFT, Moodle XML and Aiken formats,
 * along with the helpers for HTML, category names and file names. Most tests hand bytes to a
 * reader and inspect the outcome: either a refusal of the whole file, or a result with the items
 * read, the questions skipped with line and reason, and notes on details left out. Skipped
 * questions are placed between good ones to show that reading goes on after them. The writing
 * tests cover escaping, by reading the output back, and the check made before an item is written.
 */
#include "formats/Interchange.h"
#include "formats/InterchangeText.h"

#include <QStringEncoder>
#include <QtTest>

using namespace tobrin;
using namespace tobrin::interchange;

namespace {

// Returns a pointer into r.items, valid only while that result lives unchanged. It is null when no
// item starts at the line, so callers verify it before they use it.
const Item* itemAt(const ReadResult& r, qint64 line) {
    for (const Item& item : r.items)
        if (item.line == line)
            return &item;
    return nullptr;
}

// An empty string means that nothing was skipped at that line; a comparison with an expected
// reason then fails and shows the gap.
QString reasonAt(const ReadResult& r, qint64 line) {
    for (const Finding& f : r.skipped)
        if (f.line == line)
            return f.text;
    return {};
}

QByteArray quiz(const QByteArray& questions) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + questions + "\n</quiz>\n";
}

} // namespace

class TestInterchange : public QObject {
    Q_OBJECT
private slots:
    void formatsByNameAndKey_data();
    void formatsByNameAndKey();
    void turnsHtmlIntoPlainText_data();
    void turnsHtmlIntoPlainText();
    void plainTextSurvivesHtml_data();
    void plainTextSurvivesHtml();
    void readsGiftInPlatformStyles();
    void skipsGiftQuestionsABankCannotHold_data();
    void skipsGiftQuestionsABankCannotHold();
    void stripsGiftFormatMarkers_data();
    void stripsGiftFormatMarkers();
    void giftEscapesRoundTrip();
    void readsCarriedFields_data();
    void readsCarriedFields();
    void mapsCategoriesToTests_data();
    void mapsCategoriesToTests();
    void readsMoodleXml();
    void skipsMoodleQuestionsABankCannotHold_data();
    void skipsMoodleQuestionsABankCannotHold();
    void readsMoodleXmlInItsEncoding_data();
    void readsMoodleXmlInItsEncoding();
    void refusesHostileXml_data();
    void refusesHostileXml();
    void readsAiken();
    void skipsBrokenAiken_data();
    void skipsBrokenAiken();
    void saysWhatCannotBeWritten_data();
    void saysWhatCannotBeWritten();
    void readsUtf16ByItsByteOrderMark_data();
    void readsUtf16ByItsByteOrderMark();
    void refusesWhatIsNotText_data();
    void refusesWhatIsNotText();
};

void TestInterchange::formatsByNameAndKey_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format"); // -1: none
    // The extension is matched whatever its case.
    QTest::newRow("csv") << "a/b.CSV" << int(Format::Csv);
    QTest::newRow("gift") << "q.gift" << int(Format::Gift);
    QTest::newRow("xml") << "quiz.xml" << int(Format::MoodleXml);
    QTest::newRow("aiken") << "q.aiken" << int(Format::Aiken);
    // A .txt name does not settle the format, so no format is returned and the caller has to find
    // it another way.
    QTest::newRow("txt is either") << "q.txt" << -1;
    QTest::newRow("no extension") << "questions" << -1;
}

void TestInterchange::formatsByNameAndKey() {
    QFETCH(QString, path);
    QFETCH(int, format);
    const std::optional<Format> f = formatOfPath(path);
    QCOMPARE(f ? int(*f) : -1, format);
    // The key of each format found must lead back to that same format; the rows without a format
    // have no key to try.
    if (f)
        QCOMPARE(formatFromKey(QLatin1String(info(*f).key)), f);
}

void TestInterchange::turnsHtmlIntoPlainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QStringList>("pictures");
    // The end of a paragraph gives one line break, and the line end and blanks between the two
    // tags add nothing to it.
    QTest::newRow("paragraphs") << "<p>One</p>\n  <p>Two</p>"
                                << "One\nTwo" << QStringList();
    QTest::newRow("breaks") << "a<br>b<br/>c<BR />"
                            << "a\nb\nc\n"
                            << QStringList();
    QTest::newRow("blanks fold") << "  a \n\t b  "
                                 << "a b" << QStringList();
    // Named, decimal and hexadecimal entities are decoded, while an unknown one stays exactly as
    // typed, with its ampersand and semicolon.
    QTest::newRow("entities") << "&lt;x&gt; &amp; &quot;&#233;&#x263A;&nbsp;&bogus;"
                              << "<x> & \"é☺ &bogus;" << QStringList();
    QTest::newRow("inline tags") << "<b>bold</b> <span class=\"x\">and</span> <i>it</i>"
                                 << "bold and it" << QStringList();
    // The content of style and script is dropped up to the closing tag. The "<b" in "a<b" lies
    // inside the script and must not be taken for the start of a bold tag.
    QTest::newRow("script, style and comments")
        << "<style>p{}</style>a<!-- <p>no</p> --><script>if (a<b) x();</script>b"
        << "ab" << QStringList();
    // The ">" inside the quoted alt text does not end the tag. The picture's source is reported as
    // written, with %20 still in place; decoding it is left to whoever looks up the file.
    QTest::newRow("picture") << "<p>See <img alt='a > b' src=\"@@PLUGINFILE@@/a%20b.png\"></p>"
                             << "See" << QStringList{"@@PLUGINFILE@@/a%20b.png"};
    // A "<" followed by a blank does not open a tag, so sums and comparisons in a question
    // survive.
    QTest::newRow("a lone angle bracket") << "1 < 2"
                                          << "1 < 2" << QStringList();
    QTest::newRow("unclosed tag") << "text<p"
                                  << "text" << QStringList();
}

void TestInterchange::turnsHtmlIntoPlainText() {
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QFETCH(QStringList, pictures);
    QStringList sources;
    // Both sides are trimmed, so these rows fix the breaks and blanks inside the text but not
    // those at its ends; the exact ends are covered by plainTextSurvivesHtml.
    QCOMPARE(htmlToPlainText(html, &sources).trimmed(), plain.trimmed());
    QCOMPARE(sources, pictures);
}

void TestInterchange::plainTextSurvivesHtml_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("markup characters") << "a < b & c > d <p>";
    // Reading HTML folds runs of blanks and drops those at the ends, so plainTextToHtml has to
    // write them in a form that does not fold.
    QTest::newRow("blanks everywhere") << "  two  spaces, a tab\there ";
    QTest::newRow("line breaks") << "\nfirst\n\nthird\n";
    // The ampersand of the text must itself be escaped. Written as it stands, "&amp;" would come
    // back as a plain "&".
    QTest::newRow("entity-like text") << "&amp; is &lt; written";
    QTest::newRow("non-ASCII") << "Größe – 東京 😀";
}

void TestInterchange::plainTextSurvivesHtml() {
    QFETCH(QString, text);
    // Nothing is trimmed here: each blank and line break has to come back as it was.
    QCOMPARE(htmlToPlainText(plainTextToHtml(text)), text);
}

void TestInterchange::readsGiftInPlatformStyles() {
    // Written the way learning platforms write and teachers type GIFT.
    const QByteArray gift = R"(// question: 1  name: Capital
// exported from a course
$CATEGORY: $course$/top/Default for Geography/Europe

::Capital::[html]<p>What is the capital of <b>France</b>?</p>{
	=Paris
	~Lyon
	~Marseille#Wrong city
	####<p>Paris has been the capital since 987.</p>
}

// comment lines do not separate questions
::Sun
:: The sun is a star.
// a comment inside
{TRUE}

::Flat::The earth is flat.{FALSE####It is not.}

What does the escape \{\} \= \~ \# \: mean?\nNothing.{=Braces and signs ~Nothing at all}

$CATEGORY: Rivers

::Longest::Name the longest river.{=Nile =The Nile}

::Essay::Describe a river delta.{}

::Pairs::Match the river to its country.{
=Thames -> England
=Seine -> France
=Tiber -> Italy
}
)";
    const ReadOutcome o = readGift(gift);
    QVERIFY(!o.refusal);
    const ReadResult& r = o.result;

    // Items are found by the line on which their question starts, so one misread question does not
    // shift the checks of the others.
    const Item* capital = itemAt(r, 5);
    QVERIFY(capital);
    QCOMPARE(capital->refCode, QStringLiteral("Capital"));
    QCOMPARE(capital->question, QStringLiteral("What is the capital of France?"));
    QCOMPARE(capital->qType, QStringLiteral("mc"));
    QCOMPARE(capital->answers[0], QStringLiteral("Paris"));
    QCOMPARE(capital->answers[2], QStringLiteral("Marseille"));
    // An item has five places for answers; the ones a question does not use stay empty.
    QCOMPARE(capital->answers[3], QString());
    // The right answer is kept as a letter for its position: "=Paris" comes first, hence A.
    QCOMPARE(capital->correct, QStringLiteral("A"));
    // Text after "####" is feedback on the whole question and goes to the notes. It has no marker
    // of its own, so the [html] of the question applies and the paragraph tags are removed.
    QCOMPARE(capital->notes, QStringLiteral("Paris has been the capital since 987."));
    // The context and "top" are cut from the category, while deeper levels stay joined by a slash.
    // A category holds for the questions after it until the next one.
    QCOMPARE(capital->tests, QStringList{"Default for Geography/Europe"});

    const Item* sun = itemAt(r, 13);
    QVERIFY(sun);
    QCOMPARE(sun->refCode, QStringLiteral("Sun"));
    QCOMPARE(sun->question, QStringLiteral("The sun is a star."));
    QCOMPARE(sun->qType, QStringLiteral("tf"));
    // GIFT gives just TRUE or FALSE; the reader supplies the two answers in this fixed order, so
    // TRUE is always A and FALSE B.
    QCOMPARE(sun->answers[0], QStringLiteral("True"));
    QCOMPARE(sun->answers[1], QStringLiteral("False"));
    QCOMPARE(sun->correct, QStringLiteral("A"));

    const Item* flat = itemAt(r, 18);
    QVERIFY(flat);
    QCOMPARE(flat->correct, QStringLiteral("B"));
    QCOMPARE(flat->notes, QStringLiteral("It is not."));

    const Item* escapes = itemAt(r, 20);
    QVERIFY(escapes);
    // The backslashes are removed from the escaped signs. In the raw string "\n" is two
    // characters, a backslash and an n, which GIFT defines as a line break.
    QCOMPARE(escapes->question, QStringLiteral("What does the escape {} = ~ # : mean?\nNothing."));
    QCOMPARE(escapes->refCode, QString());
    QCOMPARE(escapes->answers[0], QStringLiteral("Braces and signs"));

    const Item* river = itemAt(r, 24);
    QVERIFY(river);
    // A block with right answers only is a short answer question. Its type is "sa", its key is
    // "s", and the accepted answers are stored one after another in square brackets.
    QCOMPARE(river->qType, QStringLiteral("sa"));
    QCOMPARE(river->correct, QStringLiteral("s"));
    QCOMPARE(river->reqComp, QStringLiteral("[Nile][The Nile]"));
    QCOMPARE(river->tests, QStringList{"Rivers"});

    // An empty block makes an essay, which shares the type "sa" but has no accepted answers.
    const Item* essay = itemAt(r, 26);
    QVERIFY(essay);
    QCOMPARE(essay->qType, QStringLiteral("sa"));
    QCOMPARE(essay->reqComp, QString());

    // Six items and one skipped question account for all seven in the text.
    QCOMPARE(r.items.size(), 6);
    QCOMPARE(r.skipped.size(), 1);
    QCOMPARE(reasonAt(r, 28), QStringLiteral("Matching questions cannot be held."));
    // The feedback on a wrong answer is not kept, and the summary says so.
    QCOMPARE(r.notes.size(), 1);
    QCOMPARE(r.notes.first().line, 5);
}

void TestInterchange::skipsGiftQuestionsABankCannotHold_data() {
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("reason");
    QTest::newRow("six answers") << QByteArray("Q{=a ~b ~c ~d ~e ~f}")
                                 << "More than five answers cannot be held.";
    // The wrong answer makes the difference: with "=a =b" alone this would be a short answer
    // question with two accepted answers.
    QTest::newRow("several right")
        << QByteArray("Q{=a =b ~c}") << "Several right answers cannot be held.";
    // Two halves make up full marks here, and a wrong choice costs marks; an item has room for one
    // right letter only.
    QTest::newRow("partial credit")
        << QByteArray("Q{~%50%a ~%50%b ~%-50%c}") << "Partial credit cannot be held.";
    QTest::newRow("numerical") << QByteArray("Q{#3.14:0.01}")
                               << "Numerical questions cannot be held.";
    QTest::newRow("cloze") << QByteArray("A {=a ~b} and B {=c ~d}")
                           << "Several answer blocks (cloze) cannot be held.";
    QTest::newRow("description") << QByteArray("Only text here.")
                                 << "It has no answers: a description, not a question.";
    // The blank line after the question ends it, so an unclosed block does not swallow the
    // question that follows.
    QTest::newRow("unclosed") << QByteArray("Q{=a ~b") << "The answers are not closed by \"}\".";
    // Accepted answers are stored as "[...][...]", so a "]" inside one would end it too early.
    QTest::newRow("bracket in an accepted answer")
        << QByteArray("Q{=a]b}") << "An accepted answer holds \"]\".";
    // 256 characters are one more than an answer can hold. The reason names the answer by its
    // letter.
    QTest::newRow("answer too long") << "Q{=" + QByteArray(256, 'x') + " ~b}"
                                     << "Answer A is longer than 255 characters.";
}

void TestInterchange::skipsGiftQuestionsABankCannotHold() {
    QFETCH(QByteArray, gift);
    QFETCH(QString, reason);
    // The question to skip stands between two that are read.
    const ReadResult r = readGift("::A::Before{T}\n\n" + gift + "\n\n::B::After{F}\n").result;
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(r.items.at(1).line, 5);
    QCOMPARE(r.skipped.size(), 1);
    QCOMPARE(r.skipped.first().line, 3);
    QCOMPARE(r.skipped.first().text, reason);
}

void TestInterchange::stripsGiftFormatMarkers_data() {
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("reqComp");
    QTest::addColumn<QString>("notes");
    const QStringList blueRed = {"blue", "red"};
    QTest::newRow("[plain] answer") << QByteArray("Q{=[plain]blue ~red}") << "Q" << blueRed << ""
                                    << "";
    QTest::newRow("[markdown] answer")
        << QByteArray("Q{=blue ~[markdown]red}") << "Q" << blueRed << ""
        << "";
    // Weights of 100 and 0 percent mean plainly right and wrong, so they are accepted. The marker
    // is still found after a weight, with or without a blank between them.
    QTest::newRow("[moodle] answer after a weight")
        << QByteArray("Q{=%100%[moodle]blue ~%0% [moodle]red}") << "Q" << blueRed << ""
        << "";
    QTest::newRow("[html] answer") << QByteArray("Q{=[html]<b>blue</b> &amp; green ~red}") << "Q"
                                   << QStringList{"blue & green", "red"} << ""
                                   << "";
    QTest::newRow("upper-case marker") << QByteArray("Q{=[PLAIN]blue ~red}") << "Q" << blueRed << ""
                                       << "";
    // Marked as plain, the tags are part of the answer and stay; the [html] row before loses them.
    QTest::newRow("[plain] keeps markup") << QByteArray("Q{=[plain]<b>blue</b> ~red}") << "Q"
                                          << QStringList{"<b>blue</b>", "red"} << ""
                                          << "";
    // With right answers only, the texts go to reqComp and the answer places stay empty. Each
    // accepted answer is read by its own marker.
    QTest::newRow("accepted answers") << QByteArray("Q{=[plain]Paris =[html]<i>paris</i>}") << "Q"
                                      << QStringList() << "[Paris][paris]"
                                      << "";
    QTest::newRow("[html] feedback")
        << QByteArray("Q{=blue ~red ####[html]<p>Well &amp; good</p>}") << "Q" << blueRed << ""
        << "Well & good";
    QTest::newRow("[plain] feedback")
        << QByteArray("Q{=blue ~red ####[plain]<p>as typed</p>}") << "Q" << blueRed << ""
        << "<p>as typed</p>";
    // Only the marker goes; the Markdown signs themselves stay as typed.
    QTest::newRow("[markdown] feedback of true/false")
        << QByteArray("Q{T####[markdown]*Sure*}") << "Q" << QStringList{"True", "False"} << ""
        << "*Sure*";
    // A block that holds feedback but no answers is still an essay, not a description.
    QTest::newRow("[moodle] feedback of an essay")
        << QByteArray("Q{####[moodle]Grade kindly}") << "Q" << QStringList() << ""
        << "Grade kindly";
    QTest::newRow("[html] question")
        << QByteArray("[html]<p>Q &lt; R</p>{=blue ~red}") << "Q < R" << blueRed << ""
        << "";
    QTest::newRow("[markdown] question")
        << QByteArray("::T::[markdown]*Q*{=blue ~red}") << "*Q*" << blueRed << ""
        << "";
    // The marker of the question is the default of its answers; one of their
    // own wins.
    QTest::newRow("[html] question, [plain] answer")
        << QByteArray("[html]<b>Q</b>{=<i>blue</i> ~[plain]<i>red</i>}") << "Q"
        << QStringList{"blue", "<i>red</i>"} << ""
        << "";
    // A marker counts only at the start of a text; later on, it is ordinary text.
    QTest::newRow("marker inside, not at the start")
        << QByteArray("Q{=blue [plain] ~red}") << "Q" << QStringList{"blue [plain]", "red"} << ""
        << "";
}

void TestInterchange::stripsGiftFormatMarkers() {
    QFETCH(QByteArray, gift);
    QFETCH(QString, question);
    QFETCH(QStringList, answers);
    QFETCH(QString, reqComp);
    QFETCH(QString, notes);
    const ReadResult r = readGift(gift).result;
    // The counts are checked first, because first() must not be called on an empty list.
    QCOMPARE(r.skipped.size(), 0);
    QCOMPARE(r.items.size(), 1);
    const Item& item = r.items.first();
    QCOMPARE(item.question, question);
    // Unused places are left out, so a row needs to list only the answers that are filled.
    QStringList read;
    for (const QString& a : item.answers)
        if (!a.isEmpty())
            read << a;
    QCOMPARE(read, answers);
    QCOMPARE(item.reqComp, reqComp);
    QCOMPARE(item.notes, notes);
}

void TestInterchange::giftEscapesRoundTrip() {
    // Each text holds characters that mean something in GIFT. If one were written without
    // escaping, reading it back would change a field, add an answer or lose the question.
    Item item;
    item.qType = QStringLiteral("mc");
    item.refCode = QStringLiteral("a::b \\ c");
    // At the start of a line "//" would make a comment. The backslash followed by n and the real
    // line break after it have to come back as two different things.
    item.question = QStringLiteral("// [html] x = {y} ~ #z: \\n\nline");
    item.answers = {QStringLiteral("=1"),
                    QStringLiteral("~2#"),
                    QStringLiteral("{3}"),
                    QStringLiteral("[html]<b>4</b>"),
                    {}};
    item.correct = QStringLiteral("B");
    item.notes = QStringLiteral("[plain]#### notes");
    // The list takes a pointer to the item, so the item has to live until writeGift returns. The
    // text beside it is the test name, expected back in tests.
    const QByteArray written = writeGift({{&item, QStringLiteral("Unit/1")}});
    const ReadResult r = readGift(written).result;
    QCOMPARE(r.skipped.size(), 0);
    QCOMPARE(r.items.size(), 1);
    const Item& back = r.items.first();
    QCOMPARE(back.question, item.question);
    QCOMPARE(back.refCode, item.refCode);
    // This compares all five places, including the empty last one.
    QCOMPARE(back.answers, item.answers);
    QCOMPARE(back.correct, item.correct);
    QCOMPARE(back.notes, item.notes);
    QCOMPARE(back.tests, QStringList{"Unit/1"});
}

void TestInterchange::readsCarriedFields_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("tests");
    QTest::addColumn<double>("spaceAns");
    QTest::addColumn<QStringList>("notes");
    // The category comes first in the list, followed by the tests named in comments. "unit 1"
    // differs from "Unit 1" only in case and is not added again. Neither the case of the key nor a
    // missing blank after "//" matters, and the escapes "\:" and "\n" are undone in the value. The
    // comment with the question number gives no note.
    QTest::newRow("GIFT") << int(Format::Gift)
                          << QByteArray("$CATEGORY: $course$/top/Unit 1\n\n"
                                        "// question: 7  name: other tools' comment\n"
                                        "// tobrin-test:Unit 2\n"
                                        "//TOBRIN-TEST: unit 1\n"
                                        "// tobrin-test:Part\\: one\\nand two\n"
                                        "// tobrin-spaceans:2.5\n"
                                        "Q{T}\n")
                          << QStringList{"Unit 1", "Unit 2", "Part: one\nand two"} << 2.5
                          << QStringList();
    // Each field that cannot be used adds a note in file order, but the question is still read and
    // its answer space stays 0. A negative number is turned down like a word.
    QTest::newRow("GIFT, not readable")
        << int(Format::Gift)
        << QByteArray(
               "// tobrin-spaceans:wide\n// tobrin-colour:red\n// tobrin-spaceans:-1\nQ{T}\n")
        << QStringList() << 0.0
        << QStringList{"The answer space \"wide\" is not a number of inches; it was left out.",
                       "\"tobrin-colour:red\" is not a field this program knows; it was left out.",
                       "The answer space \"-1\" is not a number of inches; it was left out."};
    // A tag without the program's prefix is passed over silently. Blanks around a tag's text do
    // not matter, and ".5" is read as 0.5.
    QTest::newRow("Moodle XML")
        << int(Format::MoodleXml)
        << quiz("<question type=\"category\"><category><text>$course$/top/Unit 1</text>"
                "</category></question>"
                "<question type=\"truefalse\"><questiontext><text>Q</text></questiontext>"
                "<answer fraction=\"100\"><text>true</text></answer>"
                "<answer fraction=\"0\"><text>false</text></answer>"
                "<tags><tag><text>geography</text></tag><tag><text>tobrin-test:Unit 2</text></tag>"
                "<tag><text> tobrin-spaceans:.5 </text></tag>"
                "<tag><text>tobrin-picheight:3</text></tag></tags></question>")
        << QStringList{"Unit 1", "Unit 2"} << 0.5 << QStringList();
}

void TestInterchange::readsCarriedFields() {
    QFETCH(int, format);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, tests);
    QFETCH(double, spaceAns);
    QFETCH(QStringList, notes);
    const ReadOutcome o = read(Format(format), file);
    QVERIFY(!o.refusal);
    QCOMPARE(o.result.items.size(), 1);
    const Item& item = o.result.items.first();
    QCOMPARE(item.tests, tests);
    QCOMPARE(item.spaceAns, spaceAns);
    // A print size without a picture is not kept.
    QCOMPARE(item.picHeight, 0.0);
    // Collects the note texts in order, so one comparison checks their number, order and wording.
    QStringList said;
    for (const Finding& f : o.result.notes)
        said << f.text;
    QCOMPARE(said, notes);
}

void TestInterchange::mapsCategoriesToTests_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("test");
    QTest::newRow("course top") << "$course$/top/Unit 1"
                                << "Unit 1";
    QTest::newRow("nested") << "$course$/top/Default for X/Unit 2"
                            << "Default for X/Unit 2";
    QTest::newRow("no context") << "Unit 3"
                                << "Unit 3";
    // A doubled slash stands for a slash inside a name, so "A//B" is one level called "A/B" and
    // not two levels.
    QTest::newRow("escaped slash") << "$course$/top/A//B"
                                   << "A/B";
    // With the context and "top" removed nothing is left, so the question belongs to no test.
    QTest::newRow("top only") << "$course$/top"
                              << "";
    // Blanks around each level are removed before the context and "top" are recognised.
    QTest::newRow("blank segments") << " $system$ / top /  Unit 4 "
                                    << "Unit 4";
}

void TestInterchange::mapsCategoriesToTests() {
    QFETCH(QString, category);
    QFETCH(QString, test);
    QCOMPARE(detail::testOfCategory(category), test);
    // Only the test name has to survive the way there and back, since several categories can lead
    // to the same test. An empty name is no test and is not tried.
    if (!test.isEmpty())
        QCOMPARE(detail::testOfCategory(detail::categoryOfTest(test)), test);
}

void TestInterchange::readsMoodleXml() {
    // The same Base64 text stands in the XML below, where line breaks and indentation run through
    // it; both must decode to the same bytes.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5E"
        "rkJggg==");
    const QByteArray xml = quiz(R"(
<question type="multichoice">
  <name><text>Heart &amp; lungs</text></name>
  <questiontext format="html"><text><![CDATA[<p>Which organ <b>pumps</b> blood?</p><p><img src="@@PLUGINFILE@@/heart%20diagram.png" alt=""></p>]]></text>
    <file name="heart diagram.png" path="/" encoding="base64">
      iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5E
      rkJggg==
    </file>
  </questiontext>
  <generalfeedback format="html"><text>&lt;p&gt;Chapter 2&lt;/p&gt;</text></generalfeedback>
  <single>true</single>
  <answer fraction="0" format="html"><text>The liver</text><feedback format="html"><text></text></feedback></answer>
  <answer fraction="100" format="html"><text><![CDATA[The <i>heart</i>]]></text></answer>
</question>
<question type="category"><category><text>$course$/top/Unit 1</text></category></question>
<question type="truefalse">
  <questiontext format="plain_text"><text>Water boils at 100 °C at sea level.</text></questiontext>
  <answer fraction="0"><text>true</text></answer>
  <answer fraction="100"><text>false</text><feedback><text>At sea level it does.</text></feedback></answer>
</question>
<question type="shortanswer">
  <questiontext format="moodle_auto_format"><text>Capital of Peru?</text></questiontext>
  <answer fraction="100"><text>Lima</text></answer>
  <answer fraction="100"><text>lima, peru</text></answer>
</question>
<question type="essay">
  <questiontext format="plain_text"><text>Discuss &lt;photosynthesis&gt;.</text></questiontext>
  <graderinfo format="html"><text>&lt;p&gt;light, water&lt;/p&gt;</text></graderinfo>
</question>)");
    const ReadOutcome o = readMoodleXml(xml);
    // The refusal is optional, so its reason is read only when there is one.
    QVERIFY2(!o.refusal, qPrintable(o.refusal ? o.refusal->reason : QString()));
    const ReadResult& r = o.result;
    QCOMPARE(r.items.size(), 4);
    QCOMPARE(r.skipped.size(), 0);

    const Item& mc = r.items.at(0);
    QCOMPARE(mc.line, 4);
    QCOMPARE(mc.refCode, QStringLiteral("Heart & lungs"));
    QCOMPARE(mc.question, QStringLiteral("Which organ pumps blood?"));
    QCOMPARE(mc.answers[1], QStringLiteral("The heart"));
    // The answer with fraction 100 is the second one, so the key is B whatever the order in the
    // file.
    QCOMPARE(mc.correct, QStringLiteral("B"));
    QCOMPARE(mc.notes, QStringLiteral("Chapter 2"));
    // The question text refers to "heart%20diagram.png" and the file is named "heart diagram.png";
    // the two have to be matched despite the escaped blank.
    QCOMPARE(mc.picName, QStringLiteral("heart diagram.png"));
    QCOMPARE(mc.picture, png);
    // The category comes after this question in the file and applies only to those that follow it.
    QCOMPARE(mc.tests, QStringList());

    const Item& tf = r.items.at(1);
    QCOMPARE(tf.qType, QStringLiteral("tf"));
    QCOMPARE(tf.correct, QStringLiteral("B"));
    QCOMPARE(tf.tests, QStringList{"Unit 1"});

    // Several answers at 100 percent are no obstacle in a short answer question: each becomes one
    // accepted answer.
    QCOMPARE(r.items.at(2).reqComp, QStringLiteral("[Lima][lima, peru]"));
    const Item& essay = r.items.at(3);
    // The XML parser turns the entities into angle brackets. As the format is plain_text, the
    // result is not read as HTML again, which would drop the word as a tag.
    QCOMPARE(essay.question, QStringLiteral("Discuss <photosynthesis>."));
    // The grader's information takes the field that holds accepted answers in other short answer
    // questions.
    QCOMPARE(essay.reqComp, QStringLiteral("light, water"));
    QCOMPARE(essay.correct, QStringLiteral("s"));

    // The true/false feedback is left out, and said to be.
    QCOMPARE(r.notes.size(), 1);
    QCOMPARE(r.picturesSkipped, 0);
}

void TestInterchange::skipsMoodleQuestionsABankCannotHold_data() {
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QString>("reason");
    const QByteArray answer = "<answer fraction=\"%1\"><text>%2</text></answer>";
    // Builds one answer element for each pair of fraction and text. It fills a copy of the
    // pattern, because replace() changes the array it is called on.
    auto answers = [&](const QList<QPair<int, QByteArray>>& list) {
        QByteArray s;
        for (const auto& [fraction, text] : list)
            s += QByteArray(answer).replace("%1", QByteArray::number(fraction)).replace("%2", text);
        return s;
    };
    // The type alone decides here, so an empty element is enough.
    QTest::newRow("matching") << QByteArray("<question type=\"matching\"></question>")
                              << "Matching questions cannot be held.";
    QTest::newRow("numerical") << QByteArray("<question type=\"numerical\"></question>")
                               << "Numerical questions cannot be held.";
    QTest::newRow("cloze") << QByteArray("<question type=\"cloze\"></question>")
                           << "Cloze questions cannot be held.";
    QTest::newRow("several right")
        << "<question type=\"multichoice\"><single>false</single>" +
               answers({{100, "a"}, {100, "b"}, {0, "c"}}) + "</question>"
        << "Several right answers cannot be held.";
    // The row has no "single" element; the fraction of 50 is enough to skip the question.
    QTest::newRow("partial credit")
        << "<question type=\"multichoice\">" + answers({{100, "a"}, {50, "b"}}) + "</question>"
        << "Partial credit cannot be held.";
    QTest::newRow("six answers")
        << "<question type=\"multichoice\">" +
               answers({{100, "a"}, {0, "b"}, {0, "c"}, {0, "d"}, {0, "e"}, {0, "f"}}) +
               "</question>"
        << "More than five answers cannot be held.";
    // Short answers may have several full marks but no partial ones.
    QTest::newRow("short answer at half credit")
        << "<question type=\"shortanswer\">" + answers({{100, "a"}, {50, "b"}}) + "</question>"
        << "Partial credit cannot be held.";
}

void TestInterchange::skipsMoodleQuestionsABankCannotHold() {
    QFETCH(QByteArray, question);
    QFETCH(QString, reason);
    const QByteArray before =
        "<question type=\"essay\"><questiontext format=\"plain_text\"><text>A</text>"
        "</questiontext></question>\n";
    const ReadOutcome o = readMoodleXml(quiz(before + question + "\n" + before));
    QVERIFY(!o.refusal);
    QCOMPARE(o.result.items.size(), 2);
    QCOMPARE(o.result.skipped.size(), 1);
    QCOMPARE(o.result.skipped.first().line, 4);
    QCOMPARE(o.result.skipped.first().text, reason);
}

// The text "café €5" as a file in the encoding it declares.
void TestInterchange::readsMoodleXmlInItsEncoding_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Without a declared encoding, XML is read as UTF-8. The literal is split before the 5,
    // because the hex escape would otherwise take that digit in.
    QTest::newRow("UTF-8, undeclared") << QByteArray()
                                       << QByteArray("caf\xc3\xa9 \xe2\x82\xac"
                                                     "5")
                                       << QStringLiteral("café €5");
    // Latin-1 has no euro sign, so this row uses a text without one.
    QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << QByteArray("caf\xe9 5")
                             << QStringLiteral("café 5");
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
    // tells the two apart.
    QTest::newRow("windows-1252") << QByteArray("windows-1252")
                                  << QByteArray("caf\xe9 \x80"
                                                "5")
                                  << QStringLiteral("café €5");
}

void TestInterchange::readsMoodleXmlInItsEncoding() {
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // The declaration is built by hand, so that the encoding can be left out and the bytes go in
    // without being converted.
    QByteArray xml = "<?xml version=\"1.0\"";
    if (!encoding.isEmpty())
        xml += " encoding=\"" + encoding + "\"";
    xml += "?>\n<quiz>\n<question type=\"essay\"><questiontext format=\"plain_text\"><text>" +
           bytes + "</text></questiontext></question>\n</quiz>\n";
    const ReadOutcome o = readMoodleXml(xml);
    QVERIFY2(!o.refusal, qPrintable(o.refusal ? o.refusal->reason : QString()));
    QCOMPARE(o.result.items.size(), 1);
    QCOMPARE(o.result.items.first().question, expected);
    QCOMPARE(o.result.items.first().line, 3);
}

void TestInterchange::refusesHostileXml_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    // The entity b expands to ten copies of the eight characters in a, and further levels would
    // multiply that again. The document type declaration alone is reason enough to refuse the
    // file, so the result does not depend on how entities are expanded.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaa\">\n"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                      "<quiz><question type=\"essay\"><questiontext><text>&b;</text>"
                      "</questiontext></question></quiz>")
        << "The file declares a document type, which is not read.";
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE quiz SYSTEM \"file:///etc/passwd\"><quiz/>")
        << "The file declares a document type, which is not read.";
    // A hundred levels are opened and properly closed, so the depth is the only thing wrong with
    // this file.
    QTest::newRow("deep nesting") << "<quiz><question type=\"essay\">" +
                                         QByteArray("<x>").repeated(100) +
                                         QByteArray("</x>").repeated(100) + "</question></quiz>"
                                  << "The elements are nested too deeply.";
    QTest::newRow("another document")
        << QByteArray("<html><body/></html>") << "The file is not a Moodle XML quiz.";
    // The empty reason means that the wording is not fixed here; the test then asks only that
    // there is one.
    QTest::newRow("not well formed") << QByteArray("<quiz><question></quiz>") << QString();
    // XML itself knows only five named entities. HTML's nbsp is not among them unless a document
    // type declares it.
    QTest::newRow("unknown entity")
        << QByteArray("<quiz><question type=\"essay\"><questiontext><text>&nbsp;</text>"
                      "</questiontext></question></quiz>")
        << "The file uses an unknown entity.";
    QTest::newRow("empty file") << QByteArray() << "The file is not a Moodle XML quiz.";
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><quiz/>") << QString();
}

void TestInterchange::refusesHostileXml() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    const ReadOutcome o = readMoodleXml(xml);
    QVERIFY(o.refusal);
    if (!reason.isEmpty())
        QCOMPARE(o.refusal->reason, reason);
    QVERIFY(!o.refusal->reason.isEmpty());
    // A refusal covers the whole file, so no items may come with it.
    QVERIFY(o.result.items.isEmpty());
}

void TestInterchange::readsAiken() {
    // The two questions differ in style on purpose: CR LF against LF, "B)" beside "A.", and a
    // question text over two lines, which is joined by a line break.
    const QByteArray aiken = "What is 2 + 2?\r\nA. 3\r\nB) 4\r\nC. 5\r\nANSWER: B\r\n\r\n"
                             "Is this\nthe second?\nA. Yes\nB. No\nANSWER: A\n";
    const ReadResult r = readAiken(aiken).result;
    QCOMPARE(r.skipped.size(), 0);
    QCOMPARE(r.items.size(), 2);
    const Item& first = r.items.at(0);
    QCOMPARE(first.question, QStringLiteral("What is 2 + 2?"));
    QCOMPARE(first.answers[1], QStringLiteral("4"));
    QCOMPARE(first.answers[2], QStringLiteral("5"));
    QCOMPARE(first.correct, QStringLiteral("B"));
    QCOMPARE(first.qType, QStringLiteral("mc"));
    QCOMPARE(r.items.at(1).question, QStringLiteral("Is this\nthe second?"));
    QCOMPARE(r.items.at(1).line, 7);
}

void TestInterchange::skipsBrokenAiken_data() {
    QTest::addColumn<QByteArray>("aiken");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no key") << QByteArray("Q\nA. a\nB. b\n") << "It has no ANSWER line.";
    // C is a valid letter, but the question has only two answers.
    QTest::newRow("key names nothing") << QByteArray("Q\nA. a\nB. b\nANSWER: C\n")
                                       << "The ANSWER line names no answer of the question.";
    QTest::newRow("six answers") << QByteArray("Q\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nANSWER: A\n")
                                 << "More than five answers cannot be held.";
    // The item keeps one letter as its key, so a second one cannot be stored.
    QTest::newRow("two keys") << QByteArray("Q\nA. a\nB. b\nANSWER: A, B\n")
                              << "Several right answers cannot be held.";
}

void TestInterchange::skipsBrokenAiken() {
    QFETCH(QByteArray, aiken);
    QFETCH(QString, reason);
    const ReadResult r =
        readAiken("Before\nA. x\nB. y\nANSWER: A\n\n" + aiken + "\nAfter\nA. x\nB. y\nANSWER: B\n")
            .result;
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(r.skipped.size(), 1);
    QCOMPARE(r.skipped.first().line, 6);
    QCOMPARE(r.skipped.first().text, reason);
}

void TestInterchange::saysWhatCannotBeWritten_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("writable");
    const QStringList two = {"a", "b"};
    QTest::newRow("no type") << int(Format::Gift) << "" << two << "A"
                             << "Q" << false;
    QTest::newRow("one answer") << int(Format::MoodleXml) << "mc" << QStringList{"a"} << "A"
                                << "Q" << false;
    // C is a valid letter, but only A and B are filled.
    QTest::newRow("key on an empty answer") << int(Format::Gift) << "mc" << two << "C"
                                            << "Q" << false;
    // At the start of a GIFT answer "%50%" is a weight, so this text would come back as "off" with
    // half marks.
    QTest::newRow("weight-like answer")
        << int(Format::Gift) << "mc" << QStringList{"%50% off", "b"} << "B"
        << "Q" << false;
    // In GIFT a right answer holding "->" is one pair of a matching question.
    QTest::newRow("arrow in the right answer")
        << int(Format::Gift) << "mc" << QStringList{"a -> b", "c"} << "A"
        << "Q" << false;
    // XML 1.0 does not allow the character U+0001, not even in escaped form.
    QTest::newRow("control character in XML")
        << int(Format::MoodleXml) << "mc" << two << "A" << QStringLiteral("Q\x01") << false;
    QTest::newRow("true/false in Aiken")
        << int(Format::Aiken) << "tf" << QStringList{"True", "False"} << "A"
        << "Q" << false;
    QTest::newRow("two lines in Aiken") << int(Format::Aiken) << "mc" << two << "A"
                                        << "Q\nR" << false;
    // Aiken has no escapes, so a question that looks like "B. Q" would be read as an answer.
    QTest::newRow("answer-like question in Aiken") << int(Format::Aiken) << "mc" << two << "A"
                                                   << "B. Q" << false;
    // A key in lower case is accepted as well.
    QTest::newRow("plain multiple choice") << int(Format::Aiken) << "mc" << two << "b"
                                           << "Q" << true;
    QTest::newRow("true/false in GIFT")
        << int(Format::Gift) << "tf" << QStringList{"True", "False"} << "B"
        << "Q" << true;
}

void TestInterchange::saysWhatCannotBeWritten() {
    QFETCH(int, format);
    QFETCH(QString, type);
    QFETCH(QStringList, answers);
    QFETCH(QString, correct);
    QFETCH(QString, question);
    QFETCH(bool, writable);
    Item item;
    item.qType = type;
    // An item has five answer places, so a row may list at most five; the loop does not check
    // this.
    for (int k = 0; k < answers.size(); ++k)
        item.answers[size_t(k)] = answers.at(k);
    item.correct = correct;
    item.question = question;
    // An empty text means that the item can be written; otherwise it holds the reason, whose
    // wording is not tested here.
    QCOMPARE(cannotWrite(Format(format), item).isEmpty(), writable);
}

void TestInterchange::readsUtf16ByItsByteOrderMark_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    const QString gift = QString::fromUtf8("::T1:: Grüße €? {=ja ~nein}\n");
    const QString aiken = QString::fromUtf8("Grüße €?\nA. ja\nB. nein\nANSWER: A\n");
    const QString xml = QString::fromUtf8(
        "<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"essay\"><questiontext "
        "format=\"plain_text\"><text>Grüße €?</text></questiontext></question>\n</quiz>\n");
    // The row names must end in LE or BE, because the test reads the byte order from its own tag.
    for (const char* order : {"LE", "BE"}) {
        QTest::addRow("GIFT, %s", order) << int(Format::Gift) << gift;
        QTest::addRow("Aiken, %s", order) << int(Format::Aiken) << aiken;
        QTest::addRow("Moodle XML, %s", order) << int(Format::MoodleXml) << xml;
    }
}

// Text saved as UTF-16 with its byte-order mark reads as the same text in UTF-8.
void TestInterchange::readsUtf16ByItsByteOrderMark() {
    QFETCH(int, format);
    QFETCH(QString, text);
    const bool littleEndian = QByteArray(QTest::currentDataTag()).endsWith("LE");
    // The encoder writes a byte-order mark only when asked to. The XML row declares no encoding,
    // so the mark is what tells the reader how to take the bytes.
    QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::WriteBom);
    // The type is spelled out because encode() returns a helper object that does its work only
    // when converted to a byte array.
    const QByteArray utf16 = encoder.encode(text);
    QCOMPARE(utf16.left(2), littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF"));

    const ReadOutcome o = read(Format(format), utf16);
    QVERIFY2(!o.refusal, qPrintable(o.refusal ? o.refusal->reason : QString()));
    QCOMPARE(o.result.items.size(), 1);
    const Item& item = o.result.items.first();
    QCOMPARE(item.question, QString::fromUtf8("Grüße €?"));
    // The UTF-8 reading of the same text is the yardstick for answers, key and line, so the rows
    // need no columns for them.
    const ReadOutcome utf8 = read(Format(format), text.toUtf8());
    QCOMPARE(utf8.result.items.size(), 1);
    QCOMPARE(item.answers, utf8.result.items.first().answers);
    QCOMPARE(item.correct, utf8.result.items.first().correct);
    QCOMPARE(item.line, utf8.result.items.first().line);
}

// Bytes that would otherwise read as one question each.
void TestInterchange::refusesWhatIsNotText_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("holds");
    QTest::newRow("GIFT, NUL bytes")
        << int(Format::Gift) << QByteArray("Q\0\0? {=a ~b}\n", 14) << "NUL bytes";
    QTest::newRow("GIFT, control characters")
        << int(Format::Gift) << QByteArray("Q\x01\x02? {=a ~b}\n") << "control characters";
    // The length, 4 + 5 + 5 + 10 = 24 bytes, has to be given; without it the array would end
    // before the NUL and hold only "Q".
    QTest::newRow("Aiken, NUL bytes")
        << int(Format::Aiken) << QByteArray("Q\0?\nA. x\nB. y\nANSWER: A\n", 24) << "NUL bytes";
    // The escape character starts a terminal colour or style code; it counts as a control
    // character, although the rest of the code is printable.
    QTest::newRow("Aiken, control characters")
        << int(Format::Aiken) << QByteArray("Q\x1B[1m?\nA. x\nB. y\nANSWER: A\n")
        << "control characters";
}

void TestInterchange::refusesWhatIsNotText() {
    QFETCH(int, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, holds);
    const ReadOutcome o = read(Format(format), bytes);
    QVERIFY(o.refusal);
    // The reason has to say both that the file is not text and which kind of byte was found, so
    // the two parts are looked for separately.
    QVERIFY2(o.refusal->reason.contains(QStringLiteral("not a text file")) &&
                 o.refusal->reason.contains(holds),
             qPrintable(o.refusal->reason));
    QVERIFY(o.result.items.isEmpty());
}

QTEST_GUILESS_MAIN(TestInterchange)
#include "tst_interchange.moc"
