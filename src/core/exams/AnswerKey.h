#pragma once

#include "exams/TestLayout.h"

#include <QChar>
#include <QString>

#include <optional>

// The letters of a printed test answered on paper: what a student writes for
// each kind of question, what the answer key prints, and the answer code each
// letter is stored as.
namespace tobrin::answerkey {

inline constexpr const char* kHeading = "Answer Key";
// Written for a question left blank, and for one answered in words.
inline constexpr QChar kNoLetter = u'-';

// The kind of answer a question takes on paper, by its type code (letter case
// ignored): a letter of its choices, T or F, or words.
enum class PaperKind { Choice, TrueFalse, Words };
PaperKind paperKind(const QString& qtype);

// The answer code stored for `letter` (either case) written for a question
// of `kind` that offers `offered` choices from A: "A" to the last offered
// letter for a choice, "A" for T and "B" for F. Nothing when the letter does
// not fit; kNoLetter never gives a code.
std::optional<QString> storedCode(PaperKind kind, int offered, QChar letter);

// The letter written on paper for the stored answer code `code`: the letter
// itself for a choice, T or F for true/false ("A", "B"), kNoLetter for words.
QString paperLetter(PaperKind kind, const QString& code);

// The line of question `number` on a set's answer key: "3.  B"; a question
// answered in words shows kNoLetter and its acceptable answers.
QString keyLine(int number, const PrintQuestion& q);

} // namespace tobrin::answerkey
