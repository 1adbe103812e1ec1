/*
 * Grades the responses of one taking by hand and keeps the taking's stored score in step with the
 * marks. The rowids of the responses are read once at construction, and positions index that list,
 * while the contents are read from the database on each call. A changed mark and the recalculated
 * score go into the same write. The scoring function is also used when whole groups of answers are
 * marked, and a separate lookup fetches the question's text from its bank file.
 */
#include "results/HandGrading.h"

#include "testing/Grading.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace tobrin::results {

namespace {

// The engine's result codes given as error numbers.
constexpr int kGenericError = 1; // a database that is not a question bank
constexpr int kCannotOpen = 14;

// An invalid value is taken to mean that the row is gone. A null one is a response not graded yet
// and is returned as it is.
QVariant readRight(const Database& db, qint64 rowid) {
    const QVariant v =
        db.scalar(QStringLiteral("SELECT IsRight FROM response WHERE rowid = ?"), {rowid});
    if (!v.isValid())
        throw DbError(QStringLiteral("No current record."));
    return v;
}

} // namespace

// Responses added to the taking later get no position; one deleted later keeps its position, and
// reading it throws.
HandGrading::HandGrading(Database& results, const Taking& taking)
    : m_db(results), m_taking(taking) {
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT rowid FROM response WHERE ID = ? AND TestName = ? AND TestSeq = ?"),
        {taking.id, taking.testName, taking.testSeq});
    while (q.next())
        m_rowids << q.value(0).toLongLong();
}

GradedResponse HandGrading::row(int position) const {
    if (position < 0 || position >= count())
        throw DbError(QStringLiteral("No current record."));
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ID, TestName, DateTime, TestSeq, QNbr, DBQ, "
                                           "OrigTest, Correct, Response, Answer, IsRight "
                                           "FROM response WHERE rowid = ?"),
                            {m_rowids[position]});
    if (!q.next())
        throw DbError(QStringLiteral("No current record."));
    // The values fill the result by position, so the SELECT list and these indexes must change
    // together.
    return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5),
            q.value(6), q.value(7), q.value(8), q.value(9), q.value(10)};
}

QVariant HandGrading::setGrade(int position, std::optional<bool> right) {
    if (position < 0 || position >= count())
        throw DbError(QStringLiteral("No current record."));
    const qint64 rowid = m_rowids[position];
    // No grade given means nothing is written and the present mark is returned.
    if (!right)
        return readRight(m_db, rowid);
    // The mark and the score belong to one write. For an unfinished taking rewriteTakingScore
    // throws, so the grading fails with that error.
    m_db.write([&] {
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE response SET IsRight = ? WHERE rowid = ?"),
                                {*right ? QStringLiteral("Y") : QStringLiteral("N"), rowid});
        // An UPDATE that matches no row is not an SQL error, so a vanished response shows only in
        // the count.
        if (q.numRowsAffected() == 0)
            throw DbError(QString::fromLatin1(gradingtexts::kResponseGone));
        rewriteTakingScore(m_db, m_taking);
    });
    return readRight(m_db, rowid);
}

double HandGrading::recompute() {
    double stored = 0;
    m_db.write([&] { stored = rewriteTakingScore(m_db, m_taking); });
    return stored;
}

// Starts no transaction, so callers wrap it in a write together with the marks it counts. The
// right answers are counted afresh from the responses, not adjusted from the old total, so a
// repeated call gives the same result.
double rewriteTakingScore(Database& db, const Taking& taking) {
    const QVariantList key{taking.id, taking.testName, taking.testSeq};
    QSqlQuery h = db.exec(QStringLiteral("SELECT rowid, nbrquest FROM test "
                                         "WHERE id = ? AND testname = ? AND testseq = ?"),
                          key);
    if (!h.next())
        throw DbError(QString::fromLatin1(gradingtexts::kHistoryGone));
    const qint64 rowid = h.value(0).toLongLong();
    if (h.value(1).isNull())
        throw DbError(QString::fromLatin1(gradingtexts::kUnfinished));
    const int nbrQuest = h.value(1).toInt();
    // Only 'Y' counts; wrong and ungraded responses are alike here. With nbrquest 10 and seven 'Y'
    // rows, the score is worked out from 7 and 10, however many responses were recorded.
    const int right = db.scalar(QStringLiteral("SELECT count(*) FROM response WHERE ID = ? AND "
                                               "TestName = ? AND TestSeq = ? AND IsRight = 'Y'"),
                                key)
                          .toInt();
    const std::optional<double> score = testing::score(right, nbrQuest);
    if (!score)
        throw DbError(QString::fromLatin1(gradingtexts::kNoQuestions));
    QSqlQuery u =
        db.exec(QStringLiteral("UPDATE test SET nbrcorrect = ?, score = ? WHERE rowid = ?"),
                {right, *score, rowid});
    if (u.numRowsAffected() == 0)
        throw DbError(QString::fromLatin1(gradingtexts::kHistoryGone));
    // Read back so that callers get the value as the column holds it, which rescoring compares
    // with the earlier one.
    return db.scalar(QStringLiteral("SELECT score FROM test WHERE rowid = ?"), {rowid}).toDouble();
}

QString questionFileMissingMessage(int errorNumber, const QString& path) {
    // A number that is not negative gets a leading space where the minus sign would stand: 14
    // gives "Error #  14" with two spaces, -5 gives "Error # -5".
    const QString number = errorNumber < 0 ? QString::number(errorNumber)
                                           : QLatin1Char(' ') + QString::number(errorNumber);
    return QStringLiteral("Error # ") + number +
           QStringLiteral(" The File containing the test question cannot be found. ") + path;
}

// Any failure to open or read the bank leaves as QuestionFileMissing with an error number, whereas
// a bank that merely lacks the question returns an empty result.
QuestionText lookupQuestion(const QString& bankPath, qint64 dbq) {
    // Checked before opening, so a missing file or a directory is reported with the engine's own
    // number for a file it cannot open.
    if (!QFileInfo(bankPath).isFile())
        throw QuestionFileMissing(kCannotOpen, bankPath);
    try {
        Database bank = Database::open(bankPath, DbKind::QuestionBank, true, [](Database& db) {
            const QStringList columns = db.columns(QStringLiteral("Question"));
            for (const char* field : {"DBQ", "Question", "ReqComp"})
                if (!columns.contains(QLatin1String(field), Qt::CaseInsensitive))
                    throw DbError(QStringLiteral("not a question bank"),
                                  QString::number(kGenericError));
        });
        QSqlQuery q = bank.exec(
            QStringLiteral("SELECT Question, ReqComp FROM Question WHERE DBQ = ?"), {dbq});
        if (!q.next())
            return {};
        return {q.value(0), q.value(1)};
    } catch (const QuestionFileMissing&) {
        throw;
    } catch (const DbError& e) {
        // The low byte of an extended result code is its primary code: 526 & 0xff is 14. A native
        // code that is not a number becomes the generic error.
        bool ok = false;
        const int code = e.nativeCode().toInt(&ok);
        throw QuestionFileMissing(ok ? (code & 0xff) : kGenericError, bankPath);
    }
}

} // namespace tobrin::results
