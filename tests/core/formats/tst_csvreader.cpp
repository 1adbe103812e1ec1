/*
 * Checks the CSV import from raw bytes to finished questions: whether bytes are text at all, which
 * encoding they use, how text splits into values, and how values group into questions of fifteen.
 * Qt Test runs each slot ending in _data first and then calls its partner once per row, so the two
 * names must stay in step. The tests that feed input in pieces reuse the rows of the whole-text
 * tests, so that both ways of reading are held to the same results.
 */
#include "formats/CsvReader.h"

#include <QtTest>

#include <memory>

using namespace tobrin;

class TestCsvReader : public QObject {
    Q_OBJECT
private slots:
    void readsValues_data();
    void readsValues();
    void groupsFifteenValuesWhateverTheLines();
    void fillsAShortLastQuestion();
    void decodesUtf8ElseWindows1252_data();
    void decodesUtf8ElseWindows1252();
    void boundsAnOverlongValue();
    void tellsTextFromOtherBytes_data();
    void tellsTextFromOtherBytes();
    void readsValuesInPieces_data();
    void readsValuesInPieces();
    void dropsBlanksAtTheEndOfAnOverlongValue_data();
    void dropsBlanksAtTheEndOfAnOverlongValue();
    void decodesInPieces_data();
    void decodesInPieces();
    void checksTextInPieces_data();
    void checksTextInPieces();
};

namespace {

// The text given to a reader `size` characters at a time.
std::function<QString()> inPieces(const QString& text, qsizetype size) {
    // The position is shared because the lambda is not mutable and std::function may copy it;
    // copies then go on from the same place. Past the end, mid() returns an empty string on each
    // further call.
    auto at = std::make_shared<qsizetype>(0);
    return [text, size, at] {
        const QString piece = text.mid(*at, size);
        *at += piece.size();
        return piece;
    };
}

// Takes the reader by reference, so the caller can still ask for its position afterwards.
QStringList allValues(csv::CsvReader& reader) {
    QStringList read;
    while (!reader.atEnd())
        read << reader.nextValue();
    return read;
}

} // namespace

void TestCsvReader::readsValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("commas and line ends separate")
        << QStringLiteral("a,b\nc\r\nd\re") << QStringList{"a", "b", "c", "d", "e"};
    // Only outer blanks go: "\tb c " loses its tab and its last blank but keeps the one between b
    // and c.
    QTest::newRow("blanks before a value skipped, after an unquoted one dropped")
        << QStringLiteral("  a  ,\tb c ") << QStringList{"a", "b c"};
    // A comma promises another value. After "a," the second comma closes one empty value and the
    // line end closes another; the comma after b does the same at the end of the text.
    QTest::newRow("empty values between commas and before a line end")
        << QStringLiteral("a,,\nb,") << QStringList{"a", "", "", "b", ""};
    // A line holding only blanks counts as empty too, and yields no value.
    QTest::newRow("empty lines between values skipped")
        << QStringLiteral("a\n\n  \nb\n\n") << QStringList{"a", "b"};
    QTest::newRow("quoted comma, doubled quote and line end")
        << QStringLiteral("\"x, \"\"y\"\"\nz\",w")
        << QStringList{QStringLiteral("x, \"y\"\nz"), "w"};
    QTest::newRow("quoted value keeps its blanks; text after the closing quote dropped")
        << QStringLiteral("\" a \"junk,\"\"") << QStringList{" a ", ""};
    QTest::newRow("unclosed quote runs to the end")
        << QStringLiteral("\"a,b\nc") << QStringList{QStringLiteral("a,b\nc")};
    QTest::newRow("a quote inside an unquoted value is kept")
        << QStringLiteral("5\" disk,b") << QStringList{"5\" disk", "b"};
    // atEnd() has to be true before the first nextValue(), or the loop would read one empty value.
    QTest::newRow("nothing") << QString() << QStringList{};
}

void TestCsvReader::readsValues() {
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    csv::CsvReader reader(text);
    QStringList read;
    while (!reader.atEnd())
        read << reader.nextValue();
    QCOMPARE(read, values);
}

void TestCsvReader::groupsFifteenValuesWhateverTheLines() {
    // The example line of the import (14 commas), then one question spread
    // over three lines.
    const QByteArray bytes = "\"What is 2+2?\", 3, 4, 5,,,B,,,,mc,1,,,\n"
                             "q2,a,b,c,d,e\nA,r,n,p\nmc,0,,1,2\n";
    // Grouping counts values, not lines: the second question takes 6 + 4 + 5 = 15 values from its
    // three lines. In the first, 14 commas make 15 values, the last one empty and closed by the
    // line end.
    const QList<QStringList> questions = csv::readQuestions(bytes);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.at(0), (QStringList{"What is 2+2?", "3", "4", "5", "", "", "B", "", "", "",
                                           "mc", "1", "", "", ""}));
    QCOMPARE(questions.at(1), (QStringList{"q2", "a", "b", "c", "d", "e", "A", "r", "n", "p", "mc",
                                           "0", "", "1", "2"}));
}

void TestCsvReader::fillsAShortLastQuestion() {
    csv::CsvReader reader(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\nlast,x\n"));
    // The same list is passed to each call on purpose, so leftovers of the first question would
    // show up in the short second one.
    QStringList values;
    QVERIFY(reader.nextQuestion(values));
    QVERIFY(!reader.lastQuestionWasShort());
    QVERIFY(reader.nextQuestion(values));
    QVERIFY(reader.lastQuestionWasShort());
    // The missing fields are empty, not the previous question's values.
    QCOMPARE(values.size(), csv::kValuesPerQuestion);
    QCOMPARE(values.mid(0, 3), (QStringList{"last", "x", ""}));
    // "last" and "x" are the two filled values; the other thirteen must be empty.
    QCOMPARE(values.count(QString()), csv::kValuesPerQuestion - 2);
    // The final line end does not start a third question.
    QVERIFY(!reader.nextQuestion(values));
}

void TestCsvReader::decodesUtf8ElseWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F") << QString::fromUtf8("Grüß");
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBFq,a") << QStringLiteral("q,a");
    // 0xE9 followed by a blank is not valid UTF-8, so all the bytes are read as Windows-1252.
    // There 0x93, 0x94 and 0x80 are curly quotes and the euro sign, while Latin-1 has control
    // characters in those places.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x93x\x94 \x80")
                                  << QString::fromUtf8("café “x” €");
}

void TestCsvReader::decodesUtf8ElseWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(csv::decode(bytes), text);
}

void TestCsvReader::boundsAnOverlongValue() {
    // Three times the limit shows that the surplus is dropped: if it were carried over, the next
    // call would return more x characters instead of "next".
    const QString big(csv::kMaxValueChars * 3, u'x');
    for (const QString& text :
         {big + QStringLiteral(",next"), u'"' + big + QStringLiteral("\",next")}) {
        csv::CsvReader reader(text);
        QCOMPARE(reader.nextValue().size(), csv::kMaxValueChars);
        QCOMPARE(reader.nextValue(), QStringLiteral("next"));
        QVERIFY(reader.atEnd());
    }
}

void TestCsvReader::tellsTextFromOtherBytes_data() {
    using csv::NotText;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("verdict"); // a NotText
    QTest::newRow("nothing") << QByteArray() << int(NotText::None);
    QTest::newRow("tab, line ends, vertical tab and form feed")
        << QByteArray("q\ta,b\r\nc\vd\fe\n") << int(NotText::None);
    // Ctrl-Z is the old DOS end-of-file mark, so it is accepted as the last byte only.
    QTest::newRow("Ctrl-Z at the very end") << QByteArray("q,a\r\n\x1A") << int(NotText::None);
    QTest::newRow("Ctrl-Z inside")
        << QByteArray("q,a\x1A\nr,b\n") << int(NotText::ControlCharacters);
    // The length is given because the literal would otherwise end at its NUL byte.
    QTest::newRow("one NUL byte") << QByteArray("q,a\0r,b\n", 8) << int(NotText::NulBytes);
    QTest::newRow("escape character")
        << QByteArray("q,\x1B[1ma\n") << int(NotText::ControlCharacters);
    // These bytes hold NULs as well, so the byte-order mark has to decide before the NUL check
    // does.
    QTest::newRow("UTF-16 with its byte-order mark")
        << QByteArray("\xFF\xFEq\0,\0a\0", 8) << int(NotText::Utf16);
}

void TestCsvReader::tellsTextFromOtherBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, verdict);
    QCOMPARE(int(csv::whyNotText(bytes)), verdict);
}

// A value, a quote pair or a CR LF cut between two pieces reads as in one text.
void TestCsvReader::readsValuesInPieces_data() {
    readsValues_data();
}

void TestCsvReader::readsValuesInPieces() {
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    // With size 2 the first row arrives as "a,", "b\n", "c\r", "\nd", "\re", which cuts its CR LF
    // in half; the other sizes move the cuts elsewhere.
    for (const qsizetype size : {1, 2, 3}) {
        csv::CsvReader reader(inPieces(text, size));
        QCOMPARE(allValues(reader), values);
        // The position counts skipped blanks, quotes and line ends too, so it ends at the length
        // of the text.
        QCOMPARE(reader.position(), text.size());
    }
}

void TestCsvReader::dropsBlanksAtTheEndOfAnOverlongValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    const qsizetype max = csv::kMaxValueChars;
    const QString full(max, u'x');
    QTest::newRow("blanks after the limit")
        << full + QString(10, u' ') + QStringLiteral(",b") << full;
    // The blanks fill the value up to the limit, so trimming must reach back over stored
    // characters to "abc".
    QTest::newRow("blanks before and after the limit")
        << QStringLiteral("abc") + QString(max, u' ') + QStringLiteral(",b")
        << QStringLiteral("abc");
    // Blanks before the limit are inside the value when text follows it.
    QTest::newRow("text after the limit")
        << QStringLiteral("a") + QString(max, u' ') + QStringLiteral("z,b")
        << QStringLiteral("a") + QString(max - 1, u' ');
}

void TestCsvReader::dropsBlanksAtTheEndOfAnOverlongValue() {
    QFETCH(QString, text);
    QFETCH(QString, first);
    csv::CsvReader whole(text);
    QCOMPARE(allValues(whole), (QStringList{first, "b"}));
    csv::CsvReader pieces(inPieces(text, 1000));
    QCOMPARE(allValues(pieces), (QStringList{first, "b"}));
}

void TestCsvReader::decodesInPieces_data() {
    decodesUtf8ElseWindows1252_data();
    // 0xC0 0xAF would be a two-byte form of "/", which UTF-8 forbids because one byte is enough.
    QTest::newRow("overlong UTF-8 form is Windows-1252")
        << QByteArray("\xC0\xAF") << QString::fromUtf8("\u00C0\u00AF");
    QTest::newRow("UTF-8 surrogate is Windows-1252")
        << QByteArray("\xED\xA0\x80") << QString::fromUtf8("\u00ED\u00A0\u20AC");
    // 0xC3 announces one more byte that never comes, so the encoding is settled only once the
    // input has ended.
    QTest::newRow("UTF-8 cut at the end is Windows-1252")
        << QByteArray("a\xC3") << QString::fromUtf8("a\u00C3");
    QTest::newRow("four-byte UTF-8")
        << QByteArray("\xF0\x9F\x98\x80!") << QString::fromUtf8("\U0001F600!");
}

// Characters of several bytes cut between pieces of one byte each.
void TestCsvReader::decodesInPieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(csv::decode(bytes), text);
    // Two passes are needed: isUtf8() is asked after the last byte, and only then can the decoder
    // be told how to read the first.
    csv::TextCheck check;
    for (const char b : bytes)
        check.add(QByteArrayView(&b, 1));
    csv::PieceDecoder decoder(check.isUtf8());
    QString decoded;
    for (const char b : bytes)
        decoded += decoder(QByteArrayView(&b, 1));
    QCOMPARE(decoded, text);
}

void TestCsvReader::checksTextInPieces_data() {
    tellsTextFromOtherBytes_data();
    // The literal is split because "\x1Ab" would be read as one longer hex escape.
    QTest::newRow("Ctrl-Z then more text")
        << QByteArray("q,a\x1A") + QByteArray("b\n") << int(csv::NotText::ControlCharacters);
}

// The same verdict when the bytes come one at a time.
void TestCsvReader::checksTextInPieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, verdict);
    csv::TextCheck check;
    for (const char b : bytes)
        check.add(QByteArrayView(&b, 1));
    QCOMPARE(int(check.verdict()), verdict);
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
