#pragma once

#include "data/InstructorPassword.h"
#include "interaction/UserInteraction.h"

#include <QString>

namespace tobrin {

// Guards the authoring program with the instructor password. The first entry
// sets the password; later entries must give it.
class PasswordGate {
public:
    PasswordGate(UserInteraction& ui, const QString& storePath);

    // Asks for the password (or, when none is set yet, for a new one). True
    // when the instructor may go on.
    bool enter();
    // Asks for the current password, then for the new one twice.
    bool change();

    static constexpr const char* kTitle = "Instructor Password";
    static constexpr const char* kEnterPrompt = "Enter the instructor password:";
    static constexpr const char* kCurrentPrompt = "Enter the current instructor password:";
    static constexpr const char* kFirstPrompt =
        "No instructor password has been set yet. It guards the authoring program.\n\n"
        "Choose the instructor password:";
    static constexpr const char* kNewPrompt = "Enter the new instructor password:";
    static constexpr const char* kRepeatPrompt = "Type the new password again:";
    static constexpr const char* kWrong = "The password is not correct.";
    static constexpr const char* kMismatch =
        "The two passwords are not the same. The password was not saved.";
    static constexpr const char* kSetDone = "The instructor password has been set.";
    static constexpr const char* kChangeDone = "The instructor password has been changed.";
    // Followed by the minimum length and " characters long.".
    static constexpr const char* kTooShort = "The password must be at least ";

private:
    // Asks for a new password twice and stores it. True when stored.
    bool chooseNew(const QString& firstPrompt, const QString& doneText);
    std::optional<QString> ask(const QString& prompt);

    UserInteraction& m_ui;
    InstructorPassword m_store;
};

} // namespace tobrin
