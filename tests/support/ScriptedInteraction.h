#pragma once

#include "interaction/UserInteraction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace tobrin::test {

// A UserInteraction for tests: answers come from a script queued beforehand and
// every call is written to a transcript. A call whose kind does not match the
// next scripted answer (or that finds the script empty) gets the safe default
// (OK for a plain message, Cancel or No for a question, nothing for an input or
// a dialog) and is recorded in `unscripted`.
class ScriptedInteraction : public UserInteraction {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Print, Font };

    struct Call {
        Kind kind;
        QString text; // message text, input prompt or dialog title
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString dir;
        QStringList filters;
        bool password = false;
        FontChoice font; // the font a font dialog opened at
    };

    // Script
    ScriptedInteraction& answer(Answer a);
    ScriptedInteraction& type(const QString& text);
    ScriptedInteraction& cancelInput();
    ScriptedInteraction& chooseOpen(const QString& path);
    ScriptedInteraction& chooseSave(const QString& path);
    ScriptedInteraction& choosePrint(const PrintChoice& choice);
    ScriptedInteraction& cancelPrint();
    ScriptedInteraction& chooseFont(const FontChoice& font);
    ScriptedInteraction& cancelFont();

    // Transcript
    QList<Call> calls;
    QStringList unscripted; // descriptions of calls that found no matching answer
    // Runs as each message box is shown, so that a test sees the windows of
    // that moment.
    std::function<void(const Call&)> onMessage;
    QStringList messages() const; // texts of the message boxes shown, in order
    QString lastMessage() const;
    int pending() const { return static_cast<int>(m_script.size()); }
    void clear();

    // UserInteraction
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText, bool password) override;
    QString openFile(const QString& title, const QString& dir, const QStringList& filters) override;
    QString saveFile(const QString& title, const QString& dir, const QStringList& filters) override;
    std::optional<PrintChoice> print(const QString& title) override;
    std::optional<FontChoice> font(const FontChoice& initial, const QString& title = {}) override;

private:
    struct Step {
        Kind kind;
        Answer answer = Answer::Ok;
        std::optional<QString> text;
        std::optional<PrintChoice> print;
        std::optional<FontChoice> font;
    };
    std::optional<Step> take(Kind kind, const QString& what);
    std::deque<Step> m_script;
};

} // namespace tobrin::test
