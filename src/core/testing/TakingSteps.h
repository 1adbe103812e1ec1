#pragma once

#include "testing/PracticeFeedback.h"
#include "testing/Taking.h"

#include <QString>

#include <optional>

namespace tobrin::testing {

// The rules of showing and moving through a taking that every place a student
// takes a test follows alike: the test window and the browser's page.

// Where "Next" leads from the question at `current`: nothing at the last one
// or when the taking has no set.
std::optional<int> nextIndex(const Taking& taking, int current);
// Where "Previous" leads: nothing at the first one or without a set.
std::optional<int> previousIndex(const Taking& taking, int current);
// Where a move straight to `target` leads (the record navigator): nothing
// beyond either end, to the question shown, or without a set.
std::optional<int> positionIndex(const Taking& taking, int current, int target);

// The option that shows the stored answer of the question: 0 .. 4 for "A" ..
// "E" of a multiple-choice question (letter case ignored), 0 for true ("A")
// and 1 for false ("B") of a true/false one, -1 for none.
int storedChoice(const ShownQuestion& shown);

// The response letter of option `index` of the question: "A" .. "E" of a
// multiple-choice question among its offered answers, "A" (true) or "B"
// (false) of a true/false one; nothing for an option the question does not
// offer or a question without options.
std::optional<QString> choiceLetter(const TestQuestion& question, int index);

// What the practice feedback learns of the question just shown.
PracticeQuestion practiceQuestion(const ShownQuestion& shown);

// The three lines that close a scored taking, unless the score is hidden:
// "Score = 75", "Total Number of Questions = 4", "Number of Correct Answers = 3".
QString scoreMessage(const FinishResult& result);

} // namespace tobrin::testing
