#include "data/DbError.h"
#include "exams/TestLayout.h"
#include "support/PageSurfaceFake.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using Item = FakePageSurface::Item;

namespace {

// The fake's metrics: a page 10800 by 14400 units, every character 100 wide,
// every line 200 high. The page header then ends at Y = 260 + 2 * 200 = 660,
// and the top block of the first page at Y = 2060.
constexpr double kW = 10800;
constexpr double kH = 14400;
constexpr double kLine = 200;
constexpr double kHeaderEnd = 660;
constexpr double kTopBlockEnd = 2060;

PrintQuestion question(const QString& text) {
    PrintQuestion q;
    q.question = text;
    return q;
}

struct Run {
    FakePageSurface page;
    QStringList reports;
    TestLayout::SetResult result = TestLayout::SetResult::Printed;

    Run(const QList<PrintQuestion>& questions, const PrintOptions& options = {},
        const std::function<void(FakePageSurface&)>& prepare = {}) {
        if (prepare)
            prepare(page);
        TestLayout layout({QStringLiteral("Unit 1"),
                           QStringLiteral("Monday, Jan 5, 2026"),
                           QStringLiteral("Dr. Lee"),
                           QStringLiteral("Circle one"),
                           {},
                           {}},
                          options, [this](const QString& m) { reports << m; });
        result = layout.printSet(page, questions);
    }

    // The first text item that reads `text`; fails the test when there is none.
    Item find(const QString& text, int from = 0) const {
        for (qsizetype i = from; i < page.items.size(); ++i)
            if (page.items.at(i).kind == Item::Kind::Text && page.items.at(i).text == text)
                return page.items.at(i);
        qWarning() << "not printed:" << text;
        return {};
    }
    QList<Item> pictures() const {
        QList<Item> out;
        for (const Item& i : page.items)
            if (i.kind == Item::Kind::Picture)
                out << i;
        return out;
    }
    int lastPage() const { return page.items.isEmpty() ? 0 : page.items.last().page; }
    // The words printed after the top block, without the blanks between them.
    QStringList words() const {
        QStringList out;
        bool started = false;
        for (const Item& i : page.items) {
            if (i.kind != Item::Kind::Text)
                continue;
            if (started && !i.text.trimmed().isEmpty())
                out << i.text;
            if (i.text == QLatin1String(TestLayout::kIdLine))
                started = true;
        }
        return out;
    }
};

} // namespace

class TestTestLayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_picture; // 96 by 144 pixels at 96 dpi: 1 by 1.5 inches

private slots:
    void initTestCase() {
        QImage image(96, 144, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        m_picture = m_tmp.filePath(QStringLiteral("cell.png"));
        QVERIFY(image.save(m_picture));
    }

    void topOfFirstPage() {
        PrintOptions options;
        options.instructions = true;
        Run run({question(QStringLiteral("Q"))}, options);
        // Title centred in the header band, bold; page number 720 from the right.
        const Item title = run.find(QStringLiteral("Unit 1"));
        QCOMPARE(title.x, (kW - 600) / 2);
        QCOMPARE(title.y, (720 - kLine) / 2);
        QVERIFY(title.font.bold);
        const Item page = run.find(QStringLiteral("Page 1"));
        QCOMPARE(page.x, kW - (600 + 720));
        QVERIFY(page.font.bold);
        // The top block at X = 7000, a blank line after the instructor, name and ID.
        QCOMPARE(run.find(QStringLiteral("Monday, Jan 5, 2026")).x, 7000.0);
        QCOMPARE(run.find(QStringLiteral("Instructor: Dr. Lee")).y, kHeaderEnd + kLine);
        QCOMPARE(run.find(QLatin1String(TestLayout::kIdLine)).y, kHeaderEnd + 5 * kLine);
        // Special instructions: the heading centred and underlined; each text after
        // 20 blanks from X = 720; empty texts left out.
        const Item heading = run.find(QLatin1String(TestLayout::kInstructionsHeading));
        QVERIFY(heading.font.underline && !heading.font.bold);
        QCOMPARE(heading.x, (kW - 2000) / 2);
        const Item mc = run.find(QStringLiteral("Multiple Choice:  Circle one"));
        QCOMPARE(mc.x, 720.0 + 20 * 100);
        QVERIFY(!mc.font.underline);
        QCOMPARE(run.find(QStringLiteral("1.")).y, kTopBlockEnd + 4 * kLine);
        QVERIFY(!run.page.texts().join(QString()).contains(QLatin1String(TestLayout::kTfLabel)));
        QCOMPARE(run.page.documentsEnded, 1);
        QVERIFY(run.reports.isEmpty());
    }

    // A question and its picture that do not fit below the current Y begin a new
    // page with its header; the picture stays directly above its text.
    void questionAndPictureMoveToNextPageTogether() {
        PrintQuestion first = question(QStringLiteral("one"));
        first.spaceAns = 6; // question 2 starts at Y = 11500
        PrintQuestion second = question(QStringLiteral("two"));
        second.picName = m_picture;
        second.picHeight = 2;
        Run run({first, second});

        QCOMPARE(run.find(QStringLiteral("1.")).page, 1);
        const QList<Item> pictures = run.pictures();
        QCOMPARE(pictures.size(), 1);
        const Item picture = pictures.first();
        QCOMPARE(picture.page, 2);
        QCOMPARE(picture.x, 1440.0);
        QCOMPARE(picture.y, kHeaderEnd);
        const Item text = run.find(QStringLiteral("2."));
        QCOMPARE(text.page, 2);
        QCOMPARE(text.y, picture.y + picture.height + 100);
        // The header of page 2: the title centred and "Page 2" at the right, both bold.
        const QStringList page2 = run.page.texts(1, 2);
        QCOMPARE(page2.mid(0, 2), (QStringList{"Unit 1", "Page 2"}));
        const Item header = run.find(QStringLiteral("Page 2"));
        QVERIFY(header.font.bold);
        QCOMPARE(header.x, kW - (600 + 720));
        QCOMPARE(run.page.pagesPerDocument, QList<int>{2});
    }

    // Without the picture the same question fits on page 1: the picture decides.
    void questionWithoutPictureStaysOnPage() {
        PrintQuestion first = question(QStringLiteral("one"));
        first.spaceAns = 6;
        PrintQuestion second = question(QStringLiteral("two"));
        second.picName = m_picture;
        second.picHeight = 2;
        PrintOptions noPictures;
        noPictures.pictures = false;
        Run run({first, second}, noPictures);
        QCOMPARE(run.find(QStringLiteral("2.")).page, 1);
        QVERIFY(run.pictures().isEmpty());
    }

    // A block taller than a page is measured as H - 1, begins a new page and runs
    // on over further pages, each with its header.
    void blockTallerThanPage() {
        const QString longText = QStringLiteral("word ").repeated(4000);
        FakePageSurface printer;
        MeasuringSurface measuring(printer);
        QCOMPARE(TestLayout::measure(measuring, longText), kH - 1);
        QCOMPARE(TestLayout::measure(measuring, QStringLiteral("1.  short\n\n")), 2 * kLine);

        Run run({question(longText), question(QStringLiteral("after"))});
        const Item first = run.find(QStringLiteral("1."));
        QCOMPARE(first.page, 2);
        QCOMPARE(first.y, kHeaderEnd);
        QVERIFY(run.lastPage() >= 4);
        for (int page = 2; page <= run.lastPage(); ++page) {
            const QStringList texts = run.page.texts(1, page);
            QCOMPARE(texts.mid(0, 2), (QStringList{"Unit 1", QStringLiteral("Page %1").arg(page)}));
        }
        for (const Item& i : run.page.items)
            QVERIFY2(i.y <= kH - 1440 + kLine, qPrintable(QStringLiteral("y %1").arg(i.y)));
    }

    // "&Omit Question" with "Print Correct &Answers": numbers and bold answers only.
    void omitQuestionWithAnswersIsAnAnswerKey() {
        PrintQuestion mc = question(QStringLiteral("Capital of France?"));
        mc.answers = {QStringLiteral("Rome"), QStringLiteral("Paris")};
        mc.correct = QStringLiteral("B");
        PrintQuestion essay = question(QStringLiteral("Explain."));
        essay.correct = QStringLiteral("s");
        essay.spaceAns = 2;
        PrintOptions options;
        options.omitQuestion = true;
        options.answers = true;
        Run run({mc, essay}, options);
        QCOMPARE(run.words(), (QStringList{"1.", "Correct", "Answer:", "(B)", "Paris", "2.",
                                           "Correct", "Answer:"}));
        QVERIFY(!run.find(QStringLiteral("1.")).font.bold);
        QVERIFY(run.find(QStringLiteral("Correct")).font.bold);
        QVERIFY(run.find(QStringLiteral("Paris")).font.bold);
        // A short answer with no required concepts: a line holding a single blank;
        // no answer space while answers are printed.
        const Item second = run.find(QStringLiteral("2."));
        const Item label = run.page.items.at(run.page.items.size() - 2);
        QCOMPARE(label.text, QStringLiteral("Answer:"));
        QCOMPARE(label.y, second.y + kLine);
        QCOMPARE(run.page.items.last().text, QStringLiteral(" "));
        QCOMPARE(run.page.items.last().y, label.y + kLine);
    }

    // An answer block is kept on the page of its question: when the two do
    // not fit below the current Y together, the question begins a new page.
    // The first question has `lines` empty lines; with 40 the second starts at
    // Y = 2060 + 42 * 200 + 800 (answer block) + 200 = 11460, where its block
    // (800) fits above 14400 - 1440 but not with its answer block (800 more).
    void answerBlockStaysWithItsQuestion_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("questionPage");
        QTest::addColumn<double>("questionY");
        QTest::newRow("both fit") << 35 << true << 1 << 2060.0 + 37 * kLine + 1000;
        QTest::newRow("only the question fits: both move") << 40 << true << 2 << kHeaderEnd;
        QTest::newRow("no answer block: the question stays")
            << 40 << false << 1 << 2060.0 + 42 * kLine + 200;
    }
    void answerBlockStaysWithItsQuestion() {
        QFETCH(int, lines);
        QFETCH(bool, answers);
        QFETCH(int, questionPage);
        QFETCH(double, questionY);
        PrintQuestion first = question(QStringLiteral("one") + QString(lines, QLatin1Char('\n')));
        PrintQuestion second = question(QStringLiteral("two"));
        second.answers = {QStringLiteral("True"), QStringLiteral("False")};
        second.correct = QStringLiteral("A");
        PrintOptions options;
        options.answers = answers;
        Run run({first, second}, options);
        QVERIFY(run.reports.isEmpty());
        const Item number = run.find(QStringLiteral("2."));
        QCOMPARE(number.page, questionPage);
        QCOMPARE(number.y, questionY);
        if (answers) {
            const Item key = run.find(QStringLiteral("(A)"));
            QCOMPARE(key.page, questionPage);
            // Two lines of question, two answers, an empty line and the label.
            QCOMPARE(key.y, questionY + 6 * kLine);
        }
    }

    // A page break inside the answer block: the header is bold, and so is the
    // rest of the block below it.
    void answerBlockStaysBoldAcrossPages() {
        PrintQuestion essay = question(QStringLiteral("Explain."));
        essay.correct = QStringLiteral("s");
        essay.reqComp = QStringLiteral("concept ").repeated(3000);
        PrintOptions options;
        options.answers = true;
        Run run({essay}, options);
        QVERIFY(run.lastPage() >= 3);
        for (const Item& i : run.page.items)
            if (i.text == QLatin1String("concept"))
                QVERIFY(i.font.bold);
        QVERIFY(run.reports.isEmpty());
    }

    void answerSpace_data() {
        QTest::addColumn<double>("spaceAns");
        QTest::addColumn<bool>("omitSpace");
        QTest::addColumn<double>("extra");
        QTest::newRow("1.5 inches") << 1.5 << false << 2160.0;
        QTest::newRow("none") << 0.0 << false << 0.0;
        QTest::newRow("negative") << -1.0 << false << 0.0;
        QTest::newRow("omitted") << 1.5 << true << 0.0;
    }
    void answerSpace() {
        QFETCH(double, spaceAns);
        QFETCH(bool, omitSpace);
        QFETCH(double, extra);
        PrintQuestion q = question(QStringLiteral("Explain."));
        q.spaceAns = spaceAns;
        PrintOptions options;
        options.omitSpace = omitSpace;
        const Run run({q, question(QStringLiteral("Next"))}, options);
        const Run without({question(QStringLiteral("Explain.")), question(QStringLiteral("Next"))});
        QCOMPARE(run.find(QStringLiteral("2.")).y - without.find(QStringLiteral("2.")).y, extra);
    }

    void pictureSize_data() {
        QTest::addColumn<double>("picHeight");
        QTest::addColumn<double>("picWidth");
        QTest::addColumn<QString>("file");  // empty: the test picture
        QTest::addColumn<double>("height"); // 0: no picture printed
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("report");
        QTest::newRow("halves to even") << 2.5 << 3.5 << QString() << 2880.0 << 5760.0 << QString();
        QTest::newRow("own size") << 0.0 << 0.0 << QString() << 2160.0 << 1440.0 << QString();
        QTest::newRow("22 inches fit")
            << 22.0 << 1.0 << QString() << 31680.0 << 1440.0 << QString();
        QTest::newRow("23 inches do not") << 23.0 << 1.0 << QString() << 0.0 << 0.0 << "22 inches";
        QTest::newRow("missing file")
            << 1.0 << 1.0 << "/nonexistent/x.bmp" << 0.0 << 0.0 << "/nonexistent/x.bmp";
    }
    void pictureSize() {
        QFETCH(double, picHeight);
        QFETCH(double, picWidth);
        QFETCH(QString, file);
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(QString, report);
        PrintQuestion q = question(QStringLiteral("Look."));
        q.picName = file.isEmpty() ? m_picture : file;
        q.picHeight = picHeight;
        q.picWidth = picWidth;
        Run run({q});
        const QList<Item> pictures = run.pictures();
        if (height == 0) {
            QVERIFY(pictures.isEmpty());
            QCOMPARE(run.reports.size(), 1);
            QVERIFY2(run.reports.first().contains(report), qPrintable(run.reports.first()));
            QCOMPARE(run.find(QStringLiteral("Look.")).y, kTopBlockEnd); // printed in full
            return;
        }
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first().height, height);
        QCOMPARE(pictures.first().width, width);
        QVERIFY(run.reports.isEmpty());
    }

    void wordWrap_data() {
        QTest::addColumn<QString>("text"); // the question text
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("dy"); // below the line of "1."
        // "1.  " ends at 1120.
        QTest::newRow("tab to the next stop") << "a\tb"
                                              << "b" << 1720.0 << 0.0;
        QTest::newRow("tab past a stop") << "abcdefghij\tb"
                                         << "b" << 2720.0 << 0.0;
        QTest::newRow("CR is skipped") << "a\rb"
                                       << "b" << 1220.0 << 0.0;
        QTest::newRow("LF ends the line") << "a\nb"
                                          << "b" << 720.0 << kLine;
        QTest::newRow("CR LF ends one line") << "a\r\nb"
                                             << "b" << 720.0 << kLine;
        // Words 900 wide and a blank: the tenth would end beyond W - 720.
        QTest::newRow("wraps at the right limit")
            << QStringLiteral("aaaaaaaaa ").repeated(9) + QStringLiteral("bbbbbbbbb") << "bbbbbbbbb"
            << 720.0 << kLine;
    }
    void wordWrap() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(double, x);
        QFETCH(double, dy);
        Run run({question(text)});
        const Item number = run.find(QStringLiteral("1."));
        const Item found = run.find(word);
        QCOMPARE(found.x, x);
        QCOMPARE(found.y - number.y, dy);
    }

    // Failures are reported with the suffix of their place; only one outside the
    // header, the blocks and the wrapped text stops the set.
    void failures_data() {
        QTest::addColumn<QString>("failingText");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("stops");
        QTest::newRow("in wrapped text") << "first"
                                         << "broken printerPT" << false;
        QTest::newRow("in the header") << "Page 1"
                                       << "broken printer" << false;
        QTest::newRow("in the top block") << "Instructor: Dr. Lee"
                                          << "broken printerPR" << true;
    }
    void failures() {
        QFETCH(QString, failingText);
        QFETCH(QString, report);
        QFETCH(bool, stops);
        Run run({question(QStringLiteral("first")), question(QStringLiteral("second"))}, {},
                [&](FakePageSurface& page) {
                    page.beforeText = [failingText](const QString& text) {
                        if (text == failingText)
                            throw DbError(QStringLiteral("broken printer"));
                    };
                });
        QCOMPARE(run.reports, QStringList{report});
        QCOMPARE(run.result == TestLayout::SetResult::Stopped, stops);
        QCOMPARE(run.page.texts().contains(QStringLiteral("second")), !stops);
        QCOMPARE(run.page.documentsEnded, stops ? 0 : 1);
    }

    void noQuestions() {
        Run run({});
        QCOMPARE(run.reports, QStringList{TestLayout::kNoQuestions});
        QVERIFY(run.result == TestLayout::SetResult::NoQuestions);
        QVERIFY(run.page.items.isEmpty());
    }
};

QTEST_MAIN(TestTestLayout)
#include "tst_testlayout.moc"
