// The question editor's spelling: the underlining as the user types, the
// spelling choices of a box's menu and the "&8 Spell" command.
#include "authoring/FrmEdit.h"
#include "authoring/FrmSpell.h"
#include "authoring/SpellChecker.h"
#include "authoring/SpellHighlighter.h"
#include "authoring/SpellRun.h"
#include "authoring/SpellingMenu.h"
#include "common/BusyCursor.h"
#include "common/Controls.h"
#include "data/DbError.h"

#include <QMenu>

namespace tobrin {

using controls::text;

std::shared_ptr<SpellChecker> FrmEdit::spellChecker() {
    if (!m_state.spelling)
        m_state.spelling =
            std::make_shared<SpellingService>(spelling::Setup::standard(m_state.paths));
    return m_state.spelling->checker();
}

void FrmEdit::attachHighlighters() {
    std::shared_ptr<SpellChecker> checker;
    try {
        checker = spellChecker();
    } catch (const DbError&) {
        // Nothing is underlined; the spell command shows what is wrong.
    }
    if (!checker)
        return;
    for (EditorTextBox* box : {txtQuestion, txtA, txtB, txtC, txtD, txtE})
        m_highlighters << new SpellHighlighter(checker, box->document());
}

QMenu* FrmEdit::boxContextMenu(EditorTextBox* box, const QPoint& pos) {
    QMenu* menu = box->createStandardContextMenu(pos);
    if (!m_highlighters.isEmpty())
        addSpellingActions(menu, box, m_highlighters.first()->checker(), pos, m_ui);
    return menu;
}

void FrmEdit::spellCommand() {
    if (!m_set || m_readOnly || !saveRecord())
        return;
    const auto answer = m_ui.message(text(kSpellQuestion).arg(m_state.currentTest),
                                     UserInteraction::Buttons::YesNoCancel,
                                     UserInteraction::Icon::Information, text(kSpellTitle));
    if (answer == UserInteraction::Answer::Cancel)
        return;

    std::shared_ptr<SpellChecker> checker;
    try {
        BusyCursor busy;
        checker = spellChecker();
    } catch (const DbError& e) {
        showFailure(e.message());
        return;
    }
    if (!checker) {
        m_ui.message(text(spelling::kNoDictionary), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Information);
        return;
    }
    std::unique_ptr<FrmSpell> window;
    SpellingDialog* dialog = m_spellingDialog;
    if (!dialog) {
        window = std::make_unique<FrmSpell>(this);
        dialog = window.get();
    }
    SpellRun run(*checker, *dialog, m_ui);

    // A check that finds nothing says so.
    const auto sayWhenNothingFound = [&] {
        if (run.found() == 0)
            m_ui.inform(text(spelling::kNothingFound));
    };
    if (answer == UserInteraction::Answer::No) {
        spellCheckCurrent(run);
        saveRecord();
        sayWhenNothingFound();
        return;
    }
    // Every question of the set, each saved as the editor moves on; then back to the first.
    if (!attempt([this] { m_set->moveFirst(); }))
        return;
    showRecord();
    while (m_set->hasCurrent()) {
        spellCheckCurrent(run);
        // A move that cannot save (the question changed or deleted elsewhere)
        // has been dealt with as any move; the command ends there.
        if (!attempt([this] { m_set->moveNext(); }))
            return;
        showRecord();
    }
    if (attempt([this] { m_set->moveFirst(); }))
        showRecord();
    sayWhenNothingFound();
}

void FrmEdit::spellCheckCurrent(SpellRun& run) {
    if (!m_set->hasCurrent())
        return;
    try {
        run.checkQuestion(*m_set);
    } catch (const DbError& e) {
        showFailure(e.message());
    }
    fillBoxes();
}

} // namespace tobrin
