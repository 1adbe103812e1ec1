#pragma once

#include "data/AppPaths.h"
#include "data/InstructorPassword.h"
#include "interaction/UserInteraction.h"

#include <QString>

#include <optional>

namespace tobrin {

// Guards the authoring program and the instructor utilities with the
// instructor password. The first entry sets the password; later entries must
// give it. A password file that cannot be used refuses entry with a message
// naming it.
class PasswordGate {
public:
    // What the entry leads to, as the first prompt names it.
    static constexpr const char* kAuthoring = "the authoring program";
    static constexpr const char* kUtilities = "the instructor utilities";

    // `guarded` is what the caller opens once the password is given
    // (kAuthoring or kUtilities).
    PasswordGate(UserInteraction& ui, const AppPaths& paths, const char* guarded);

    // Asks for the password (or, when none is set yet, for a new one). True
    // when the instructor may go on.
    bool enter();
    // Asks for the current password, then for the new one twice.
    bool change();

    static constexpr const char* kTitle = "Instructor Password";
    static constexpr const char* kEnterPrompt = "Enter the instructor password:";
    static constexpr const char* kCurrentPrompt = "Enter the current instructor password:";
    // %1 is what the entry leads to.
    static constexpr const char* kFirstPrompt =
        "No instructor password has been set yet. It guards %1.\n\n"
        "Choose the instructor password:";
    static constexpr const char* kNewPrompt = "Enter the new instructor password:";
    static constexpr const char* kRepeatPrompt = "Type the new password again:";
    static constexpr const char* kWrong = "The password is not correct.";
    static constexpr const char* kMismatch =
        "The two passwords are not the same. The password was not saved.";
    static constexpr const char* kSetDone = "The instructor password has been set.";
    static constexpr const char* kChangeDone = "The instructor password has been changed.";
    static constexpr const char* kSetElsewhere =
        "An instructor password has been set meanwhile, on this or another station. "
        "Enter that password to go on.";
    // Followed by the minimum length and " characters long.".
    static constexpr const char* kTooShort = "The password must be at least ";

private:
    // Asks for a new password twice and stores it. True when stored. Without
    // `replace` a password stored meanwhile (by another station) is kept.
    bool chooseNew(const QString& firstPrompt, const QString& doneText, bool replace);
    std::optional<QString> ask(const QString& prompt);
    // Whether a password is set; none when its file cannot be used (said so).
    std::optional<bool> isSet();
    // Checks a typed password; says so when it is wrong or cannot be checked.
    bool check(const QString& typed);

    UserInteraction& m_ui;
    InstructorPassword m_store;
    QString m_guarded;
};

} // namespace tobrin
