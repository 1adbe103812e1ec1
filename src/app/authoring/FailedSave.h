#pragma once

#include "authoring/QuestionSet.h"
#include "authoring/SaveFailures.h"
#include "interaction/UserInteraction.h"

#include <functional>

namespace tobrin::saving {

// What the editor and its side windows (notes, picture) do when saving the
// edits pending on the set's current question failed. They all edit that one
// record, so they share this handling. `reshow` runs whenever the set changed
// what it holds and the windows must show it again.

// Handles `failure` and returns true when the edits got saved after all:
// - question deleted elsewhere: what was typed goes to the clipboard, the
//   message says so, and the set is read again, staying near its place;
// - fields changed elsewhere: resolveConflict();
// - anything else (a lock held elsewhere, say): shown; the edits stay pending.
bool handleFailedSave(QuestionSet& set, UserInteraction& ui, const DbError& failure,
                      const std::function<void()>& reshow);
// The user chooses to save over the other station's text (saved again; true
// when that worked), to take their text (reshown), or to keep editing.
bool resolveConflict(QuestionSet& set, UserInteraction& ui, const SaveConflict& conflict,
                     const std::function<void()>& reshow);
// Runs `write` (a save of the set's current record) with the busy pointer; a
// failure goes to handleFailedSave(). True when the edits got saved.
bool saveWith(QuestionSet& set, UserInteraction& ui, const std::function<void()>& write,
              const std::function<void()>& reshow);
// Puts what was typed for a deleted question on the clipboard and says so.
void offerUnsaved(UserInteraction& ui, const QuestionGone& gone);

} // namespace tobrin::saving
