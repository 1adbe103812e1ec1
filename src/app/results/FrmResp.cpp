#include "results/FrmResp.h"

#include "results/ViewReports.h"

#include <QPushButton>

namespace tobrin {

FrmResp::FrmResp(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                 QWidget* parent)
    : ResultsGridWindow(results::ViewKind::Responses, state, ui, std::move(selection), parent) {
    setObjectName(QStringLiteral("frmResp"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    setWindowFlags(Qt::Window);
    model()->setObjectName(QStringLiteral("Data1"));
    setHoverText(cmdPrint, " Send Report to Printer");
    setButtonRow({cmdResize, cmdSort, cmdPrint, cmdPreview, cmdPdf, cmdQuit});
}

std::optional<results::ReportDocument> FrmResp::buildReport() {
    const results::ViewSelection now = m_source ? m_source() : selection();
    return results::responsesReport(now.testName, viewRows());
}

QString FrmResp::reportTitle() const {
    return QStringLiteral("Test Responses");
}

} // namespace tobrin
