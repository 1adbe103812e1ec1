#pragma once

#include "results/ResultsGridWindow.h"

namespace tobrin {

// The history of takings: one row per taking of the selection, with its
// statistics, the delete of one taking and hand grading.
class FrmStuhist : public ResultsGridWindow {
    Q_OBJECT
public:
    FrmStuhist(ProgramState& state, UserInteraction& ui, SelectionSource selection,
               QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin:  Student / Test History";
    static constexpr const char* kDeleteQuestion =
        "Delete selected test and associated responses? ";
    static constexpr const char* kDeleted = "Records Deleted";
    static constexpr const char* kSelectToDelete =
        "No test is selected. Click the row of the test to delete on the left gray border, "
        "then click Delete.";
    static constexpr const char* kSelectToGrade =
        "No test is selected. Place the cursor in the row of the test to grade, then click "
        "Grade.";

    QPushButton* cmdStats = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdGrade = nullptr;
    QPushButton* cmdReview = nullptr;

    // Opens the results database and shows the rows. False after the message
    // when the database cannot be opened.
    bool openView() { return ResultsGridWindow::openView(); }

    // "S&tats": the statistics of every row of the view.
    void showStatistics();
    // "&Delete": the taking of the current row and its responses.
    void deleteCurrent();
    // "&Grade": the grading window for the taking of the current row. Returns
    // it (open, modal) or nullptr.
    QWidget* gradeCurrent();
    // "Review &Answers...": the typed answers of the test the view shows,
    // one question at a time. Returns the window (open, modal) or nullptr.
    QWidget* reviewAnswers();

protected:
    std::optional<results::ReportDocument> buildReport() override;
    QString reportTitle() const override;

private:
    std::optional<results::Taking> currentTaking() const;
};

} // namespace tobrin
