#pragma once

#include <QPoint>

#include <memory>

class QMenu;
class QPlainTextEdit;

namespace tobrin {

class SpellChecker;
class UserInteraction;

// When the word at `pos` (viewport coordinates of `box`) is misspelt, puts at
// the top of `menu` Hunspell's suggestions (choosing one replaces the word in
// the box, as typing would), "Ignore All" (for the session) and "Add to
// Dictionary" (the personal word list; a failure to write it is shown through
// `ui`). A read-only box gets no suggestions. Returns whether it added anything.
bool addSpellingActions(QMenu* menu, QPlainTextEdit* box,
                        const std::shared_ptr<SpellChecker>& checker, const QPoint& pos,
                        UserInteraction& ui);

} // namespace tobrin
