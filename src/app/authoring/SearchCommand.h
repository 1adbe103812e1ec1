#pragma once

#include "authoring/QuestionSet.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <functional>

namespace tobrin {

namespace search {
inline constexpr const char* kPleaseOpenFile = "Please open file";
inline constexpr const char* kNoRecords = "No Records are in the database";
inline constexpr const char* kPrompt = "Search Question Content\nPlease enter the Search String";
inline constexpr const char* kContinueTitle = "Continue Searching?";
inline constexpr const char* kDoneTitle = "Search";
inline constexpr const char* kComplete = "Search Complete.";
// Closing text when no search string was given (empty or cancelled input).
inline constexpr const char* kNoSearchString = "No search string was entered.";

// "Search String = <text> -- at position <p>." followed by two line breaks and
// the whole question text.
QString hitMessage(const QString& text, int position, const QString& question);
} // namespace search

// The toolbar's search: steps through the editor's question set in its current
// order looking for a text in the question, without regard to case. At each hit
// the editor shows the question and the author chooses to go on (OK) or to stop
// there (Cancel). After the last question the editor goes back to the first.
// `set` is the editor's question set (null when no editor is open);
// `showRecord` makes the editor display its current question.
void searchCommand(ProgramState& state, QuestionSet* set, UserInteraction& ui,
                   const std::function<void()>& showRecord);

} // namespace tobrin
