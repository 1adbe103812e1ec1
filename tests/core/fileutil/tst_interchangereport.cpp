// The summaries shown after an import or export in another tool's format.
#include "fileutil/InterchangeReport.h"

#include <QtTest>

using namespace tobrin;
using namespace tobrin::fileutil;

namespace {

// Numbers the entries in tens, so entries(2, r) holds 10 and 20, and the last of n entries carries
// n * 10. The expected texts below rely on this. An n of 0 gives an empty list.
QList<LeftOut> entries(int n, const QString& reason) {
    QList<LeftOut> out;
    for (int i = 1; i <= n; ++i)
        out.append({i * 10, reason});
    return out;
}

} // namespace

class TestInterchangeReport : public QObject {
    Q_OBJECT
private slots:
    void importSummary();
    void nothingDone();
    void longListsAreCut_data();
    void longListsAreCut();
};

// Compares the whole text at once, so the order of the sections, the blank lines between them and
// the lack of a closing newline are all fixed here. Any change of wording in the report has to be
// made here too.
void TestInterchangeReport::importSummary() {
    QuestionImportSummary s;
    s.path = QStringLiteral("/data/course.tbd");
    s.imported = 1;
    s.skipped = {{4, QStringLiteral("a matching question")}};
    s.notes = {{9, QStringLiteral("the feedback of a wrong answer")},
               {0, QStringLiteral("The file ended inside a question.")}};
    s.tests = QStringList{QStringLiteral("Unit 1"), QStringLiteral("Unit 2")};
    s.pictures = 2;
    s.pictureFolder = QStringLiteral("/data/course pictures");
    s.picturesSkipped = 1;
    QCOMPARE(importReport(s),
             QStringLiteral("Import Complete\n"
                            "\n"
                            "Imported: 1 question into \"/data/course.tbd\".\n"
                            "Tests made: Unit 1, Unit 2\n"
                            "Pictures written: 2, into \"/data/course pictures\".\n"
                            "Pictures not carried over: 1\n"
                            "\n"
                            "Skipped: 1 question\n"
                            "Line 4: a matching question\n"
                            "\n"
                            "Left out of imported questions:\n"
                            "Line 9: the feedback of a wrong answer\n"
                            "The file ended inside a question."));
}

// Leaves the counts and paths as the summaries start out and fills in only the rejected entries.
// The report must then open with the nothing-done text and still give the reasons. Two skipped
// entries also check the plural "questions", where importSummary has the singular.
void TestInterchangeReport::nothingDone() {
    QuestionImportSummary in;
    in.skipped = entries(2, QStringLiteral("several right answers"));
    const QString imported = importReport(in);
    QVERIFY(imported.startsWith(QString::fromLatin1(kNothingImported) + u'\n'));
    QVERIFY(imported.contains(QStringLiteral("\nSkipped: 2 questions\nLine 10: several right "
                                             "answers\nLine 20: several right answers")));
    QVERIFY(!imported.contains(QStringLiteral("Import Complete")));

    QuestionExportSummary out;
    out.leftOut = entries(1, QStringLiteral("not multiple choice"));
    QCOMPARE(exportReport(out),
             QString::fromLatin1(kNothingExported) + QStringLiteral("\n\nLeft out: 1 question\n"
                                                                    "DBQ 10: not multiple choice"));
}

void TestInterchangeReport::longListsAreCut_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("last");
    QTest::newRow("all fit") << kReportListLines << kReportListLines
                             << QStringLiteral("DBQ %1: x").arg(kReportListLines * 10);
    // The closing "... and 1 more" comes on top of the permitted entries and does not take the
    // place of one, so shown stays at kReportListLines.
    QTest::newRow("one too many") << kReportListLines + 1 << kReportListLines
                                  << QStringLiteral("... and 1 more");
    QTest::newRow("many") << 5000 << kReportListLines
                          << QStringLiteral("... and %1 more").arg(5000 - kReportListLines);
}

void TestInterchangeReport::longListsAreCut() {
    QFETCH(int, entries);
    QFETCH(int, shown);
    QFETCH(QString, last);
    QuestionExportSummary s;
    s.path = QStringLiteral("/tmp/out.gift");
    s.written = 3;
    // The fetched int named entries hides the helper, so the call needs the leading :: to reach
    // the function.
    s.leftOut = ::entries(entries, QStringLiteral("x"));
    const QStringList lines = exportReport(s).split(u'\n');
    // The anchored pattern counts entry lines only; the "... and" line and the heading do not
    // match.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^DBQ \\d+: x$"))).size(), shown);
    QCOMPARE(lines.last(), last);
    // The heading gives the full number, not the number shown: 5000 in the "many" row.
    QVERIFY(lines.contains(QStringLiteral("Left out: %1 questions").arg(entries)));
}

QTEST_GUILESS_MAIN(TestInterchangeReport)
#include "tst_interchangereport.moc"
