#pragma once

#include "interaction/UserInteraction.h"
#include "results/ReportDocument.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace tobrin {

// Where a report goes: the printer (through the print dialog), a print
// preview, or a PDF file chosen in the save dialog.
enum class ReportDestination { Printer, Preview, Pdf };

// Sends `report` to `destination`. A landscape report on a printer that
// stays in portrait shows "Sorry, unable to switch to landscape" and prints
// in portrait. Failures are shown through `ui`. Returns true when the report
// went out, false when the user cancelled or it failed.
bool outputReport(const results::ReportDocument& report, ReportDestination destination,
                  UserInteraction& ui, QWidget* parent, const QString& title);

namespace reportoutput {

inline constexpr const char* kNoLandscape = "Sorry, unable to switch to landscape";

// After the report's orientation was asked of a device: the orientation the
// device `reported` back. A landscape report that the device left in portrait
// shows "Sorry, unable to switch to landscape" and is printed in portrait.
QPageLayout::Orientation settleOrientation(results::ReportDocument::Orientation wanted,
                                           QPageLayout::Orientation reported, UserInteraction& ui);

// Sets the report's orientation on `device`, reads it back (settleOrientation)
// and sets the report's margins, each no smaller than the device can print.
void preparePage(QPagedPaintDevice& device, const results::ReportDocument& report,
                 UserInteraction& ui);

} // namespace reportoutput

} // namespace tobrin
