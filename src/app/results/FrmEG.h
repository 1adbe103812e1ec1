#pragma once

#include "data/Database.h"
#include "interaction/UserInteraction.h"
#include "results/HandGrading.h"

#include <QDialog>

#include <array>
#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tobrin {

class GridDataBar;

// Hand grading of one taking: its responses one at a time, the question and
// its acceptable answers from the question-bank file, Right or Wrong, and the
// recomputation of the taking's score.
class FrmEG : public QDialog {
    Q_OBJECT
public:
    FrmEG(Database& results, const results::Taking& taking, const QString& bankPath,
          UserInteraction& ui, QWidget* parent = nullptr);
    ~FrmEG() override;

    static constexpr const char* kCaption = "Grade Responses";
    static constexpr const char* kRecomputed = "Score Recomputed: ";
    static constexpr const char* kOpenFailed =
        " Make sure requested database is in the proper location.";
    static constexpr const char* kDataError = "Data error event hit err:";
    static constexpr const char* kHelp =
        "The purpose of this screen is to provide the ability to manually grade short answer or "
        "essay questions.\n\nTo change the grade of the question, click on the Right or Wrong "
        "buttons and click on the Change Grade button.  If you don't select the Change Grade "
        "button, the record will not be updated.  See the Tobrin db User Guide for information on "
        "entering Acceptable Answers for computerized scoring.";

    // Reads the taking's responses and shows the first. False, after the
    // message, when that fails or the taking has no response to grade.
    bool load();

    // txtFields(0) ... txtFields(10); there is no txtFields(6).
    std::array<QWidget*, 11> txtFields{};
    QLineEdit* txtRight = nullptr;
    QPlainTextEdit* txtQ = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    GridDataBar* Data1 = nullptr;
    std::array<QRadioButton*, 2> optRight{};
    QPushButton* cmdUpdate = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblFile = nullptr;

    int position() const { return m_position; }
    // Makes the response at `position` (from 0) the current one.
    void moveTo(int position);
    // "Change &Grade".
    void changeGrade();
    // "Show &Question".
    void showQuestion();
    // "&Close": recomputes, says the score (or why there is none) and closes.
    void closeWithRecompute();

private:
    void showRow();
    // Sets the options after a stored grade: "Y" right, "N" wrong, else neither.
    void showGrade(const QVariant& isRight);

    Database& m_db;
    results::Taking m_taking;
    QString m_bankPath;
    UserInteraction& m_ui;
    std::unique_ptr<results::HandGrading> m_grading;
    QButtonGroup* m_options = nullptr;
    int m_position = -1;
};

} // namespace tobrin
