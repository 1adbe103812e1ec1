#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tobrin::browser {

// What a browser may see of its own taking, and nothing more: never a right
// answer before the practice rules reveal it (in an exam never at all), never
// the acceptable answers of a short answer, the notes before the hint is asked
// for, or the name of a picture file. The web layer writes it out as it stands.

// One offered answer: its letter ("A" .. "E"; "A" true and "B" false for a
// true/false question) and what the page labels it with: "A. Berlin", or
// "True" and "False".
struct ChoiceView {
    QString letter;
    QString label;
};

// The practice help of the question shown, as far as the rules show it.
struct FeedbackView {
    QString light;             // "Right", "Wrong", or empty for no light
    bool clockShown = false;   // the seconds since the question was shown
    QString clockText;         // "12 sec"
    bool clockRunning = false; // the page asks again each second while it runs
    QString revealed;          // "The Correct Answer Is:  B" once revealed, else empty
    bool hintOffered = false;  // the "Hint" button
    QString hint;              // the notes, once the hint was asked for
};

struct QuestionView {
    enum class Kind { None, Choice, TrueFalse, ShortAnswer, Essay };

    int number = 0; // within the set, from 1
    int count = 0;  // the set size
    QString text;
    Kind kind = Kind::None;
    QList<ChoiceView> choices;
    bool hasPicture = false;
    QString chosen; // the letter of the stored choice, or empty
    QString typed;  // the stored typed answer
    FeedbackView feedback;
};

// The time limit of a taking, as the page shows it.
struct TimeLimitView {
    qint64 secondsLeft = 0; // whole seconds; the page counts down between replies
    QString timeLeft;       // "Time left: 14:32"
    QString warning;        // said once at one minute left; empty before
};

struct TakingView {
    QString student; // the identification as typed
    QString test;    // the test as the instructor chose it
    bool finished = false;
    std::optional<TimeLimitView> timeLimit; // none without a limit, and once finished
    std::optional<QuestionView> question;   // none without a set, and once finished
    QString setFailure;                     // why the taking has no questions; only Finish is left
    QString finishQuestion;                 // asked, with Yes and No, before Finish
    QString result; // after Finish: the score lines, or why nothing was scored
};

// The name the page and the web layer use for a question's kind.
inline QString kindName(QuestionView::Kind kind) {
    switch (kind) {
    case QuestionView::Kind::Choice:
        return QStringLiteral("choice");
    case QuestionView::Kind::TrueFalse:
        return QStringLiteral("truefalse");
    case QuestionView::Kind::ShortAnswer:
        return QStringLiteral("short");
    case QuestionView::Kind::Essay:
        return QStringLiteral("essay");
    case QuestionView::Kind::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace tobrin::browser
