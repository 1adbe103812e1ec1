#pragma once

#include "interaction/UserInteraction.h"
#include "results/ReportDocument.h"

#include <QString>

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

} // namespace tobrin
