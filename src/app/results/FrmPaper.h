#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"
#include "results/PaperAnswers.h"

#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tobrin {

class NamedComboBox;
class NumberBox;

// Answers from paper: the instructor names the bank, the test, the set and
// how many questions were printed, then types each student's identification
// and the letters the student wrote. A row is recorded as an exam taking
// only when every letter fits its printed question; each recorded row shows
// its score.
class FrmPaper : public QWidget {
    Q_OBJECT
public:
    FrmPaper(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Enter Paper Answers";
    static constexpr const char* kBankTitle = "Question-Bank File Printed";
    static constexpr const char* kFilter = "TB Test files (*.tbd)";
    static constexpr const char* kLettersCaption = "Answers";
    static constexpr const char* kChooseBank = "Choose the question-bank file that was printed.";
    static constexpr const char* kChooseTest = "Please Select a Test";

    QLineEdit* txtBank = nullptr;
    QPushButton* cmdBrowse = nullptr;
    NamedComboBox* cmbTest = nullptr;
    std::array<QRadioButton*, 3> optSet{}; // "optSet(0)" .. "optSet(2)"
    NumberBox* txtCount = nullptr;
    QLabel* lblSet = nullptr;
    QLineEdit* txtID = nullptr;
    QLineEdit* txtLetters = nullptr;
    QPushButton* cmdRecord = nullptr;
    QTableWidget* grdRows = nullptr;
    QPushButton* cmdClose = nullptr;

    // "&Browse...": the file dialog, then the file's tests.
    void browse();
    // Takes `path` as the bank and lists its tests. False, after the
    // message, when it is no question bank.
    bool setBank(const QString& path);
    // "&Record Row": checks the row against the printed set and records it.
    // A letter that does not fit is said, naming its question and the box,
    // and selected in the box; nothing is recorded then. True when recorded.
    bool recordRow();

    // The printed set the boxes name, read when first needed after a change.
    const results::PaperSet* printedSet();

private:
    // The bank, test, set or count changed: the set is read again when next needed.
    void forgetSet();
    // Reads the set the boxes name now, saying in lblSet what it holds or why
    // there is none.
    void refreshSet();
    int chosenSet() const;

    ProgramState& m_state;
    UserInteraction& m_ui;
    std::optional<results::PaperSet> m_set;
    QString m_setFailure; // why the boxes name no set, once tried
};

} // namespace tobrin
