#pragma once

#include "data/Database.h"
#include "interaction/UserInteraction.h"
#include "results/AnswerReview.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tobrin {

class NamedComboBox;

// The typed answers to one question of a test, each distinct answer once
// with its count and mark, graded a whole group at a time: every response
// of the group is marked and every taking it touches rescored. Opened from
// the history window for the test it shows.
class FrmReview : public QDialog {
    Q_OBJECT
public:
    FrmReview(Database& results, const QString& testName, UserInteraction& ui,
              QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Review Answers";
    static constexpr const char* kNoTypedAnswers =
        "No typed answers have been recorded for \"%1\".";
    static constexpr const char* kChooseAnswer = "Choose an answer in the list first.";

    // Lists the test's questions that have typed answers and shows the first.
    // False, after the message, when there is none or it cannot be read.
    bool load();

    QLabel* lblTest = nullptr;
    NamedComboBox* cmbQuestion = nullptr;
    QTableWidget* grdAnswers = nullptr; // count, mark, answer
    QLabel* lblFile = nullptr;
    QLabel* lblChanged = nullptr;
    QPushButton* cmdAccept = nullptr;
    QPushButton* cmdReject = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdUndo = nullptr;
    QPushButton* cmdClose = nullptr;

    // The question shown (its DBQ), 0 when none.
    qint64 currentDbq() const;
    // Shows question `dbq`; false when the test has no typed answer to it.
    bool showQuestion(qint64 dbq);
    // Makes the group whose answer reads `answer` (as grading compares) the
    // current row; false when there is none.
    bool selectAnswer(const QString& answer);

    // "&Accept", "&Reject", "Accept and Add &to Question", "&Undo".
    void acceptAnswer();
    void rejectAnswer();
    void acceptAndAddAnswer();
    void undoLast();

private:
    void showAnswers();
    // The answer of the current row; empty (after the message) when none.
    QString chosenAnswer();
    // Runs a grading command and says how many takings changed.
    void run(const QString& done, const std::function<int()>& command);

    UserInteraction& m_ui;
    results::AnswerReview m_review;
    QList<results::ReviewQuestion> m_questions;
    QList<results::ReviewedAnswer> m_answers;
};

} // namespace tobrin
