/*
 * Sends a report to a printer, a preview or a PDF file. Each route obtains a paged device, has
 * preparePage set its orientation and margins, and then draws the report on it through a painter
 * surface; preparation comes first so that the first page already has the right layout. Printer
 * and PDF are finished when the call returns, while the preview stays open and may draw again
 * later. A DbError ends as a message to the user, not at the caller.
 */
#include "common/ReportOutput.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "exams/PageSurfacePainter.h"
#include "results/Exports.h"

#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace tobrin {

namespace reportoutput {

// Only a landscape wish that was not met brings the message; any other pair gives back what the
// device reported.
QPageLayout::Orientation settleOrientation(results::ReportDocument::Orientation wanted,
                                           QPageLayout::Orientation reported, UserInteraction& ui) {
    if (wanted == results::ReportDocument::Orientation::Landscape &&
        reported != QPageLayout::Landscape) {
        ui.inform(QLatin1String(kNoLandscape));
        return QPageLayout::Portrait;
    }
    return reported;
}

void preparePage(QPagedPaintDevice& device, const results::ReportDocument& report,
                 UserInteraction& ui) {
    const bool landscape = report.orientation() == results::ReportDocument::Orientation::Landscape;
    device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A device may not take the orientation it was asked for, so it is read back instead of
    // assumed.
    const QPageLayout::Orientation taken =
        settleOrientation(report.orientation(), device.pageLayout().orientation(), ui);
    if (taken != device.pageLayout().orientation())
        device.setPageOrientation(taken);

    // Margins in points (20 units each); none smaller than the device can print.
    QPageLayout layout = device.pageLayout();
    // The units are set before the least margins are read, so that both sides of the comparisons
    // are in points.
    layout.setUnits(QPageLayout::Point);
    const QMarginsF least = layout.minimumMargins();
    // With a least margin of 18 points, 1440 units (72 points) stay as they are and 200 units (10
    // points) are raised to 18. By default QPageLayout refuses margins below its minimum and keeps
    // the old ones, hence the larger value.
    const QMarginsF margins(std::max(report.marginLeft() / 20, least.left()),
                            std::max(report.marginTop() / 20, least.top()),
                            std::max(report.marginRight() / 20, least.right()),
                            std::max(report.marginBottom() / 20, least.bottom()));
    layout.setMargins(margins);
    device.setPageLayout(layout);
}

} // namespace reportoutput

namespace {

const QLatin1String kPdfFilter("PDF files (*.pdf)");

void render(const results::ReportDocument& report, QPagedPaintDevice& device) {
    PainterPageSurface surface(device);
    report.render(surface);
}

// Returns false only when the print dialog is cancelled. The choice comes back as plain values, so
// a new printer is set up from them here.
bool toPrinter(const results::ReportDocument& report, UserInteraction& ui, const QString& title) {
    const auto choice = ui.print(title);
    if (!choice)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (choice->printToFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice->outputFile);
    } else if (!choice->printerName.isEmpty()) {
        // Without a name the printer stays the one Qt picks by default.
        printer.setPrinterName(choice->printerName);
    }
    // A count of 0 or less still prints one copy.
    printer.setCopyCount(std::max(choice->copies, 1));
    printer.setDocName(title);
    reportoutput::preparePage(printer, report, ui);
    render(report, printer);
    return true;
}

// Returns true as soon as the preview is open, whether or not anything is printed from it later.
bool toPreview(const results::ReportDocument& report, UserInteraction& ui, QWidget* parent,
               const QString& title) {
    // The dialog outlives this call and deletes itself when closed. Its paint handler therefore
    // holds a copy of the report, but only a reference to `ui`, which must live at least as long
    // as the dialog.
    auto* preview = new QPrintPreviewDialog(parent);
    preview->setObjectName(QStringLiteral("dlgPreview"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(title);
    preview->setAccessibleName(title);
    reportoutput::preparePage(*preview->printer(), report, ui);
    // The preview paints again whenever its page setup changes, and prints the
    // same way when its Print button is pressed.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [report, &ui](QPrinter* printer) {
                         // Later repaints come from the event loop, where the handler in
                         // outputReport is no longer in force, and an exception must not pass
                         // through Qt's signal code.
                         try {
                             render(report, *printer);
                         } catch (const DbError& e) {
                             ui.error(e.message());
                         }
                     });
    preview->open();
    return true;
}

bool toPdf(const results::ReportDocument& report, UserInteraction& ui, const QString& title) {
    QString path = ui.saveFile(title, QString(), {kPdfFilter});
    if (path.isEmpty())
        return false;
    // "marks" becomes "marks.pdf", while "marks.PDF" stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Written under a temporary name: the file appears only when complete.
    AtomicFile file(path, AtomicFile::Target::Document);
    {
        // The writer lives only in this block, so it is done with the file before commit() is
        // called.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tobrin"));
        writer.setTitle(title);
        // No printer tells the paper size here, so the user's locale does.
        const bool us = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
        writer.setPageSize(QPageSize(us ? QPageSize::Letter : QPageSize::A4));
        reportoutput::preparePage(writer, report, ui);
        render(report, writer);
    }
    // An exception while drawing skips this line and the message after it.
    file.commit();
    ui.inform(results::createdMessage(path));
    return true;
}

} // namespace

// Only DbError is caught; any other exception goes on to the caller.
bool outputReport(const results::ReportDocument& report, ReportDestination destination,
                  UserInteraction& ui, QWidget* parent, const QString& title) {
    try {
        switch (destination) {
        case ReportDestination::Printer:
            return toPrinter(report, ui, title);
        case ReportDestination::Preview:
            return toPreview(report, ui, parent, title);
        case ReportDestination::Pdf:
            return toPdf(report, ui, title);
        }
    } catch (const DbError& e) {
        ui.error(e.message());
    }
    return false;
}

} // namespace tobrin
