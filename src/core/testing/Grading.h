#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tobrin::testing {

// Removes leading and trailing blanks (spaces only; tabs and line breaks stay).
QString trimBlanks(const QString& s);

// The form in which short-answer grading compares a typed answer: outer
// blanks removed and letter case folded. Typed answers with the same key
// grade alike against any acceptable answers.
QString answerKey(const QString& typed);

// The history row's student name: the last name (15 characters at most, or
// "Nolastname"), ", ", the first name (6 at most, or "Nofirst"), and a blank
// and the middle initial's first character when there is one.
QString studentName(const QVariant& lastname, const QVariant& firstname, const QVariant& mi);

// The name a taking is recorded under: under "f" and "e" the file's random test
// name or its default, otherwise the test chosen in the list.
QString recordedTestName(const QString& randomMode, const QString& randomTestName,
                         const QString& selectedEntry);

inline constexpr const char* kControlCharQuestion =
    "You have entered some characters (such as returns) that could affect the grading of a short "
    "answer question.  Do you want these characters removed?  Reply Yes for automatically graded "
    "short answer questions, and No for Essay questions";

struct ShortAnswerGrade {
    QString answer;                 // the answer box's text afterwards
    std::optional<QString> isRight; // "Y" or "N"; nothing: IsRight is left as it is
};

// Whether a short answer with these acceptable answers is graded by itself:
// ReqComp begins with "[". Any other is an essay, left for grading by hand.
bool isGradedAutomatically(const QVariant& reqComp);

// Grades a typed answer against the acceptable answers of ReqComp, the texts
// in square brackets ("[Paris][paris, france]"). Only a ReqComp that begins
// with "[" is graded. The answer is trimmed of blanks; when it holds control
// characters, `removeControls` is asked whether to turn each into a blank.
// Each item is compared as it stands, ignoring letter case. An opening bracket
// with no closing bracket after it ends the comparison.
ShortAnswerGrade gradeShortAnswer(const QVariant& reqComp, const QString& answer,
                                  const std::function<bool()>& removeControls);

// Percentage of right answers: right / total * 100 in single precision,
// rounded half away from zero to two decimals. Nothing when total is 0.
std::optional<double> score(int right, int total);
// A stored score in its shortest form: 77.78, 100, 50.
QString scoreText(double score);

} // namespace tobrin::testing
