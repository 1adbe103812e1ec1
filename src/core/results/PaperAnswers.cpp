/*
 * Turns the letters written on a printed test into a graded taking. The constructor rebuilds the
 * printed order of one set, and for each question keeps its number, its kind and its position in
 * the test's list. `read` matches a typed row against those questions without changing the set,
 * and `record` calls it before replaying the row through a `testing::Taking`. Since both are
 * const, one set can serve a whole pile of papers.
 */
#include "results/PaperAnswers.h"

#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/ProgramState.h"
#include "exams/PrintQuestions.h"
#include "exams/PrintRun.h"
#include "exams/TestLayout.h"

#include <QFileInfo>
#include <QHash>

namespace tobrin::results {

namespace {

using answerkey::PaperKind;

QString latin(const char* s) {
    return QString::fromLatin1(s);
}

QString refusalFor(const PaperQuestion& q, QChar letter) {
    const QString written(letter);
    switch (q.kind) {
    case PaperKind::Choice: {
        // The last letter is counted on from A and stops at E: 3 choices give 'A' + 3 - 1 = C, so
        // the message says "A to C".
        const QString last(QChar(u'A' + std::min(q.offered, 5) - 1));
        const QString offered =
            q.offered <= 1 ? QStringLiteral("only A") : QStringLiteral("A to ") + last;
        return QStringLiteral("Question %1 offers %2: \"%3\" is not one of its answers (write - "
                              "when it was left blank).")
            .arg(q.number)
            .arg(offered, written);
    }
    case PaperKind::TrueFalse:
        return QStringLiteral("Question %1 is true/false: write T or F for it, or - when it was "
                              "left blank, not \"%2\".")
            .arg(q.number)
            .arg(written);
    case PaperKind::Words:
        break;
    }
    return QStringLiteral("Question %1 is answered in words: write - for it, not \"%2\"; its "
                          "answer is graded by hand.")
        .arg(q.number)
        .arg(written);
}

} // namespace

PaperSet::PaperSet(const QString& bankPath, const QString& testName, int set,
                   const QString& countText)
    : m_bank(QFileInfo(bankPath).absoluteFilePath()), m_setNumber(set) {
    if (set < 1 || set > 3)
        throw DbError(latin(papertexts::kNoSet));
    // This compares text, not numbers: "" and "0" mean the full test, while "12" and also "abc"
    // count as a typed number and go on to `questionCount`.
    const bool printSome = countText > QLatin1String("0");
    if (set > 1 && printSome)
        throw DbError(latin(printrun::kSetsNeedFullTest));

    // The questions as the print run orders them, over a question set of
    // their own in the order a test opens in.
    QuestionSet questions(m_bank);
    const std::optional<QString> stored =
        printquestions::storedTestName(questions.database(), testName);
    if (!stored)
        throw DbError(latin(papertexts::kNoTest).arg(testName, m_bank));
    m_test = *stored;
    questions.setSource(m_test, QString());
    questions.refresh();
    QuestionSetPrintHost host(questions, latin(kSortOptions[2].description));
    const int count =
        printrun::questionCount(static_cast<int>(host.currentOrder().size()), printSome, countText);
    const QList<qint64> printed = printrun::printedOrder(host, set, count);
    if (printed.isEmpty())
        throw DbError(latin(TestLayout::kNoQuestions));

    // A taking's list of the test, as on screen, shown in the printed order.
    Database& bank = questions.database();
    m_taking = testing::buildTakingQuestions(bank, QStringLiteral("n"), 0, m_test,
                                             testing::clockSeededSource());
    // Positions count from 1. Walking the list backwards lets the lowest position win when a DBQ
    // occurs twice, because a later insert replaces the earlier one: for the list 40, 12, 40,
    // question 40 ends at 1.
    QHash<qint64, int> position;
    for (int i = m_taking.listSize(); i >= 1; --i)
        position.insert(m_taking.list.at(i - 1), i);
    // The sequence the taking was built with is replaced by list positions in printed order, so
    // step i of the taking is question i on paper. With the list 40, 12, 7 printed as 7, 40, 12 it
    // becomes 3, 1, 2.
    m_taking.sequence.clear();
    for (qint64 dbq : printed) {
        PaperQuestion q;
        q.number = static_cast<int>(m_questions.size()) + 1;
        q.question = testing::readTestQuestion(bank, dbq);
        q.kind = answerkey::paperKind(q.question.qtype);
        q.offered = q.question.offeredChoices();
        m_questions << q;
        m_taking.sequence << position.value(dbq);
    }
}

QStringList PaperSet::read(const QString& letters) const {
    QStringList codes;
    qsizetype extra = -1; // where the first answer beyond the set was written
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const QChar c = letters.at(i);
        if (c.isSpace())
            continue;
        // Once every question has its code, further characters are counted without being checked,
        // so the message can give the full total. For three questions, "BDATF" yields 5 answers
        // and position 3, the first one too many.
        if (codes.size() == m_questions.size()) {
            if (extra < 0)
                extra = i;
            codes << QString(); // counted only
            continue;
        }
        const PaperQuestion& q = m_questions.at(codes.size());
        if (c == answerkey::kNoLetter) {
            codes << QString();
            continue;
        }
        const std::optional<QString> code = answerkey::storedCode(q.kind, q.offered, c);
        // The position is the index in the typed text, blanks included: in "B D X" a refused X
        // belongs to question 3 but stands at position 4.
        if (!code)
            throw PaperRefused(q.number, i, refusalFor(q, c));
        codes << *code;
    }
    if (codes.size() != m_questions.size())
        throw PaperRefused(
            0, extra >= 0 ? extra : letters.size(),
            QStringLiteral("The row holds %1 answers, but set %2 has %3 questions: write one "
                           "letter for each, and - for one left blank or answered in words.")
                .arg(codes.size())
                .arg(m_setNumber)
                .arg(m_questions.size()));
    return codes;
}

PaperResult PaperSet::record(const AppPaths& paths, const QString& studentId,
                             const QString& letters) const {
    // Reading comes first, so a row that does not fit throws before a taking exists.
    const QStringList codes = read(letters);
    if (studentId.trimmed().isEmpty())
        throw DbError(latin(papertexts::kNoStudentId));

    ProgramState state;
    state.paths = paths;
    state.currentFile = m_bank;
    state.testType = QStringLiteral("e"); // a test on paper is an exam
    testing::Taking taking(state, m_test, studentId, m_taking, m_setNumber);
    for (int i = 1; i <= taking.setSize(); ++i) {
        // Every printed question was before the student: each gets its row.
        taking.show(i);
        const QString& code = codes.at(i - 1);
        // An empty code is not answered at all, which leaves the question shown but unanswered.
        if (!code.isEmpty())
            taking.answerChoice(code);
    }
    // Braces evaluate from left to right, so the key is taken before `finish` runs.
    return {taking.key(), taking.finish()};
}

} // namespace tobrin::results
