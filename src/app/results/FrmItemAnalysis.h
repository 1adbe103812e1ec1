#pragma once

#include "common/ReportOutput.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "results/ItemAnalysis.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tobrin {

// The item analysis of one test: its figures, a sortable table of its
// questions with their flags, the answers chosen and the text of the selected
// question, and a histogram of the scores. Prints, saves as PDF and exports
// the per-question table as CSV.
class FrmItemAnalysis : public QWidget {
    Q_OBJECT
public:
    FrmItemAnalysis(ProgramState& state, UserInteraction& ui, const QString& testName,
                    QWidget* parent = nullptr);

    static constexpr const char* kCaption = "TB - Item Analysis";

    QLabel* lblTakings = nullptr;
    QComboBox* cmbTakings = nullptr;
    QPlainTextEdit* txtFigures = nullptr;
    QLabel* lblQuestions = nullptr;
    QTableWidget* tblQuestions = nullptr;
    QLabel* lblAnswers = nullptr;
    QTableWidget* tblAnswers = nullptr;
    QLabel* lblQuestion = nullptr;
    QPlainTextEdit* txtQuestion = nullptr;
    QChartView* chtScores = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdCsv = nullptr;
    QPushButton* cmdClose = nullptr;

    // Column of the questions table.
    enum Column {
        ColDbq,
        ColSeen,
        ColFacility,
        ColSd,
        ColPointBiserial,
        ColDiscrimination,
        ColUpperLower,
        ColUnanswered,
        ColUngraded,
        ColFlags,
        ColumnCount
    };

    static constexpr const char* kWorking = "Working out the figures...";

    const results::ItemAnalysis& analysis() const { return m_analysis; }
    // True while the figures are being worked out.
    bool isBusy() const { return m_busy; }

    // Works the figures out again for the takings chosen in the box, on a
    // thread of its own: the window stays usable meanwhile.
    void analyse();

signals:
    // The figures are shown.
    void analysed();

public:
    // Shows the answers, text and flags of the question in `row` of the table.
    void showQuestion(int row);
    void report(ReportDestination destination);
    void exportCsv();

private:
    void showAnalysis(const results::ItemAnalysis& analysis, const QString& error);
    void fillFigures();
    void fillQuestions();
    void fillChart();

    ProgramState& m_state;
    UserInteraction& m_ui;
    QString m_testName;
    results::ItemAnalysis m_analysis;
    bool m_busy = false;
    int m_generation = 0; // of the last analysis asked for
};

} // namespace tobrin
