#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "results/Exports.h"
#include "results/Students.h"
#include "results/ViewSelection.h"

#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tobrin {

class NumberBox;

// Students of the results database: choose one to see and change, add one,
// open one student's history of a test, or delete a student with everything
// recorded for them (after offering to write it all to a text file).
class FrmStudinfo : public QWidget {
    Q_OBJECT
public:
    FrmStudinfo(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);
    ~FrmStudinfo() override;

    static constexpr const char* kCaption = "Tobrin:  Add/Change Student Information";
    static constexpr const char* kChooseLabel =
        "Select Student I.D. to edit OR press Add New ID to Add New Student:";
    static constexpr const char* kSelectTest = "Please select a Test";
    static constexpr const char* kExportQuestion =
        "Do you want to create a text file of all information for this student?  Strongly "
        "Recommended.";
    static constexpr const char* kEnterFilename = "Enter filename";
    static constexpr const char* kContinueDelete =
        "Continue with Delete?  Deletes student record and ALL test/response history information.";
    static constexpr const char* kDeleted = "All records for the Student have been deleted.";

    QLabel* lblStudent = nullptr;
    QComboBox* cmbStudent = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdQuit = nullptr;
    QLabel* lblTest = nullptr;
    QComboBox* cmbTest = nullptr;
    QPushButton* cmdHistory = nullptr;
    QGroupBox* frSI = nullptr;
    std::array<QLabel*, results::kStudentFieldCount> lblFields{};
    std::array<QLineEdit*, results::kStudentFieldCount> txtFields{};
    QLabel* lblExtraTime = nullptr;    // "Extra time (%):"
    NumberBox* txtExtraTime = nullptr; // empty: none
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdExportCsv = nullptr;

    // What the history window shows, read from the lists now.
    results::ViewSelection selection() const;

    void chooseStudent(const QString& id);
    void addNew();
    void save();
    void viewHistory();
    void deleteStudent();
    void exportCsv();

private:
    void fillStudentList();
    void fillTestList(const QString& id);
    void showChoosing();
    void showRecord(const results::StudentRecord& record);
    void setFrameButtons(bool existing);
    // Writes the student export of the chosen student to `path`; false when it failed.
    bool exportTo(const QString& path, results::ExportFormat format);

    ProgramState& m_state;
    UserInteraction& m_ui;
    results::StudentRecord m_record; // the row the frame shows
};

} // namespace tobrin
