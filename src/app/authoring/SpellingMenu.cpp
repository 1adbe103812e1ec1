/*
 * Extends a text box's context menu for the word under the pointer. The word is located inside its
 * text block, checked and, if misspelt, given actions that carry their own copies of the word or
 * its position, because they fire after this function has returned. They are gathered in one list
 * and inserted together, which keeps their order above the entries already there. Without a
 * checker, a word or a mistake, the menu is left untouched.
 */
#include "authoring/SpellingMenu.h"

#include "authoring/SpellChecker.h"
#include "authoring/SpellWords.h"
#include "data/DbError.h"
#include "interaction/UserInteraction.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace tobrin {

namespace {
constexpr int kMaxSuggestions = 8;

// A menu caption shows an ampersand only when it is doubled.
QString caption(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

bool addSpellingActions(QMenu* menu, QPlainTextEdit* box,
                        const std::shared_ptr<SpellChecker>& checker, const QPoint& pos,
                        UserInteraction& ui) {
    if (!checker)
        return false;
    const QTextCursor at = box->cursorForPosition(pos);
    const QTextBlock block = at.block();
    const QString blockText = block.text();
    const spelling::WordSpan span = spelling::wordAt(blockText, at.positionInBlock());
    if (span.length == 0)
        return false;
    const QString word = blockText.mid(span.start, span.length);
    if (checker->isCorrect(word))
        return false;

    // Taken before anything is inserted. It is null for an empty menu, where insertActions()
    // appends instead and no separator is needed.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QList<QAction*> added;
    if (!box->isReadOnly()) {
        const QStringList suggestions = checker->suggestions(word).mid(0, kMaxSuggestions);
        // The span counts within the block, the cursor within the whole document: a block starting
        // at 120 and a word at 7 give 127.
        const int wordStart = block.position() + span.start;
        for (int i = 0; i < suggestions.size(); ++i) {
            auto* a = new QAction(caption(suggestions[i]), menu);
            a->setObjectName(QStringLiteral("mnuSuggestion(%1)").arg(i));
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
            QObject::connect(a, &QAction::triggered, box,
                             [box, wordStart, len = span.length, s = suggestions[i]] {
                                 QTextCursor c(box->document());
                                 c.setPosition(wordStart);
                                 // Keeping the anchor selects the word, so insertText() replaces
                                 // it and one undo brings it back.
                                 c.setPosition(wordStart + len, QTextCursor::KeepAnchor);
                                 c.insertText(s);
                             });
            added << a;
        }
        if (suggestions.isEmpty()) {
            auto* none = new QAction(QStringLiteral("No Suggestions"), menu);
            none->setObjectName(QStringLiteral("mnuNoSuggestions"));
            none->setEnabled(false);
            added << none;
        }
    }
    auto* ignore = new QAction(QStringLiteral("Ignore All"), menu);
    ignore->setObjectName(QStringLiteral("mnuIgnoreAll"));
    QObject::connect(ignore, &QAction::triggered, menu,
                     [checker, word] { checker->ignoreForSession(word); });
    auto* add = new QAction(QStringLiteral("Add to Dictionary"), menu);
    add->setObjectName(QStringLiteral("mnuAddToDictionary"));
    // The copied shared pointer keeps the checker alive for as long as the action may fire; ui is
    // captured by reference and must outlive the menu.
    QObject::connect(add, &QAction::triggered, menu, [checker, word, &ui] {
        try {
            checker->addToPersonal(word);
        } catch (const DbError& e) {
            ui.error(e.message());
        }
    });
    added << ignore << add;
    menu->insertActions(first, added);
    if (first)
        menu->insertSeparator(first);
    return true;
}

} // namespace tobrin
