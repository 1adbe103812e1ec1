#pragma once

#include "data/AppPaths.h"
#include "data/DbError.h"
#include "exams/AnswerKey.h"
#include "testing/Taking.h"

#include <QList>
#include <QString>

namespace tobrin::results {

namespace papertexts {
inline constexpr const char* kNoSet = "The set must be 1, 2 or 3.";
inline constexpr const char* kNoTest = "There is no test \"%1\" in %2.";
inline constexpr const char* kNoStudentId = "No Student ID has been entered";
} // namespace papertexts

// A row of paper answers that does not fit the printed set. `question` is the
// printed number (from 1) of the question the letter was written for, 0 when
// the row as a whole is wrong; `position` is where in the typed text the
// fault is (the character), or the text's length when something is missing.
class PaperRefused : public DbError {
public:
    PaperRefused(int question, qsizetype position, const QString& message)
        : DbError(message), m_question(question), m_position(position) {}
    int question() const { return m_question; }
    qsizetype position() const { return m_position; }

private:
    int m_question;
    qsizetype m_position;
};

// One printed question: its number on paper, the question as a taking shows
// it, and what may be written for it.
struct PaperQuestion {
    int number = 0;
    testing::TestQuestion question;
    answerkey::PaperKind kind = answerkey::PaperKind::Words;
    int offered = 0; // choices offered from A (multiple choice)
};

// What a recorded row gave: the taking and its score as Finish records it.
struct PaperResult {
    testing::TakingKey taking;
    testing::FinishResult score;
};

// One printed set of a test, as the print run printed it, for entering the
// letters students wrote on it. Set 1 is in the order a test opens in (that of
// `tobrin-cli print` without --order), sets 2 and 3 in the scrambled orders,
// and only as many questions as were printed. The file is read once, when the
// set is made, and not kept open.
class PaperSet {
public:
    // `countText` is the number of questions typed in the print window (empty
    // or "0" for all); sets 2 and 3 always print all. Throws DbError: a file
    // that is not a question bank, no such test, a count that is no number, a
    // test without questions.
    PaperSet(const QString& bankPath, const QString& testName, int set,
             const QString& countText = {});

    const QString& bankPath() const { return m_bank; }
    // The test's name as the file spells it.
    const QString& testName() const { return m_test; }
    int set() const { return m_setNumber; }
    int count() const { return static_cast<int>(m_questions.size()); }
    const QList<PaperQuestion>& questions() const { return m_questions; }

    // The letters of one student, one per printed question in printed order:
    // a letter of the question's choices (A to E, as many as it offers), T or
    // F for true/false, or "-" for a question left blank or answered in words;
    // either letter case. Blanks separate letters and may be left out
    // ("BDA T F" and "BDATF" are the same row), since each answer is one
    // character. Returns the stored answer code of each question (empty for
    // "-"). Throws PaperRefused, naming the first question whose letter does
    // not fit, or the number of answers when it is not the number printed.
    QStringList read(const QString& letters) const;

    // Records the row as an exam taking of the student, through the path a
    // test station takes: the history row (with this set's number), a
    // response row for every printed question, each letter graded as the
    // test window grades it, answers in words left for hand grading, and the
    // score of Finish. A row that does not fit is refused before anything is
    // written (PaperRefused); so is an unknown student (DbError).
    PaperResult record(const AppPaths& paths, const QString& studentId,
                       const QString& letters) const;

private:
    QString m_bank;
    QString m_test;
    int m_setNumber = 1;
    QList<PaperQuestion> m_questions;
    testing::TakingQuestions m_taking; // the test's list, in printed order
};

} // namespace tobrin::results
