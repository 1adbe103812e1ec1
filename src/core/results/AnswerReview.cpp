/*
 * Groups the typed answers to a question by the key that short-answer grading compares, so that
 * one decision can mark every response of a group. Marking and undoing both rewrite response rows
 * and then rescore the takings involved, inside a single write on the results database. A
 * completed marking leaves a step with the earlier marks, and undo takes back the latest step
 * first. Accepting with an addition also edits the question bank, a separate database, so that
 * edit comes first and is put back if the marking fails.
 */
#include "results/AnswerReview.h"

#include "authoring/QuestionSet.h"
#include "results/HandGrading.h"
#include "testing/Grading.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace tobrin::results {

namespace {

QString latin(const char* s) {
    return QString::fromLatin1(s);
}

// A null that still has the string type, bound when an ungraded response must get NULL back in
// IsRight.
QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

// One typed response to the question.
struct TypedResponse {
    qint64 rowid = 0;
    Taking taking;
    QString answer;
    QString isRight;
};

// The typed responses to `dbq` in the order they were recorded.
QList<TypedResponse> typedResponses(const Database& db, const QString& test, qint64 dbq) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, ID, TestName, TestSeq, Answer, IsRight "
                                         "FROM response WHERE TestName = ? AND DBQ = ? AND "
                                         "Answer IS NOT NULL ORDER BY rowid"),
                          {test, dbq});
    // The rows are gathered before returning, so a caller can update response while walking the
    // list without disturbing an open query.
    QList<TypedResponse> out;
    while (q.next()) {
        TypedResponse r;
        r.rowid = q.value(0).toLongLong();
        r.taking = {q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()};
        r.answer = q.value(4).toString();
        // A NULL mark reads as an empty string here, and the callers take that as ungraded.
        r.isRight = q.value(5).toString();
        // A box left empty or holding a blank was never answered.
        if (!testing::answerKey(r.answer).isEmpty())
            out << r;
    }
    return out;
}

// Case-folded, so names differing only in letter case give one taking. The zero character keeps
// the parts apart: "ab" with "c" and "a" with "bc" would otherwise give the same key.
QString takingKey(const Taking& t) {
    return t.id.toCaseFolded() + QChar(0) + t.testName.toCaseFolded() + QChar(0) +
           QString::number(t.testSeq);
}

QVariant readReqComp(QuestionSet& bank, qint64 dbq) {
    QSqlQuery q =
        bank.database().exec(QStringLiteral("SELECT ReqComp FROM Question WHERE DBQ = ?"), {dbq});
    if (!q.next())
        throw DbError(latin(reviewtexts::kQuestionGone).arg(dbq).arg(bank.path()));
    // Returned as read, null included, because saveFields is later given this value as what the
    // file must still hold.
    return q.value(0);
}

// Asks the real grading instead of searching the text for the item. A grade that carries no mark
// counts as not accepted.
bool accepts(const QVariant& reqComp, const QString& answer) {
    const testing::ShortAnswerGrade g = testing::gradeShortAnswer(reqComp, answer, nullptr);
    return g.isRight && *g.isRight == QLatin1String("Y");
}

} // namespace

QString markText(ReviewMark mark) {
    switch (mark) {
    case ReviewMark::Right:
        return QStringLiteral("Y");
    case ReviewMark::Wrong:
        return QStringLiteral("N");
    case ReviewMark::Mixed:
        return QStringLiteral("mixed");
    case ReviewMark::Ungraded:
        break;
    }
    return QString();
}

// Only a reference to the results database is kept, so it must outlive this object.
AnswerReview::AnswerReview(Database& results, const QString& testName)
    : m_db(results), m_test(testName) {}

QList<ReviewQuestion> AnswerReview::questions() const {
    QList<ReviewQuestion> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT DBQ, count(*) FROM response WHERE TestName = ? "
                                           "AND Answer IS NOT NULL GROUP BY DBQ ORDER BY DBQ"),
                            {m_test});
    while (q.next())
        out << ReviewQuestion{q.value(0).toLongLong(), q.value(1).toInt(), QString()};
    // The file lookups start only after the grouped query has been read to its end.
    for (ReviewQuestion& r : out) {
        // The file of the last finished taking that answered it.
        const QVariant file = m_db.scalar(
            QStringLiteral("SELECT t.filename FROM test t INNER JOIN response r ON r.ID = t.id "
                           "AND r.TestName = t.testname AND r.TestSeq = t.testseq "
                           "WHERE r.TestName = ? AND r.DBQ = ? AND t.filename IS NOT NULL "
                           "ORDER BY t.datetime DESC, t.rowid DESC LIMIT 1"),
            {m_test, r.dbq});
        r.bankPath = file.isValid() ? file.toString() : QString();
    }
    return out;
}

// Responses come in rowid order, so a group's forms are listed as first recorded. byKey maps a key
// to an index in groups, and formCounts runs parallel to groups.
QList<ReviewedAnswer> AnswerReview::answers(qint64 dbq) const {
    QList<ReviewedAnswer> groups;
    QHash<QString, qsizetype> byKey;
    QList<QHash<QString, int>> formCounts; // per group: trimmed form -> count
    for (const TypedResponse& r : typedResponses(m_db, m_test, dbq)) {
        const QString key = testing::answerKey(r.answer);
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            // The size before the append is the index the new group is about to get.
            it = byKey.insert(key, groups.size());
            ReviewedAnswer g;
            g.key = key;
            g.mark = r.isRight == QLatin1String("Y")   ? ReviewMark::Right
                     : r.isRight == QLatin1String("N") ? ReviewMark::Wrong
                                                       : ReviewMark::Ungraded;
            groups << g;
            formCounts << QHash<QString, int>{};
        }
        // Taken after the append above, which may move the list's elements.
        ReviewedAnswer& g = groups[*it];
        ++g.count;
        if (!g.forms.contains(r.answer))
            g.forms << r.answer;
        const ReviewMark m = r.isRight == QLatin1String("Y")   ? ReviewMark::Right
                             : r.isRight == QLatin1String("N") ? ReviewMark::Wrong
                                                               : ReviewMark::Ungraded;
        // Mixed is final: m is never Mixed itself, so for Y, N, Y the third response differs from
        // the group's mark again and leaves it Mixed.
        if (m != g.mark)
            g.mark = ReviewMark::Mixed;
        const QString shown = testing::trimBlanks(r.answer);
        const int n = ++formCounts[*it][shown];
        // A form takes over only when its count rises above that of the form shown. With "Paris",
        // "paris", "paris" the second response draws level at 1 and changes nothing; the third
        // makes it 2 against 1, and "paris" is shown.
        if (g.answer.isEmpty() || n > formCounts[*it].value(g.answer))
            g.answer = shown;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ReviewedAnswer& a, const ReviewedAnswer& b) {
                         if (a.count != b.count)
                             return a.count > b.count;
                         // Keys are unique among groups, so this settles every tie in count.
                         return a.key < b.key;
                     });
    return groups;
}

// Opens no transaction of its own; mark and undo call it inside theirs, after the marks have been
// written. The skip below matters because rewriteTakingScore throws for a taking with no question
// count, which would abort the caller's whole write.
int AnswerReview::rescore(const QList<Taking>& takings) {
    int changed = 0;
    for (const Taking& t : takings) {
        QSqlQuery h = m_db.exec(QStringLiteral("SELECT nbrquest, score FROM test WHERE id = ? "
                                               "AND testname = ? AND testseq = ?"),
                                {t.id, t.testName, t.testSeq});
        // A taking not finished yet is scored when it is; one whose history
        // row is gone has no score.
        if (!h.next() || h.value(0).isNull() || h.value(0).toInt() == 0)
            continue;
        const QVariant before = h.value(1);
        const double after = rewriteTakingScore(m_db, t);
        // Both sides are values read from the score column, so they compare directly. A taking
        // that had no score before counts as changed.
        if (before.isNull() || before.toDouble() != after)
            ++changed;
    }
    return changed;
}

// The key is compared here and not in SQL, since only answerKey knows which texts belong together.
// The step is filled inside the write but kept by the caller only after this returns, so a failed
// marking adds nothing to the undo list.
int AnswerReview::mark(qint64 dbq, const QString& answer, const QString& grade, Step& step) {
    const QString key = testing::answerKey(answer);
    int changed = 0;
    m_db.write([&] {
        // The transaction may run again: everything is found anew.
        step.dbq = dbq;
        step.rows.clear();
        step.takings.clear();
        QSet<QString> touched;
        bool found = false;
        for (const TypedResponse& r : typedResponses(m_db, m_test, dbq)) {
            if (testing::answerKey(r.answer) != key)
                continue;
            found = true;
            // A response that already has this grade stays out of the step, so undo will not touch
            // it. It still counts as found, so marking a group twice is no error and returns 0.
            if (r.isRight == grade)
                continue;
            step.rows << ChangedRow{r.rowid,
                                    r.isRight.isEmpty() ? nullText() : QVariant(r.isRight)};
            m_db.exec(QStringLiteral("UPDATE response SET IsRight = ? WHERE rowid = ?"),
                      {grade, r.rowid});
            if (!touched.contains(takingKey(r.taking))) {
                touched.insert(takingKey(r.taking));
                step.takings << r.taking;
            }
        }
        if (!found)
            throw DbError(latin(reviewtexts::kNoSuchAnswer).arg(dbq).arg(m_test, answer));
        // Runs after all the updates, once per taking, even when a taking holds several responses
        // of the group.
        changed = rescore(step.takings);
    });
    return changed;
}

int AnswerReview::accept(qint64 dbq, const QString& answer) {
    Step step;
    const int changed = mark(dbq, answer, QStringLiteral("Y"), step);
    m_steps << step;
    return changed;
}

int AnswerReview::reject(qint64 dbq, const QString& answer) {
    Step step;
    const int changed = mark(dbq, answer, QStringLiteral("N"), step);
    m_steps << step;
    return changed;
}

// Every refusal comes before the first write. The question is then saved before the responses are
// marked, and the step gets its bank change only once both have succeeded.
int AnswerReview::acceptAndAdd(qint64 dbq, const QString& answer, const QString& bankPath) {
    const QString key = testing::answerKey(answer);
    const QList<ReviewedAnswer> groups = answers(dbq);
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [&](const ReviewedAnswer& g) { return g.key == key; });
    if (group == groups.end())
        throw DbError(latin(reviewtexts::kNoSuchAnswer).arg(dbq).arg(m_test, answer));
    // The group's usual form is added, not the caller's text: given "PARIS" where most typed
    // "Paris", the item becomes "[Paris]".
    const QString item = group->answer;

    QuestionSet bank(bankPath);
    const QVariant before = readReqComp(bank, dbq);
    std::optional<BankChange> change;
    if (!accepts(before, item)) {
        const QString held = before.isNull() ? QString() : before.toString();
        // An empty or null list passes and simply gets its first item; other text without a
        // leading bracket belongs to hand grading.
        if (!held.isEmpty() && !held.startsWith(u'['))
            throw DbError(latin(reviewtexts::kEssay).arg(dbq));
        // The bracket would end the item early.
        if (item.contains(u']'))
            throw DbError(latin(reviewtexts::kNotAnItem).arg(item));
        // One more item after those there are.
        const QString after = held + QLatin1Char('[') + item + QLatin1Char(']');
        // Tried on the text in memory, so a list that would still refuse the answer never reaches
        // the file. For example, "[Paris]" with "Lyon" added is tested as "[Paris][Lyon]".
        if (!accepts(after, item))
            throw DbError(latin(reviewtexts::kNotGraded).arg(dbq).arg(item, held));
        // Written only while the file holds what was read.
        bank.saveFields(dbq, {{QField::ReqComp, after}}, {{QField::ReqComp, before}});
        change = BankChange{bank.path(), before, after};
    }

    Step step;
    int changed = 0;
    try {
        changed = mark(dbq, answer, QStringLiteral("Y"), step);
    } catch (...) {
        // No transaction spans both databases, so the question is restored by hand, and only while
        // it still holds the added item. The original exception is then passed on.
        if (change) {
            try {
                bank.saveFields(dbq, {{QField::ReqComp, change->before}},
                                {{QField::ReqComp, change->after}});
            } catch (const DbError&) {
                // Changed again elsewhere meanwhile: it stays as it is now.
            }
        }
        throw;
    }
    step.bank = change;
    m_steps << step;
    return changed;
}

int AnswerReview::undo() {
    if (m_steps.isEmpty())
        throw DbError(latin(reviewtexts::kNothingToUndo));
    // Refers into m_steps, so the step may be removed only at the end. If the write throws, it
    // stays there and undo can be tried again.
    const Step& step = m_steps.last();
    int changed = 0;
    m_db.write([&] {
        for (const ChangedRow& r : step.rows)
            m_db.exec(QStringLiteral("UPDATE response SET IsRight = ? WHERE rowid = ?"),
                      {r.isRight, r.rowid});
        changed = rescore(step.takings);
    });
    // Done after the results are written: a question that cannot be restored does not bring the
    // undone marks back.
    if (step.bank) {
        try {
            QuestionSet bank(step.bank->path);
            bank.saveFields(step.dbq, {{QField::ReqComp, step.bank->before}},
                            {{QField::ReqComp, step.bank->after}});
        } catch (const DbError&) {
            // The question was changed or removed since: it stays as it is now.
        }
    }
    m_steps.removeLast();
    return changed;
}

} // namespace tobrin::results
