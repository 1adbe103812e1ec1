#include "formats/CsvReader.h"

#include <QtTest>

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
};

void TestCsvReader::readsValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("commas and line ends separate")
        << QStringLiteral("a,b\nc\r\nd\re") << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("blanks before a value skipped, after an unquoted one dropped")
        << QStringLiteral("  a  ,\tb c ") << QStringList{"a", "b c"};
    QTest::newRow("empty values between commas and before a line end")
        << QStringLiteral("a,,\nb,") << QStringList{"a", "", "", "b", ""};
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
    const QList<QStringList> questions = csv::readQuestions(bytes);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.at(0), (QStringList{"What is 2+2?", "3", "4", "5", "", "", "B", "", "", "",
                                           "mc", "1", "", "", ""}));
    QCOMPARE(questions.at(1), (QStringList{"q2", "a", "b", "c", "d", "e", "A", "r", "n", "p", "mc",
                                           "0", "", "1", "2"}));
}

void TestCsvReader::fillsAShortLastQuestion() {
    csv::CsvReader reader(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\nlast,x\n"));
    QStringList values;
    QVERIFY(reader.nextQuestion(values));
    QVERIFY(!reader.lastQuestionWasShort());
    QVERIFY(reader.nextQuestion(values));
    QVERIFY(reader.lastQuestionWasShort());
    // The missing fields are empty, not the previous question's values.
    QCOMPARE(values.size(), csv::kValuesPerQuestion);
    QCOMPARE(values.mid(0, 3), (QStringList{"last", "x", ""}));
    QCOMPARE(values.count(QString()), csv::kValuesPerQuestion - 2);
    QVERIFY(!reader.nextQuestion(values));
}

void TestCsvReader::decodesUtf8ElseWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F") << QString::fromUtf8("Grüß");
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBFq,a") << QStringLiteral("q,a");
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x93x\x94 \x80")
                                  << QString::fromUtf8("café “x” €");
}

void TestCsvReader::decodesUtf8ElseWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(csv::decode(bytes), text);
}

void TestCsvReader::boundsAnOverlongValue() {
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
    QTest::newRow("Ctrl-Z at the very end") << QByteArray("q,a\r\n\x1A") << int(NotText::None);
    QTest::newRow("Ctrl-Z inside")
        << QByteArray("q,a\x1A\nr,b\n") << int(NotText::ControlCharacters);
    QTest::newRow("one NUL byte") << QByteArray("q,a\0r,b\n", 8) << int(NotText::NulBytes);
    QTest::newRow("escape character")
        << QByteArray("q,\x1B[1ma\n") << int(NotText::ControlCharacters);
    QTest::newRow("UTF-16 with its byte-order mark")
        << QByteArray("\xFF\xFEq\0,\0a\0", 8) << int(NotText::Utf16);
}

void TestCsvReader::tellsTextFromOtherBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, verdict);
    QCOMPARE(int(csv::whyNotText(bytes)), verdict);
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
