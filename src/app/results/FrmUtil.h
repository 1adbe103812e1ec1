#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QWidget>

#include <array>

class QPushButton;
class QToolButton;

namespace tobrin {

class FrmBrowsers;
class FrmPaper;
class FrmStudinfo;
class FrmTestStats;

// The instructor utilities: six buttons leading to the instructor's windows,
// each but Quit with a picture beside it that does what the button does.
class FrmUtil : public QWidget {
    Q_OBJECT
public:
    FrmUtil(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin Relay: Instructor Utilities";

    // Indexed as the buttons are numbered; Image1[4] (beside Quit) is null.
    std::array<QPushButton*, 6> cmdUtil{};
    std::array<QToolButton*, 6> Image1{};
    // "Enter &Paper Answers...", above Quit, with its picture.
    QPushButton* cmdPaper = nullptr;
    QToolButton* imgPaper = nullptr;
    // "Give a Test to &Browsers...", below it.
    QPushButton* cmdBrowsers = nullptr;
    QToolButton* imgBrowsers = nullptr;

    // Opens the paper answers window (or brings it forward) and returns it.
    FrmPaper* enterPaperAnswers();
    FrmPaper* paperWindow() const;
    // Opens the window that gives a test to browsers (or brings it forward).
    FrmBrowsers* giveToBrowsers();
    FrmBrowsers* browsersWindow() const;

    // Runs the command of button `index`.
    void command(int index);

    // The student and statistics windows this window opened, while open.
    FrmStudinfo* studentWindow() const;
    FrmTestStats* statisticsWindow() const;

private:
    // The windows opened without blocking belong to the window that opened
    // this one, so that they stay when this one closes.
    QWidget* host();

    ProgramState& m_state;
    UserInteraction& m_ui;
};

} // namespace tobrin
