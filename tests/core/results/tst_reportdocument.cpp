// The report engine: table strings, and the layout of paragraphs and tables
// on a fake page printer (every character 100 wide, every line 200 high).
#include "results/ReportDocument.h"
#include "support/PageSurfaceFake.h"

#include <QtTest>

#include <stdexcept>

using namespace tobrin;
using results::ReportDocument;
using Item = FakePageSurface::Item;

namespace {

// Gives the first entry of page.items that is text and equals the whole of `text`, letter case
// included, or nullptr when there is none. The pointer leads into page.items, so it holds only
// while the page lives and its items are not changed.
const Item* find(const FakePageSurface& page, const QString& text) {
    for (const Item& i : page.items)
        if (i.kind == Item::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace

class TestReportDocument : public QObject {
    Q_OBJECT

private slots:
    // The part before the first ; gives the columns, the next part the header, and the rest the
    // rows. Blanks around a width are dropped, but blanks inside a cell are kept, as in " 3".
    void parsesTables_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<bool>>("right");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("rows");

        QTest::newRow("statistics table, extra ; at the end")
            << "2500|>1000;Times Test was Taken:| 3;Mean Score:| 81.67;;"
            << QList<double>{2500, 1000} << QList<bool>{false, true}
            << QStringList{"Times Test was Taken:", " 3"}
            << QList<QStringList>{{"Mean Score:", " 81.67"}};
        QTest::newRow("blanks around widths")
            << " 1440 | > 720 ;a|b;" << QList<double>{1440, 720} << QList<bool>{false, true}
            << QStringList{"a", "b"} << QList<QStringList>{};
        // With nothing after the format the header stays an empty list; it is not filled up to one
        // empty cell per column.
        QTest::newRow("format only") << "1440;" << QList<double>{1440} << QList<bool>{false}
                                     << QStringList{} << QList<QStringList>{};
        // The two columns fix the length of the header and of each row: "h" gets an empty second
        // cell, and the c of "a|b|c" is dropped. An empty part between two rows counts as a row of
        // empty cells, while the extra ; at the end of the first case adds no row.
        QTest::newRow("short and long rows")
            << "100|>200;h;a|b|c;;x|;" << QList<double>{100, 200} << QList<bool>{false, true}
            << QStringList{"h", ""} << QList<QStringList>{{"a", "b"}, {"", ""}, {"x", ""}};
    }
    void parsesTables() {
        QFETCH(QString, text);
        const ReportDocument::Table t = ReportDocument::parseTable(text);
        QList<double> widths;
        QList<bool> right;
        for (const auto& c : t.columns) {
            widths << c.width;
            right << c.rightAligned;
        }
        QTEST(widths, "widths");
        QTEST(right, "right");
        QTEST(t.header, "header");
        QTEST(t.rows, "rows");
    }

    // A width has to be a number above zero, and one bad width refuses the whole table even beside
    // a good one, as in "0|100".
    void refusesBadFormats_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no format") << ";a|b;";
        QTest::newRow("word") << "wide;a;";
        QTest::newRow("empty width") << "1440||720;a|b|c;";
        QTest::newRow("marker alone") << ">;a;";
        QTest::newRow("negative") << "-5;a;";
        QTest::newRow("zero") << "0|100;a|b;";
    }
    void refusesBadFormats() {
        QFETCH(QString, text);
        ReportDocument doc;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, doc.table(text));
        // A refused table leaves nothing in the document, so a caller who catches the exception
        // can go on with it.
        QVERIFY(doc.isEmpty());
    }

    // Two columns of 1000 make a table 2000 wide, and each cell keeps 60 free at its sides. "de"
    // is 200 wide, so right-aligned it runs from 1740 to 1940.
    void laysOutRightAlignedCellsAndTheHeader() {
        ReportDocument doc;
        doc.setFontSize(10);
        doc.table(QStringLiteral("1000|>1000;Name|Score;abc|de;"));
        FakePageSurface page;
        QCOMPARE(doc.render(page), 1);

        const Item* name = find(page, "Name");
        const Item* score = find(page, "Score");
        const Item* abc = find(page, "abc");
        const Item* de = find(page, "de");
        // QVERIFY leaves the test when one of the texts was not drawn, before the pointers are
        // followed below.
        QVERIFY(name && score && abc && de);
        // Left cells start inside their column; right cells end inside it.
        QCOMPARE(abc->x, 60.0);
        QCOMPARE(de->x + de->width, 2000.0 - 60);
        QCOMPARE(score->x + score->width, 2000.0 - 60);
        QCOMPARE(de->y, abc->y);
        QVERIFY(name->font.bold && score->font.bold);
        QVERIFY(!abc->font.bold && !de->font.bold);
        QCOMPARE(abc->font.size, 10.0);
        // A rule across the table between the header and the first row.
        const auto rule = std::find_if(page.items.cbegin(), page.items.cend(),
                                       [](const Item& i) { return i.kind == Item::Kind::Picture; });
        QVERIFY(rule != page.items.cend());
        QCOMPARE(rule->width, 2000.0);
        // The header line is 200 high: the rule may start no more than a hair above its lower edge
        // (the 1 is slack) and has to end above the first row.
        QVERIFY(rule->y > name->y + 200 - 1 && rule->y + rule->height < abc->y);
        QCOMPARE(page.documentsEnded, 1);
    }

    void laterPagesBeginWithTheirNumberAndTheHeader() {
        ReportDocument doc;
        doc.paragraph(QStringLiteral("Test History: Unit 1"));
        doc.paragraph(QString());
        QString table = QStringLiteral("1000|>800;Student|Score;");
        // arg() fills both places marked %1, so the seventh row reads "s7| 7;".
        for (int i = 1; i <= 150; ++i)
            table += QStringLiteral("s%1| %1;").arg(i);
        doc.table(table);
        doc.paragraph(QStringLiteral("The end"));
        FakePageSurface page;
        const int pages = doc.render(page);
        QCOMPARE(pages, 3);
        QCOMPARE(page.pagesPerDocument, QList<int>{3});

        QVERIFY(!page.texts(1, 1).contains(QStringLiteral("Page 1")));
        // On a later page text 0 is the page number, and texts 1 and 2 are the header cells, drawn
        // again before the rows go on.
        for (int p = 2; p <= pages; ++p) {
            const QStringList texts = page.texts(1, p);
            QCOMPARE(texts.value(0), QStringLiteral("Page %1").arg(p));
            QCOMPARE(texts.mid(1, 2), (QStringList{"Student", "Score"}));
        }
        // Every row once, in order; nothing runs off the bottom of a page.
        QStringList cells;
        // The small s picks out the first cell of each row: "Student" and "Score" begin with a
        // capital and the score cells with a blank, so the repeated headers are not counted.
        for (const Item& i : page.items) {
            QVERIFY(i.y + 200 <= page.scaleHeight());
            if (i.kind == Item::Kind::Text && i.text.startsWith(QLatin1Char('s')))
                cells << i.text;
        }
        QCOMPARE(cells.size(), 150);
        QCOMPARE(cells.first(), QStringLiteral("s1"));
        QCOMPARE(cells.last(), QStringLiteral("s150"));
        QCOMPARE(page.texts(1, 3).last(), QStringLiteral("The end"));
    }

    void wrapsLongParagraphsAndCells() {
        ReportDocument doc;
        // 108 characters fit across the fake page.
        doc.paragraph(QString(QStringLiteral("word ")).repeated(50).trimmed());
        // 8 characters fit in the first column (1000 less the padding).
        doc.table(QStringLiteral("1000|>1000;Answer|Seq;Cells divide by mitosis| 1;"));
        FakePageSurface page;
        doc.render(page);

        QStringList paragraphLines;
        for (const Item& i : page.items) {
            QVERIFY(i.x + i.width <= page.scaleWidth());
            if (i.text.startsWith(QLatin1String("word")))
                paragraphLines << i.text;
        }
        // 21 words with their blanks take 104 characters and 22 would take 109, one too many for
        // 108. The 50 words therefore fall into lines of 21, 21 and 8.
        QCOMPARE(paragraphLines.size(), 3);
        // Joining with one blank gives back the text only if each break used up exactly the blank
        // it stands for.
        QCOMPARE(paragraphLines.join(QLatin1Char(' ')),
                 QString(QStringLiteral("word ")).repeated(50).trimmed());

        // No two neighbours fit into 8 characters, the closest being "divide by" with 9, so each
        // word gets a line of its own.
        const QStringList cell{"Cells", "divide", "by", "mitosis"};
        // Carries the height of the piece before, so that each piece has to lie lower than the
        // last.
        double y = 0;
        for (const QString& piece : cell) {
            const Item* i = find(page, piece);
            QVERIFY2(i, qPrintable(piece));
            QVERIFY(i->x + i->width <= 1000 - 60);
            QVERIFY(i->y > y);
            y = i->y;
        }
        // The other cell of the row stays on its first line.
        QCOMPARE(find(page, " 1")->y, find(page, "Cells")->y);
    }
};

// The layout goes to the fake page, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
