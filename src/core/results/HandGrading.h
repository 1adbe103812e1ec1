#pragma once

#include "data/Database.h"
#include "results/HistoryView.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tobrin::results {

// The fields of one response row as the grading window shows them.
struct GradedResponse {
    QVariant id, testName, dateTime, testSeq, qnbr, dbq, origTest, correct, response, answer,
        isRight;
};

// The question of a response, looked up in the question-bank file of the taking.
struct QuestionText {
    QVariant question;
    QVariant reqComp; // the acceptable answers
};

namespace gradingtexts {
inline constexpr const char* kNothingToGrade =
    "This taking has no recorded responses: there is nothing to grade.";
inline constexpr const char* kHistoryGone =
    "The score cannot be recomputed: the history row of this taking has been deleted.";
inline constexpr const char* kUnfinished =
    "The score cannot be recomputed: this taking was never finished, so it has no number of "
    "questions (Nbr Q).";
inline constexpr const char* kNoQuestions =
    "The score cannot be recomputed: the number of questions (Nbr Q) of this taking is 0.";
inline constexpr const char* kResponseGone =
    "This response has been deleted since the grading window opened.";
inline constexpr const char* kGradeKept = " The grade was not changed.";
} // namespace gradingtexts

// Inside a transaction already begun: counts the taking's responses marked
// "Y" and rewrites nbrcorrect and score of its history row (score by the rule
// of finishing a test), nbrquest kept. Returns the stored score. Throws
// DbError (the texts of gradingtexts) when the history row is gone or has no
// number of questions; the caller's transaction then changes nothing.
double rewriteTakingScore(Database& results, const Taking& taking);

// Hand grading of one taking: its response rows in the order the engine
// returns them, a grade for each, and the recomputation of the history row.
// A grade is written together with the recomputed score, so that the history
// row always agrees with its responses.
class HandGrading {
public:
    // Reads the taking's response rows. Throws DbError.
    HandGrading(Database& results, const Taking& taking);

    const Taking& taking() const { return m_taking; }
    int count() const { return static_cast<int>(m_rowids.size()); }
    // The row at `position` (from 0), read anew. Throws DbError; a row deleted
    // elsewhere gives "No current record.".
    GradedResponse row(int position) const;

    // "Change &Grade": true writes "Y", false writes "N", and the history row
    // is recomputed in the same transaction; nothing leaves the row as it is
    // and writes nothing. Returns the stored IsRight. Throws DbError, changing
    // nothing, when the response or the history row is gone or the taking
    // cannot be scored (the texts of gradingtexts).
    QVariant setGrade(int position, std::optional<bool> right);

    // Counts the rows marked "Y" and rewrites nbrcorrect and score of the
    // history row (score by the rule of finishing a test), nbrquest kept, in
    // one transaction. Returns the stored score. Throws DbError, changing
    // nothing, when the history row is gone or has no number of questions.
    double recompute();

private:
    Database& m_db;
    Taking m_taking;
    QList<qint64> m_rowids;
};

// "Error # ", the number with one leading blank, then " The File containing
// the test question cannot be found. " and the path.
QString questionFileMissingMessage(int errorNumber, const QString& path);

// Thrown by lookupQuestion when the file cannot be opened as a question bank.
class QuestionFileMissing : public DbError {
public:
    QuestionFileMissing(int errorNumber, const QString& path)
        : DbError(questionFileMissingMessage(errorNumber, path)), m_number(errorNumber) {}
    int errorNumber() const { return m_number; }

private:
    int m_number;
};

// The question with identifier `dbq` in the question-bank file `bankPath`,
// opened read-only. A question that no longer exists gives both fields null.
// A file that is missing or is not a question bank throws QuestionFileMissing,
// whose number is the engine's result code (14: cannot open, 26: not a
// database) or 1 for a database of another layout.
QuestionText lookupQuestion(const QString& bankPath, qint64 dbq);

} // namespace tobrin::results
