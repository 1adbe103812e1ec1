#pragma once

#include "results/ResultsGridWindow.h"

#include <QPointer>

namespace tobrin {

// The recorded responses of the selection, one row per question shown.
class FrmResp : public ResultsGridWindow {
    Q_OBJECT
public:
    FrmResp(ProgramState& state, UserInteraction& ui, SelectionSource selection,
            QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Responses";
    static constexpr const char* kDeleteQuestion =
        "Delete the responses of the selected test, whose history row is gone? ";

    QPushButton* cmdDel = nullptr;

    // Opens the results database and shows the rows. False after the message
    // when the database cannot be opened.
    bool openView() { return ResultsGridWindow::openView(); }

    // "&Delete": the responses of the current row's taking, when its history
    // row is gone (a taking that has one is deleted from the history window).
    void deleteCurrent();

    // The window whose boxes choose the rows (null once it is gone).
    QWidget* owner() const { return m_owner; }
    void setOwner(QWidget* owner) { m_owner = owner; }

protected:
    std::optional<results::ReportDocument> buildReport() override;
    QString reportTitle() const override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace tobrin
