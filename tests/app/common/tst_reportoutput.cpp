// Reports on paper and in PDF: the landscape read-back, the margins, and the
// PDF file written only when complete.
#include "common/ReportOutput.h"
#include "support/FaultyFileCalls.h"
#include "support/ScriptedInteraction.h"

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using results::ReportDocument;

Q_DECLARE_METATYPE(ReportDocument::Orientation)

class TestReportOutput : public QObject {
    Q_OBJECT

private slots:
    void landscapeReadBack_data() {
        // wanted is what the report asks for, reported what the printer says after being asked,
        // and taken what the output must then use.
        QTest::addColumn<ReportDocument::Orientation>("wanted");
        QTest::addColumn<QPageLayout::Orientation>("reported");
        QTest::addColumn<QPageLayout::Orientation>("taken");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("landscape taken")
            << ReportDocument::Orientation::Landscape << QPageLayout::Landscape
            << QPageLayout::Landscape << QStringList{};
        // A refusal is not fatal: the report goes on in portrait, with one message to tell the
        // user.
        QTest::newRow("landscape refused")
            << ReportDocument::Orientation::Landscape << QPageLayout::Portrait
            << QPageLayout::Portrait << QStringList{"Sorry, unable to switch to landscape"};
        QTest::newRow("portrait") << ReportDocument::Orientation::Portrait << QPageLayout::Portrait
                                  << QPageLayout::Portrait << QStringList{};
    }
    void landscapeReadBack() {
        QFETCH(ReportDocument::Orientation, wanted);
        QFETCH(QPageLayout::Orientation, reported);
        test::ScriptedInteraction ui;
        // QTEST compares with the named column of the current row, so taken and messages need no
        // QFETCH.
        QTEST(reportoutput::settleOrientation(wanted, reported, ui), "taken");
        QTEST(ui.messages(), "messages");
    }

    void pageTakesOrientationAndMargins() {
        ReportDocument report;
        report.setOrientation(ReportDocument::Orientation::Landscape);
        // Report margins are in twentieths of a point: 720 / 20 = 36 and 360 / 20 = 18, the values
        // expected from the page layout below.
        report.setMargins(720, 360, 0, 0);
        // The writer needs a target, but only its page layout is examined here.
        QPdfWriter writer(QStringLiteral("/dev/null"));
        test::ScriptedInteraction ui;
        reportoutput::preparePage(writer, report, ui);
        QCOMPARE(writer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(writer.pageLayout().margins(QPageLayout::Point), QMarginsF(36, 18, 0, 0));
        QVERIFY(ui.messages().isEmpty());
    }

    void writesPdf() {
        QTemporaryDir dir;
        ReportDocument report;
        report.setOrientation(ReportDocument::Orientation::Landscape);
        report.paragraph(QStringLiteral("Test Responses: Unit 1"));
        report.table(QStringLiteral("1440|>720;Student ID|Seq;js| 1;"));
        test::ScriptedInteraction ui;
        // The answer must be set before outputReport() asks for it. The name has no ending, and
        // the file expected below is "responses.pdf", so the ending has to be added on the way.
        ui.chooseSave(dir.filePath(QStringLiteral("responses")));
        QVERIFY(outputReport(report, ReportDestination::Pdf, ui, nullptr, QStringLiteral("R")));

        const QString path = dir.filePath(QStringLiteral("responses.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // The page is wider than high.
        const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)"))
                             .match(QString::fromLatin1(pdf));
        // The two captures are width and height. Latin-1 turns each byte into one character, so
        // the binary parts of the file do not disturb the search.
        QVERIFY(box.hasMatch());
        QVERIFY(box.captured(1).toDouble() > box.captured(2).toDouble());
        QCOMPARE(ui.messages(), QStringList{path + " created"});
        // The finished file must be alone in the folder, with no working file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"responses.pdf"});
    }

    // A PDF that cannot be written whole is reported with its name and the
    // system's reason, never as created; the earlier file stays as it was.
    void failedPdfIsReported_data() {
        // The step picks the file operation that fails, error is the code it fails with, and
        // reason the system's text for that code.
        QTest::addColumn<test::FaultyFileCalls::Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full")
            << test::FaultyFileCalls::Step::Write << ENOSPC << "No space left on device";
        QTest::newRow("sync") << test::FaultyFileCalls::Step::Sync << EIO << "Input/output error";
    }
    void failedPdfIsReported() {
        QFETCH(test::FaultyFileCalls::Step, step);
        QFETCH(int, error);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("responses.pdf"));
        QFile old(path);
        // The earlier content is 8 bytes long, newline included; it is compared again after the
        // failed output.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier\n") == 8);
        old.close();
        ReportDocument report;
        report.paragraph(QStringLiteral("Test Responses: Unit 1"));
        test::ScriptedInteraction ui;
        ui.chooseSave(path);
        {
            // The block ends the life of the injected faults before the old file is opened and
            // read again.
            test::FaultyFileCalls faults(step, error);
            QVERIFY(
                !outputReport(report, ReportDestination::Pdf, ui, nullptr, QStringLiteral("R")));
            // Shows that the injected fault was really met, and that the output did not fail for
            // some other reason.
            QVERIFY(faults.hits() > 0);
        }
        QCOMPARE(ui.messages(),
                 QStringList{QStringLiteral("Could not write \"%1\": %2").arg(path, reason)});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier\n"));
        // Hidden files are listed too, since a leftover working file could have a name starting
        // with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"responses.pdf"});
    }

    void cancelledSaveWritesNothing() {
        ReportDocument report;
        report.paragraph(QStringLiteral("x"));
        test::ScriptedInteraction ui;
        // No file name was scripted, so the save dialog counts as cancelled. The result is false
        // as for a failure, but without any message.
        QVERIFY(!outputReport(report, ReportDestination::Pdf, ui, nullptr, QStringLiteral("R")));
        QVERIFY(ui.messages().isEmpty());
        QCOMPARE(ui.calls.size(), 1); // the save dialog, cancelled
        QCOMPARE(ui.calls.first().kind, test::ScriptedInteraction::Kind::SaveFile);
    }
};

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
