#pragma once

#include "common/ReportOutput.h"
#include "common/WindowOpeners.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "results/Exports.h"
#include "results/TestStatistics.h"
#include "results/ViewSelection.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace tobrin {

// The statistics of one test (times taken, total, lowest, highest and mean
// score), recomputed as the test box changes; prints them, exports the test's
// history and responses, and opens the history and responses of the test for
// all students or one.
class FrmTestStats : public QWidget {
    Q_OBJECT
public:
    FrmTestStats(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);
    ~FrmTestStats() override;

    static constexpr const char* kCaption = "TB - Test Statistics";
    static constexpr const char* kAllStudents = "All Students/Employees";
    static constexpr const char* kNothingToPrint = "Nothing to Print";
    static constexpr const char* kSelectTest = "Please Select a Test";
    static constexpr const char* kEnterFilename = "Enter filename for tab delimited text file.";

    QLabel* lblTest = nullptr;
    QComboBox* cmbTest = nullptr;
    QLabel* lblStudent = nullptr;
    QComboBox* cmbStudent = nullptr;
    QTextEdit* Picture1 = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdGrid = nullptr;
    QPushButton* cmdResp = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdExportCsv = nullptr;
    QPushButton* cmdItemAnalysis = nullptr;
    QPushButton* cmdQuit = nullptr;

    // What the history and responses windows show, read from the boxes now.
    results::ViewSelection selection() const;
    const results::TestStatistics& statistics() const { return m_stats; }

    void computeStatistics(const QString& testName);
    void report(ReportDestination destination);
    void exportData();
    void exportCsv();
    void openHistory();
    void openResponses();
    // The item analysis of the chosen test, in a window of its own.
    void openItemAnalysis();

private:
    void load();
    SelectionSource selectionSource();
    bool writeExport(const QString& path, results::ExportFormat format);

    ProgramState& m_state;
    UserInteraction& m_ui;
    QString m_testName; // of the last computation
    results::TestStatistics m_stats;
};

} // namespace tobrin
