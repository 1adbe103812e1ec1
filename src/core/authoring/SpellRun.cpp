/*
 * Walks through a question's texts, asks the user about misspelt words and writes the corrections
 * back. checkQuestion picks the fields, hands each text to checkText and stores the result if it
 * changed and fits. checkText repeats find, ask and apply until no word is left or the user
 * cancels. The ignored words, the replacements and the count live in the object, so one SpellRun
 * must serve all texts of a command.
 */
#include "authoring/SpellRun.h"

#include "authoring/QuestionEditing.h"
#include "authoring/QuestionSet.h"
#include "authoring/SaveFailures.h"
#include "authoring/SpellChecker.h"
#include "authoring/SpellWords.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "interaction/UserInteraction.h"

namespace tobrin {

namespace spelling {

QList<QField> textsToCheck(const QString& type, const std::array<QString, 5>& answers) {
    QList<QField> fields{QField::Question};
    if (type != QLatin1String(editing::kMultipleChoice))
        return fields;
    static constexpr QField kAnswers[5] = {QField::A, QField::B, QField::C, QField::D, QField::E};
    // "Sorts after a blank", in character-code order: an empty box or a lone
    // blank is left out.
    const QString blank(QLatin1Char(' '));
    // The comparison goes by code unit: "" and " " are left out, while " x" passes because it is
    // longer than the blank it starts with. A text starting with a tab (9, below 32) is left out
    // too.
    for (int i = 0; i < 5; ++i)
        if (QString::compare(answers[static_cast<size_t>(i)], blank, Qt::CaseSensitive) > 0)
            fields << kAnswers[i];
    return fields;
}

QList<QField> textsToCheck(const QuestionSet& set) {
    return textsToCheck(set.text(QField::QType),
                        {set.text(QField::A), set.text(QField::B), set.text(QField::C),
                         set.text(QField::D), set.text(QField::E)});
}

} // namespace spelling

using namespace spelling;

SpellRun::SpellRun(SpellChecker& checker, SpellingDialog& dialog, UserInteraction& ui)
    : m_checker(checker), m_dialog(dialog), m_ui(ui) {}

QString SpellRun::checkText(const QString& original) {
    QString text = original;
    int from = 0;
    for (;;) {
        // The words are found again after each change: a replacement may join
        // or split words around it.
        WordSpan found;
        QString word;
        for (const WordSpan& w : words(text)) {
            // Words starting before `from` are settled. Without this a replacement that is itself
            // misspelt would be asked about again and again.
            if (w.start < from)
                continue;
            word = text.mid(w.start, w.length);
            // The Change All test comes first, so such a word is still replaced even if the
            // checker accepts it.
            if (m_changes.contains(word) ||
                (!m_ignored.contains(word) && !m_checker.isCorrect(word))) {
                found = w;
                break;
            }
        }
        if (found.length == 0)
            return text;
        ++m_found;

        const auto change = [&](const QString& replacement) {
            text.replace(found.start, found.length, replacement);
            // Changing "alot" at 4 to "a lot" gives 4 + 5 = 9, just past the new text; the old
            // length would give 8, inside it.
            from = found.start + static_cast<int>(replacement.size());
        };
        if (const auto known = m_changes.constFind(word); known != m_changes.constEnd()) {
            change(*known);
            continue;
        }
        const Choice choice =
            m_dialog.ask({text, found.start, found.length, word, m_checker.suggestions(word)});
        switch (choice.action) {
        case Action::Ignore:
            from = found.start + found.length;
            break;
        case Action::IgnoreAll:
            m_ignored.insert(word);
            from = found.start + found.length;
            break;
        case Action::Change:
            change(choice.replacement);
            break;
        case Action::ChangeAll:
            m_changes.insert(word, choice.replacement);
            change(choice.replacement);
            break;
        case Action::AddToDictionary:
            try {
                m_checker.addToPersonal(word);
            } catch (const DbError& e) {
                m_ui.error(e.message()); // accepted for this session all the same
            }
            from = found.start + found.length;
            break;
        case Action::Cancel:
            return text;
        }
    }
}

void SpellRun::checkQuestion(QuestionSet& set) {
    for (QField field : textsToCheck(set)) {
        const QString before = set.text(field);
        const QString after = checkText(before);
        if (after == before)
            continue;
        const int limit = field == QField::Question ? questionbank::kQuestionTextMax
                                                    : questionbank::kAnswerTextMax;
        // The size counts UTF-16 units. A refusal drops all corrections to this field, but the
        // ignored words, the Change All replacements and the count carry over to the next texts.
        if (after.size() > limit) {
            m_ui.error(QStringLiteral("The corrected text of \"%1\" would be longer than the %2 "
                                      "characters the box holds; it was left as it was.")
                           .arg(fieldCaption(field))
                           .arg(limit));
            continue;
        }
        set.setValue(field, after);
    }
}

} // namespace tobrin
