#pragma once

#include "results/ResultsGridWindow.h"

namespace tobrin {

// The recorded responses of the selection, one row per question shown.
class FrmResp : public ResultsGridWindow {
    Q_OBJECT
public:
    FrmResp(ProgramState& state, UserInteraction& ui, SelectionSource selection,
            QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Responses";

    // Opens the results database and shows the rows. False after the message
    // when the database cannot be opened.
    bool openView() { return ResultsGridWindow::openView(); }

protected:
    std::optional<results::ReportDocument> buildReport() override;
    QString reportTitle() const override;
};

} // namespace tobrin
