/*
 * Plays the user's side of dialogs from a queue of prepared steps and logs what was asked. The
 * queueing methods append steps to the back of `m_script` and return the object, so they can be
 * chained. Each dialog override first appends to `calls`, then looks at the front step. One queue
 * serves all kinds, so steps must be queued in the order the dialogs will appear, across kinds as
 * well as within one.
 */
#include "support/ScriptedInteraction.h"

namespace tobrin::test {

namespace {
// Labels the entries of `unscripted`. The switch has no default, so a compiler can warn when a new
// Kind lacks a label.
const char* kindName(ScriptedInteraction::Kind k) {
    switch (k) {
    case ScriptedInteraction::Kind::Message: return "message";
    case ScriptedInteraction::Kind::Input: return "input";
    case ScriptedInteraction::Kind::OpenFile: return "open-file";
    case ScriptedInteraction::Kind::SaveFile: return "save-file";
    case ScriptedInteraction::Kind::Print: return "print";
    case ScriptedInteraction::Kind::Font: return "font";
    }
    return "?";
}
} // namespace

ScriptedInteraction& ScriptedInteraction::answer(Answer a) {
    m_script.push_back({Kind::Message, a, {}, {}, {}});
    return *this;
}
ScriptedInteraction& ScriptedInteraction::type(const QString& text) {
    m_script.push_back({Kind::Input, Answer::Ok, text, {}, {}});
    return *this;
}
// The missing text is what makes input() report a cancel; type("") instead gives a present but
// empty string.
ScriptedInteraction& ScriptedInteraction::cancelInput() {
    m_script.push_back({Kind::Input, Answer::Cancel, std::nullopt, {}, {}});
    return *this;
}
// openFile() returns a null string when nothing matches, so queueing an empty path stands for a
// dismissed dialog without an entry in `unscripted`.
ScriptedInteraction& ScriptedInteraction::chooseOpen(const QString& path) {
    m_script.push_back({Kind::OpenFile, Answer::Ok, path, {}, {}});
    return *this;
}
ScriptedInteraction& ScriptedInteraction::chooseSave(const QString& path) {
    m_script.push_back({Kind::SaveFile, Answer::Ok, path, {}, {}});
    return *this;
}
ScriptedInteraction& ScriptedInteraction::choosePrint(const PrintChoice& choice) {
    m_script.push_back({Kind::Print, Answer::Ok, {}, choice, {}});
    return *this;
}
// print() returns only the stored choice, so the nullopt carries the cancel; the Answer is read
// for message steps alone.
ScriptedInteraction& ScriptedInteraction::cancelPrint() {
    m_script.push_back({Kind::Print, Answer::Cancel, {}, std::nullopt, {}});
    return *this;
}
ScriptedInteraction& ScriptedInteraction::chooseFont(const FontChoice& font) {
    m_script.push_back({Kind::Font, Answer::Ok, {}, {}, font});
    return *this;
}
ScriptedInteraction& ScriptedInteraction::cancelFont() {
    m_script.push_back({Kind::Font, Answer::Cancel, {}, {}, std::nullopt});
    return *this;
}

QStringList ScriptedInteraction::messages() const {
    QStringList out;
    for (const Call& c : calls)
        if (c.kind == Kind::Message)
            out << c.text;
    return out;
}

QString ScriptedInteraction::lastMessage() const {
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

// Also drops steps still pending, but leaves `onMessage` installed.
void ScriptedInteraction::clear() {
    calls.clear();
    unscripted.clear();
    m_script.clear();
}

// A step of another kind stays at the front. With an input step queued before a Yes, a question
// gets its default and is noted as unscripted; the next input() then uses its step, and only after
// that is the Yes reachable.
std::optional<ScriptedInteraction::Step> ScriptedInteraction::take(Kind kind, const QString& what) {
    if (!m_script.empty() && m_script.front().kind == kind) {
        Step s = m_script.front();
        m_script.pop_front();
        return s;
    }
    unscripted << QStringLiteral("%1: %2").arg(QLatin1String(kindName(kind)), what);
    return std::nullopt;
}

UserInteraction::Answer ScriptedInteraction::message(const QString& text, Buttons buttons,
                                                     Icon icon, const QString& title) {
    calls.push_back({Kind::Message, text, title, buttons, icon, {}, {}, false});
    // Runs before the script is consulted, so the callback can still queue the answer to this very
    // message.
    if (onMessage)
        onMessage(calls.back());
    // The front message step is removed whatever its answer, so a Yes meant for a later question
    // is used up by a plain message shown before it.
    if (buttons == Buttons::Ok) {
        // A plain message needs no script; take an OK if one was queued for it.
        if (!m_script.empty() && m_script.front().kind == Kind::Message)
            m_script.pop_front();
        return Answer::Ok;
    }
    if (auto s = take(Kind::Message, text))
        return s->answer;
    return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
}

std::optional<QString> ScriptedInteraction::input(const QString& prompt, const QString& title,
                                                  const QString& defaultText, bool password) {
    // The default text is neither returned nor recorded; a test that wants it accepted must queue
    // it with type().
    Q_UNUSED(defaultText);
    calls.push_back({Kind::Input, prompt, title, Buttons::OkCancel, Icon::None, {}, {}, password});
    if (auto s = take(Kind::Input, prompt))
        return s->text;
    return std::nullopt;
}

QString ScriptedInteraction::openFile(const QString& title, const QString& dir,
                                      const QStringList& filters) {
    calls.push_back({Kind::OpenFile, title, title, Buttons::OkCancel, Icon::None, dir, filters, false});
    if (auto s = take(Kind::OpenFile, title))
        return s->text.value_or(QString());
    return {};
}

QString ScriptedInteraction::saveFile(const QString& title, const QString& dir,
                                      const QStringList& filters) {
    calls.push_back({Kind::SaveFile, title, title, Buttons::OkCancel, Icon::None, dir, filters, false});
    if (auto s = take(Kind::SaveFile, title))
        return s->text.value_or(QString());
    return {};
}

std::optional<UserInteraction::PrintChoice> ScriptedInteraction::print(const QString& title) {
    calls.push_back({Kind::Print, title, title, Buttons::OkCancel, Icon::None, {}, {}, false});
    if (auto s = take(Kind::Print, title))
        return s->print;
    return std::nullopt;
}

std::optional<UserInteraction::FontChoice> ScriptedInteraction::font(const FontChoice& initial,
                                                                      const QString& title) {
    // The family name serves as the text, while the whole initial font goes into the last field
    // for tests to inspect.
    calls.push_back(
        {Kind::Font, initial.family, title, Buttons::OkCancel, Icon::None, {}, {}, false, initial});
    if (auto s = take(Kind::Font, initial.family))
        return s->font;
    return std::nullopt;
}

} // namespace tobrin::test
