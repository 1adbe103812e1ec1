// Values as the tab-delimited and CSV writers put them, and the CSV rows.
#include "formats/CsvWriter.h"
#include "formats/TabDelimited.h"

#include <QBuffer>
#include <QtTest>

using namespace tobrin;
using formats::ValueKind;

// QTest columns store their values in QVariant, which needs the type declared; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(formats::ValueKind)

class TestExportFormats : public QObject {
    Q_OBJECT

private slots:
    void tabValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ValueKind>("kind");
        QTest::addColumn<QString>("written");
        // A null value is written as one blank, and an empty text as nothing, so the two stay
        // distinct in the output.
        QTest::newRow("null text") << QVariant() << ValueKind::Text << " ";
        QTest::newRow("null number") << QVariant() << ValueKind::Number << " ";
        QTest::newRow("empty text") << QVariant(QString("")) << ValueKind::Text << "";
        QTest::newRow("text untrimmed") << QVariant(" a b  ") << ValueKind::Text << " a b  ";
        // Each of the three characters becomes one blank, so CR LF leaves two. A tab or line end
        // kept in the value would split the field or the row.
        QTest::newRow("tab, CR and LF") << QVariant("a\tb\r\nc") << ValueKind::Text << "a b  c";
        // A number gets a place for its sign, blank unless negative, and a blank after it.
        QTest::newRow("integer") << QVariant(qlonglong(7)) << ValueKind::Number << " 7 ";
        QTest::newRow("zero") << QVariant(0.0) << ValueKind::Number << " 0 ";
        QTest::newRow("negative") << QVariant(qlonglong(-3)) << ValueKind::Number << "-3 ";
        // The decimal point stays a point although the test passes a German locale.
        QTest::newRow("real") << QVariant(81.67) << ValueKind::Number << " 81.67 ";
        QTest::newRow("whole real") << QVariant(100.0) << ValueKind::Number << " 100 ";
        // Large values are written out in full, without an exponent.
        QTest::newRow("large real")
            << QVariant(1e20) << ValueKind::Number << " 100000000000000000000 ";
        // Text that is no number follows the text rule, without the added blanks.
        QTest::newRow("text in a number column") << QVariant("n/a") << ValueKind::Number << "n/a";
        QTest::newRow("date and time")
            << QVariant("2026-03-14T09:05:00") << ValueKind::DateTime << "14.03.26 09:05";
        QTest::newRow("midnight") << QVariant("2026-03-14T00:00:00") << ValueKind::DateTime
                                  << "14.03.26";
        // The month comes first and "p" means afternoon, so 09:05 becomes 21:05.
        QTest::newRow("old stored form")
            << QVariant("03/14/2026 09:05 p") << ValueKind::DateTime << "14.03.26 21:05";
        QTest::newRow("not a date") << QVariant("soon") << ValueKind::DateTime << "soon";
    }
    void tabValues() {
        QFETCH(QVariant, value);
        QFETCH(ValueKind, kind);
        QTEST(formats::TabDelimitedWriter::value(value, kind,
                                                 QLocale(QLocale::German, QLocale::Germany)),
              "written");
    }

    void csvCells_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ValueKind>("kind");
        QTest::addColumn<QString>("written");
        QTest::newRow("null") << QVariant() << ValueKind::Text << "";
        QTest::newRow("plain") << QVariant("Paris") << ValueKind::Text << "Paris";
        QTest::newRow("comma") << QVariant("Smith, J") << ValueKind::Text << "\"Smith, J\"";
        QTest::newRow("quotes") << QVariant("say \"hi\"") << ValueKind::Text
                                << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << QVariant("a\r\nb") << ValueKind::Text << "\"a\r\nb\"";
        QTest::newRow("leading blank") << QVariant(" a") << ValueKind::Text << "\" a\"";
        QTest::newRow("trailing blank") << QVariant("a ") << ValueKind::Text << "\"a \"";
        // Spreadsheets run a cell that begins with one of these signs as a formula; the apostrophe
        // in front makes it text.
        QTest::newRow("formula =") << QVariant("=1+2") << ValueKind::Text << "'=1+2";
        QTest::newRow("formula +") << QVariant("+1") << ValueKind::Text << "'+1";
        QTest::newRow("formula -") << QVariant("-3") << ValueKind::Text << "'-3";
        QTest::newRow("formula @") << QVariant("@SUM(A1)") << ValueKind::Text << "'@SUM(A1)";
        // The apostrophe is added before the quoting, so it ends up inside the quotes.
        QTest::newRow("formula with comma")
            << QVariant("=HYPERLINK(\"x\",\"y\")") << ValueKind::Text
            << "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"";
        QTest::newRow("leading tab") << QVariant("\tx") << ValueKind::Text << "'\tx";
        // A CR needs both the apostrophe and the quotes, while the tab in the row before needs
        // only the apostrophe.
        QTest::newRow("leading CR") << QVariant("\rx") << ValueKind::Text << "\"'\rx\"";
        QTest::newRow("sign inside") << QVariant("a-b") << ValueKind::Text << "a-b";
        // A real number keeps its bare minus sign; the same characters as text get the apostrophe,
        // as in the "formula -" row.
        QTest::newRow("negative number") << QVariant(qlonglong(-3)) << ValueKind::Number << "-3";
        QTest::newRow("real number") << QVariant(66.67) << ValueKind::Number << "66.67";
        QTest::newRow("formula in a number column") << QVariant("=1") << ValueKind::Number << "'=1";
        QTest::newRow("date") << QVariant("2026-03-14T09:05:00") << ValueKind::DateTime
                              << "2026-03-14 09:05:00";
        // A date that cannot be read is written as text, and so gets the apostrophe too.
        QTest::newRow("not a date") << QVariant("-soon") << ValueKind::DateTime << "'-soon";
    }
    void csvCells() {
        QFETCH(QVariant, value);
        QFETCH(ValueKind, kind);
        QTEST(formats::CsvWriter::cell(value, kind), "written");
    }

    void csvRows() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        formats::CsvWriter w(buffer);
        w.row(QStringList{"Test History"});
        // A row without values still writes its line end.
        w.row(QStringList{});
        // The second list gives the kind of each value in the same order.
        w.row({QVariant("js"), QVariant(), QVariant(qlonglong(2))},
              {ValueKind::Text, ValueKind::Text, ValueKind::Number});
        // The buffer is compared only after flush(), when the rows must have reached it.
        w.flush();
        QCOMPARE(buffer.data(), QByteArray("\xEF\xBB\xBFTest History\r\n\r\njs,,2\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestExportFormats)
#include "tst_exportformats.moc"
