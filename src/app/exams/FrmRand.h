#pragma once

#include "data/ProgramState.h"
#include "exams/RandomDraw.h"
#include "exams/RandomTest.h"
#include "interaction/UserInteraction.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tobrin {

// The random test window: makes a new test of the open file from questions
// drawn at random, from one test (all of them, shuffled), from several tests,
// or from the whole file.
class FrmRand : public QDialog {
    Q_OBJECT
public:
    // `random` makes the generator of each creation; the clock-seeded one
    // unless a test fixes it.
    FrmRand(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr,
            std::function<exams::UniformRandom()> random = {});

    static constexpr const char* kCaption = "Create Randomly Generated Test/Survey";

    // Controls; each one's objectName is its member name.
    QGroupBox* fraOptions = nullptr; // "Randomization Options:  "
    QRadioButton* Option1[4] = {};   // "Option1(0)" .. "Option1(3)"
    QLineEdit* xQuest[2] = {};       // "xQuest(0)", "xQuest(1)"
    QListWidget* List1 = nullptr;
    QLineEdit* txtRanTest = nullptr;
    QPushButton* cmdSaveOpts = nullptr; // "&Create Test"
    QPushButton* cmdQuit = nullptr;     // "&Quit"

    // "&Create Test": the checks in their order, the draw, the new test.
    void createTest();

    // The request the controls make now.
    exams::RandomTestRequest request() const;

private:
    void buildControls();
    void fillList();

    ProgramState& m_state;
    UserInteraction& m_ui;
    std::function<exams::UniformRandom()> m_random;
};

} // namespace tobrin
