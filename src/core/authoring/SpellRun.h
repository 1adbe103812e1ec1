#pragma once

#include "authoring/QuestionFields.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

namespace tobrin {

class QuestionSet;
class SpellChecker;
class UserInteraction;

namespace spelling {

inline constexpr const char* kNothingFound =
    "The spelling check is complete: no misspelled words were found.";

// The texts of a question that the spell check reads, in order: the question
// text always; for a multiple-choice question ("mc") also each answer A to E
// whose text sorts after a blank.
QList<QField> textsToCheck(const QString& type, const std::array<QString, 5>& answers);
QList<QField> textsToCheck(const QuestionSet& set);

// A misspelt word as the spelling dialog shows it.
struct Misspelling {
    QString text; // the whole text, with the corrections made so far
    int start = 0;
    int length = 0;
    QString word;
    QStringList suggestions;
};

enum class Action { Ignore, IgnoreAll, Change, ChangeAll, AddToDictionary, Cancel };

struct Choice {
    Action action = Action::Cancel;
    QString replacement; // for Change and Change All
};

} // namespace spelling

// The interactive spelling dialog, as the check sees it: shown a misspelt
// word, it answers with the user's choice. The program's window implements it;
// tests script it.
class SpellingDialog {
public:
    virtual ~SpellingDialog() = default;
    virtual spelling::Choice ask(const spelling::Misspelling& misspelling) = 0;
};

// One spell-check command: it checks texts one after the other and remembers,
// for the rest of the command, the words to ignore ("Ignore All") and the
// replacements to make without asking ("Change All").
class SpellRun {
public:
    // `ui` shows a failure to keep a word in the personal word list; the check
    // goes on.
    SpellRun(SpellChecker& checker, SpellingDialog& dialog, UserInteraction& ui);

    // Checks `text` word by word from its start and returns it corrected.
    // Cancel ends the check of this text; the corrections made before it stay.
    QString checkText(const QString& text);

    // Checks the current question of `set` (textsToCheck) and puts each
    // corrected text into its field; the set saves them when it moves. A text
    // that a correction made longer than its box holds is left as it was and
    // the failure shown; the check goes on with the next text.
    void checkQuestion(QuestionSet& set);

    // The misspelt words met so far (each shown, or changed by "Change All").
    int found() const { return m_found; }

private:
    SpellChecker& m_checker;
    SpellingDialog& m_dialog;
    UserInteraction& m_ui;
    QSet<QString> m_ignored;
    QHash<QString, QString> m_changes;
    int m_found = 0;
};

} // namespace tobrin
