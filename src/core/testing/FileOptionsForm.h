#pragma once

#include "data/Database.h"
#include "testing/FileOptions.h"

#include <QString>

#include <array>

namespace tobrin::testing {

inline constexpr const char* kEnterNumberOfQuestions = "Enter number of Questions";
inline constexpr const char* kNoFileChosen = "No file was chosen.";
inline constexpr const char* kOptionsHelp =
    "Options are set per file.  Open a file to set options.\n\n"
    "Practice options apply only when a student selects Practice Test.  If Actual Exam is "
    "selected, these options are disabled.\n\n"
    "There is an option to provide immediate feedback showing whether a question is right or "
    "wrong.  A green light will be displayed for a correct answer; a red light for an incorrect "
    "answer.  To set this option enter the value 99 in the Attempts box.\n\n"
    "Show Notes Field as Hints will cause a Hint button to be displayed with the question when "
    "the contents of the Notes field has information in it.";

// The inputs of the test administration options window, as text and choices.
// A default-constructed form is the window as it opens (and as "&Get File"
// resets it).
struct FileOptionsForm {
    enum Practice { Seconds = 0, Attempts = 1, NoReveal = 2 };
    enum Random { Shuffle = 0, FromTest = 1, FromFile = 2, FromEachTest = 3, NoRandom = 4 };

    QString file;
    int practice = NoReveal;
    std::array<QString, 2> revealBoxes; // seconds, attempts
    bool hints = false;
    bool hideScore = false;
    int random = NoRandom;
    std::array<QString, 3> countBoxes; // from the test, the file, each test
    QString ranFileName;
    QString ranEachName;
    QString timeLimit; // minutes; empty: no limit

    // The RanOpt code of a randomization option: "s", "t", "f", "e", "n".
    static QString randomCode(int random);
    // The caption that names a count box or a seconds/attempts box in messages.
    static QString countCaption(int box);
    static QString revealCaption(int box);
    static QString timeLimitCaption() { return QStringLiteral("Time limit (minutes)"); }
};

// The refusal of a time limit below one minute, naming its box.
QString timeLimitTooShort(const QString& text);

// What the number in the Attempts box does, said beside the box: the correct
// answer is revealed at the wrong answer after that many ("2": at the 3rd), 99
// lights a green or red light instead, 0 reveals nothing. A box without a
// whole number gets the rule in general.
QString attemptsNote(const QString& box);

// Steps 4 to 6 of "&Get File": the file's row, added with only its path when
// there is none (the form then stays as it opens), shown as the form.
FileOptionsForm getFileOptions(Database& fopt, const QString& path);

enum class SaveVerdict {
    Saved,      // the row was rewritten; the window closes
    NoFile,     // no row for the form's file: nothing stored; the window closes
    NeedsCount, // "Enter number of Questions"; the window stays open
};

// "&Save File Options": the checks and field rules in their order. A failure
// (a box that does not hold a number that fits, a refused write) throws
// DbError with nothing stored.
SaveVerdict saveFileOptionsForm(Database& fopt, const FileOptionsForm& form);

} // namespace tobrin::testing
