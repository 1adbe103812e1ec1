#pragma once

#include "authoring/SpellChecker.h"
#include "authoring/SpellRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

namespace tobrin::test {

// Writes a Hunspell dictionary NAME.aff/NAME.dic into `folder`: the affix file
// as given, the words one a line after their count. Both are written as bytes
// in `encoding` (UTF-8 or ISO-8859-1).
inline void writeDictionary(const QString& folder, const QString& name, const QByteArray& affix,
                            const QStringList& words, bool latin1 = false) {
    QDir().mkpath(folder);
    QFile aff(folder + QLatin1Char('/') + name + QStringLiteral(".aff"));
    aff.open(QIODevice::WriteOnly);
    aff.write(affix);
    QFile dic(folder + QLatin1Char('/') + name + QStringLiteral(".dic"));
    dic.open(QIODevice::WriteOnly);
    QString all = QString::number(words.size()) + QLatin1Char('\n');
    for (const QString& w : words)
        all += w + QLatin1Char('\n');
    dic.write(latin1 ? all.toLatin1() : all.toUtf8());
}

// A small English dictionary of the words the tests write, so that no test
// depends on what the system's dictionary holds.
inline const QStringList& fixtureWords() {
    static const QStringList words = {
        "the",    "a",     "an",     "is",    "of",      "which",    "what",   "capital", "city",
        "France", "Paris", "answer", "true",  "false",   "question", "colour", "don't",   "and",
        "here",   "stop",  "words",  "cat",   "dog",     "see",      "this",   "word",    "now",
        "red",    "blue",  "green",  "river", "largest", "in",       "Europe"};
    return words;
}

inline void writeEnglish(const QString& folder, const QString& name = QStringLiteral("en_US")) {
    writeDictionary(folder, name, "SET UTF-8\nTRY esianrtolcdugmfphbyvkw'\n", fixtureWords());
}

// A throw-away dictionary folder with the fixture English and a personal word list beside it.
struct SpellFolder {
    QTemporaryDir root;
    QString folder() const { return root.path() + QStringLiteral("/dicts"); }
    QString personal() const { return root.path() + QStringLiteral("/data/personal-words.txt"); }

    SpellFolder() { writeEnglish(folder()); }

    spelling::Setup setup() const {
        return spelling::Setup{{folder()}, {QStringLiteral("en_US")}, personal()};
    }
};

// A spelling dialog that answers from a script and records what it was shown.
// With the script empty it answers Cancel and notes that it was not scripted.
class ScriptedSpelling : public SpellingDialog {
public:
    ScriptedSpelling& then(spelling::Action action, const QString& replacement = {}) {
        m_script.push_back({action, replacement});
        return *this;
    }
    // Answers Ignore to everything once the script is used up.
    ScriptedSpelling& ignoreTheRest() {
        m_ignoreRest = true;
        return *this;
    }

    QStringList words;            // the misspelt words shown, in order
    QStringList texts;            // the text each was shown in
    QList<QStringList> suggested; // the suggestions offered with each
    int unscripted = 0;

    spelling::Choice ask(const spelling::Misspelling& m) override {
        words << m.word;
        texts << m.text;
        suggested << m.suggestions;
        if (m_script.empty()) {
            if (m_ignoreRest)
                return {spelling::Action::Ignore, {}};
            ++unscripted;
            return {spelling::Action::Cancel, {}};
        }
        const spelling::Choice c = m_script.front();
        m_script.pop_front();
        return c;
    }

private:
    std::deque<spelling::Choice> m_script;
    bool m_ignoreRest = false;
};

} // namespace tobrin::test
