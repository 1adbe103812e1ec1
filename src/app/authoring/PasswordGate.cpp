/*
 * Decides whether an instructor gets past the password, and lets the password be set or changed.
 * Both public paths first ask isSet(), whose empty answer means the store failed and the error was
 * already shown, so they stop without a second message. enter() then either checks one typed
 * password or hands over to chooseNew(); change() checks a stored password first and ends in
 * chooseNew() too. A refusal, a cancel and a failure all come back as plain false.
 */
#include "authoring/PasswordGate.h"

#include "common/BusyCursor.h"
#include "data/DbError.h"

namespace tobrin {

PasswordGate::PasswordGate(UserInteraction& ui, const AppPaths& paths, const char* guarded)
    : m_ui(ui), m_store(paths.passwordFile(), paths.oldPasswordFile()),
      m_guarded(QString::fromLatin1(guarded)) {}

std::optional<bool> PasswordGate::isSet() {
    try {
        return m_store.isSet();
    } catch (const DbError& e) {
        m_ui.error(e.message(), QString::fromLatin1(kTitle));
        return std::nullopt;
    }
}

bool PasswordGate::check(const QString& typed) {
    bool ok = false;
    try {
        // The cursor object lives only inside the try block, so the pointer is normal again before
        // either message box below opens.
        BusyCursor busy;
        ok = m_store.verify(typed);
    } catch (const DbError& e) {
        m_ui.error(e.message(), QString::fromLatin1(kTitle));
        return false;
    }
    if (!ok)
        m_ui.message(QString::fromLatin1(kWrong), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning, QString::fromLatin1(kTitle));
    return ok;
}

std::optional<QString> PasswordGate::ask(const QString& prompt) {
    auto typed = m_ui.input(prompt, QString::fromLatin1(kTitle), {}, true);
    // An input box answered empty or cancelled ends the command.
    if (!typed || typed->isEmpty())
        return std::nullopt;
    return typed;
}

bool PasswordGate::enter() {
    const std::optional<bool> set = isSet();
    if (!set)
        return false;
    // Here *set is the real answer; testing set alone would take "no password yet" for a yes. With
    // false for replace, a password that another station stores after this test is kept, and
    // chooseNew() reports it.
    if (!*set)
        return chooseNew(QString::fromLatin1(kFirstPrompt).arg(m_guarded),
                         QString::fromLatin1(kSetDone), false);
    const auto typed = ask(QString::fromLatin1(kEnterPrompt));
    return typed && check(*typed);
}

bool PasswordGate::change() {
    const std::optional<bool> set = isSet();
    if (!set)
        return false;
    // With no password stored there is nothing to compare with, so the current one is not asked
    // for.
    if (*set) {
        const auto current = ask(QString::fromLatin1(kCurrentPrompt));
        if (!current || !check(*current))
            return false;
    }
    return chooseNew(QString::fromLatin1(kNewPrompt), QString::fromLatin1(kChangeDone), true);
}

bool PasswordGate::chooseNew(const QString& firstPrompt, const QString& doneText, bool replace) {
    const auto first = ask(firstPrompt);
    if (!first)
        return false;
    // Tested before the repeat prompt, so a short password is not typed twice. size() counts
    // UTF-16 units, and a length equal to kMinLength passes.
    if (first->size() < InstructorPassword::kMinLength) {
        m_ui.message(QString::fromLatin1(kTooShort) +
                         QString::number(InstructorPassword::kMinLength) +
                         QStringLiteral(" characters long."),
                     UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning,
                     QString::fromLatin1(kTitle));
        return false;
    }
    const auto second = ask(QString::fromLatin1(kRepeatPrompt));
    if (!second)
        return false;
    if (*second != *first) {
        m_ui.message(QString::fromLatin1(kMismatch), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning, QString::fromLatin1(kTitle));
        return false;
    }
    bool stored = false;
    try {
        BusyCursor busy;
        stored = m_store.set(*first, replace);
    } catch (const DbError& e) {
        m_ui.error(e.message(), QString::fromLatin1(kTitle));
        return false;
    }
    if (!stored) {
        m_ui.message(QString::fromLatin1(kSetElsewhere), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning, QString::fromLatin1(kTitle));
        return false;
    }
    m_ui.message(doneText, UserInteraction::Buttons::Ok, UserInteraction::Icon::Information,
                 QString::fromLatin1(kTitle));
    return true;
}

} // namespace tobrin
