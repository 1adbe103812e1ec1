#include "authoring/PasswordGate.h"

#include "common/BusyCursor.h"
#include "data/DbError.h"

namespace tobrin {

PasswordGate::PasswordGate(UserInteraction& ui, const QString& storePath)
    : m_ui(ui), m_store(storePath) {}

std::optional<QString> PasswordGate::ask(const QString& prompt) {
    auto typed = m_ui.input(prompt, QString::fromLatin1(kTitle), {}, true);
    // An input box answered empty or cancelled ends the command.
    if (!typed || typed->isEmpty())
        return std::nullopt;
    return typed;
}

bool PasswordGate::enter() {
    if (!m_store.isSet())
        return chooseNew(QString::fromLatin1(kFirstPrompt), QString::fromLatin1(kSetDone));

    const auto typed = ask(QString::fromLatin1(kEnterPrompt));
    if (!typed)
        return false;
    bool ok = false;
    {
        BusyCursor busy;
        ok = m_store.verify(*typed);
    }
    if (!ok)
        m_ui.message(QString::fromLatin1(kWrong), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning, QString::fromLatin1(kTitle));
    return ok;
}

bool PasswordGate::change() {
    if (m_store.isSet()) {
        const auto current = ask(QString::fromLatin1(kCurrentPrompt));
        if (!current)
            return false;
        bool ok = false;
        {
            BusyCursor busy;
            ok = m_store.verify(*current);
        }
        if (!ok) {
            m_ui.message(QString::fromLatin1(kWrong), UserInteraction::Buttons::Ok,
                         UserInteraction::Icon::Warning, QString::fromLatin1(kTitle));
            return false;
        }
    }
    return chooseNew(QString::fromLatin1(kNewPrompt), QString::fromLatin1(kChangeDone));
}

bool PasswordGate::chooseNew(const QString& firstPrompt, const QString& doneText) {
    const auto first = ask(firstPrompt);
    if (!first)
        return false;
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
    try {
        BusyCursor busy;
        m_store.set(*first);
    } catch (const DbError& e) {
        m_ui.error(e.message(), QString::fromLatin1(kTitle));
        return false;
    }
    m_ui.message(doneText, UserInteraction::Buttons::Ok, UserInteraction::Icon::Information,
                 QString::fromLatin1(kTitle));
    return true;
}

} // namespace tobrin
