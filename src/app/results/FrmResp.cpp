/*
 * Shows the stored test responses in the grid of ResultsGridWindow and adds a Delete button for
 * the responses of one taking. The base class supplies the model, the selection and the common
 * buttons; the overrides here supply the report and its title. A delete runs in a fixed order:
 * copy the taking from the current row, ask, release the grid's rows, delete, then query again.
 */
#include "results/FrmResp.h"

#include "common/Accessibility.h"
#include "results/ViewReports.h"

#include <QPushButton>
#include <QTableView>

namespace tobrin {

FrmResp::FrmResp(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                 QWidget* parent)
    : ResultsGridWindow(results::ViewKind::Responses, state, ui, std::move(selection), parent) {
    setObjectName(QStringLiteral("frmResp"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowFlags(Qt::Window);
    model()->setObjectName(QStringLiteral("Data1"));
    cmdDel = button("cmdDel", "&Delete");
    setHoverText(cmdPrint, " Send Report to Printer");
    setHoverText(cmdDel, " Deletes the Responses of the Selected Test when its History is gone - "
                         "to select click on the left gray border.");
    setButtonRow({cmdResize, cmdSort, cmdDel, cmdPrint, cmdPreview, cmdPdf, cmdQuit});
    connect(cmdDel, &QPushButton::clicked, this, &FrmResp::deleteCurrent);
}

// Acts on the taking the current row belongs to, not on that single row. The taking is copied out
// before the question and the release, because the model's rows are not available afterwards.
void FrmResp::deleteCurrent() {
    const QModelIndex current = GridQ->currentIndex();
    if (!current.isValid()) {
        m_ui.inform(QStringLiteral("Select the responses to delete first: click a row on the "
                                   "left gray border."));
        return;
    }
    // The taking of the row: ID, TestName and Seq.
    const results::Taking taking{model()->stored(current.row(), 0).toString(),
                                 model()->stored(current.row(), 1).toString(),
                                 model()->stored(current.row(), 7).toInt()};
    if (m_ui.message(QString::fromLatin1(kDeleteQuestion), UserInteraction::Buttons::OkCancel,
                     UserInteraction::Icon::Question) != UserInteraction::Answer::Ok)
        return;
    int deleted = 0;
    try {
        // The grid lets go of its rows, so that the delete does not wait on
        // its own reading.
        releaseRows();
        deleted = results::deleteResponsesWithoutHistory(database(), taking);
    } catch (const DbError& e) {
        // The rows were released before the attempt, so the grid has to be filled again after a
        // failure too.
        requery();
        m_ui.error(e.message());
        return;
    }
    requery();
    // The count is reported even when it is 0.
    m_ui.inform(QStringLiteral("Responses deleted: %1").arg(deleted));
}

std::optional<results::ReportDocument> FrmResp::buildReport() {
    // Asks the source for the selection as it is now and falls back on the window's own one when
    // there is no source. Only the test name comes from it; the rows are those of the view.
    const results::ViewSelection now = m_source ? m_source() : selection();
    return results::responsesReport(now.testName, viewRows());
}

QString FrmResp::reportTitle() const {
    return QStringLiteral("Test Responses");
}

} // namespace tobrin
