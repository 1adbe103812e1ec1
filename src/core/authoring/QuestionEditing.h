#pragma once

#include "authoring/QuestionSet.h"

#include <QString>

namespace tobrin::editing {

// Question type codes.
inline constexpr const char* kMultipleChoice = "mc";
inline constexpr const char* kTrueFalse = "tf";
inline constexpr const char* kShortAnswer = "sa";

inline constexpr const char* kTypeChangeQuestion =
    "Do you really want to change the type of question, thus discarding the previous answers?";

// True when the stored type is a real one (it sorts after "a") and differs from
// the chosen one: the change must then be confirmed.
bool typeChangeNeedsConfirmation(const QVariant& storedType, const QString& chosen);

// Stores the chosen type. A short answer also gets Correct "s", empty answers A
// to E, and SpaceAns 1 when the text of the space box sorts below "0" (for
// example when it is empty). Saved at once.
void applyType(QuestionSet& set, const QString& chosen, const QString& spaceBoxText);

// Correct answer of a multiple-choice question: 'A' to 'E'. Saved at once.
void setCorrectLetter(QuestionSet& set, QChar letter);

// True/false answer: Correct "A" (true) or "B" (false), A "True", B "False",
// C to E empty. Saved at once.
void setTrueFalse(QuestionSet& set, bool isTrue);

} // namespace tobrin::editing
