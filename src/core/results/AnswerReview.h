#pragma once

#include "data/Database.h"
#include "results/HistoryView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tobrin::results {

// The mark of a group of typed answers: all right, all wrong, none graded, or
// not all alike.
enum class ReviewMark { Right, Wrong, Ungraded, Mixed };
// "Y", "N", "" and "mixed".
QString markText(ReviewMark mark);

// The typed answers to one question that short-answer grading cannot tell
// apart (testing::answerKey: letter case and outer blanks).
struct ReviewedAnswer {
    QString answer;    // the form typed most often (of equals the first recorded), blanks trimmed
    QString key;       // the grading's key of the group
    QStringList forms; // every distinct text as stored, in the order first recorded
    int count = 0;     // responses
    ReviewMark mark = ReviewMark::Ungraded;
};

// A question of the test with typed answers.
struct ReviewQuestion {
    qint64 dbq = 0;
    int answers = 0;  // responses with a typed answer
    QString bankPath; // the file of the last finished taking that holds it; empty when none
};

namespace reviewtexts {
inline constexpr const char* kNoSuchAnswer =
    "No typed answer to question %1 of \"%2\" reads \"%3\".";
inline constexpr const char* kNothingToUndo = "There is nothing to undo.";
inline constexpr const char* kEssay =
    "Question %1 is graded by hand: its acceptable answers do not begin with \"[\", so the "
    "answer was not added to them.";
inline constexpr const char* kNotAnItem =
    "\"%1\" cannot be an acceptable answer, because it holds \"]\"; it was not added.";
inline constexpr const char* kNotGraded =
    "Question %1 would not accept \"%2\" even with it added to its acceptable answers \"%3\"; "
    "nothing was changed.";
inline constexpr const char* kQuestionGone = "Question %1 is not in \"%2\".";
inline constexpr const char* kNoBank =
    "No finished taking of \"%1\" names the question-bank file of question %2.";
} // namespace reviewtexts

// The typed answers of one test reviewed together: for a question, every
// distinct answer with its count and mark; Accept and Reject grade every
// response of a group and rescore each taking they touch, in one
// transaction, with the hand-grading rule; Undo takes back the last of them.
class AnswerReview {
public:
    AnswerReview(Database& results, const QString& testName);

    const QString& testName() const { return m_test; }

    // The questions of the test that have typed answers, by DBQ. Throws DbError.
    QList<ReviewQuestion> questions() const;
    // The groups of typed answers to question `dbq`, the largest first (of
    // equals the first in text order). Throws DbError.
    QList<ReviewedAnswer> answers(qint64 dbq) const;

    // "&Accept" / "&Reject": marks every response to `dbq` whose answer has the
    // key of `answer` "Y" / "N", and rescores the finished takings whose
    // responses changed, in one transaction. Returns how many takings' scores
    // changed. Throws DbError (kNoSuchAnswer when no answer has that key),
    // changing nothing.
    int accept(qint64 dbq, const QString& answer);
    int reject(qint64 dbq, const QString& answer);

    // "Accept and Add to Question": also adds the answer (the group's own
    // form) to the acceptable answers (ReqComp) of question `dbq` in the
    // question-bank file `bankPath`, one more item in square brackets, so that
    // later takings grade it right; nothing is added when they already accept
    // it. Refused (DbError, nothing changed) for a question graded by hand
    // (kEssay), an answer that cannot be an item (kNotAnItem), and acceptable
    // answers that would still not accept it (kNotGraded). When the results
    // cannot be written the question is put back.
    int acceptAndAdd(qint64 dbq, const QString& answer, const QString& bankPath);

    bool canUndo() const { return !m_steps.isEmpty(); }
    // "&Undo": the last accept or reject taken back: each response changed
    // gets its earlier mark and each taking touched is rescored, in one
    // transaction; an answer added to the question is taken out again while
    // the question still holds what was written. Returns how many takings'
    // scores changed. Throws DbError (kNothingToUndo).
    int undo();

private:
    struct ChangedRow {
        qint64 rowid = 0;
        QVariant isRight; // before the change; null for none
    };
    struct BankChange {
        QString path;
        QVariant before;
        QString after;
    };
    struct Step {
        qint64 dbq = 0;
        QList<ChangedRow> rows;
        QList<Taking> takings;
        std::optional<BankChange> bank;
    };

    // Marks the group and rescores; the step records what changed. Returns the
    // number of takings whose score changed.
    int mark(qint64 dbq, const QString& answer, const QString& grade, Step& step);
    // Inside a transaction: rescores the finished takings; how many changed.
    int rescore(const QList<Taking>& takings);

    Database& m_db;
    QString m_test;
    QList<Step> m_steps;
};

} // namespace tobrin::results
