/*
 * Reads and writes students, takings and their response rows in a results database that several
 * stations share. Operations go through patiently, which repeats them while the engine reports the
 * file busy; writes run as a transaction inside it, so a repeat starts the whole transaction
 * again. Code running within an open transaction is not retried on its own but lets the error rise
 * to the outer write. The brief form of recordAnswer is the exception: it makes one attempt under
 * a shortened lock wait. Work handed to these helpers must therefore bear being run more than
 * once.
 */
#include "testing/ResultsStore.h"

#include "data/DateFormats.h"
#include "data/ResultsDatabase.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

namespace tobrin::testing {

namespace {

// Waits between attempts on a busy file, a little random so that stations
// that collided do not collide again in step.
void pause() {
    // The upper bound is exclusive, so the calling thread sleeps 20 to 99 ms.
    QThread::msleep(20 + QRandomGenerator::global()->bounded(80));
}

// Calls f until it succeeds, fails for another reason, or fails as busy once the patience is used
// up. The time is checked only after a failure, so f runs at least once even with a patience of 0,
// and a slow last attempt can end later than the patience says.
template <typename F>
auto retryWhileBusy(std::chrono::milliseconds patience, F&& f) -> decltype(f()) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            return f();
        } catch (const DbError& e) {
            if (!isBusy(e) || clock.elapsed() >= patience.count())
                throw;
        }
        pause();
    }
}

Database openShared(const AppPaths& paths, std::chrono::milliseconds patience) {
    return retryWhileBusy(patience, [&] { return openResults(paths); });
}

// Keeps "no value" apart from an empty text: without a value a null of string type is bound, so
// the field becomes NULL.
QVariant textOrNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString));
}

// An UPDATE that matches no row is no error to the engine; this turns it into one, so that a lost
// answer or result does not pass unnoticed.
void requireChanged(const QSqlQuery& q, const QString& what) {
    if (q.numRowsAffected() < 1)
        throw DbError(QStringLiteral("%1 was not found in the results database.").arg(what));
}

// Reads by position, so the numbers here must follow the order of kResponseFields. NULL texts
// become empty strings; only the answer stays a QVariant and can still be told to be null.
ResponseRow readResponse(const QSqlQuery& q) {
    ResponseRow r;
    r.rowid = q.value(0).toLongLong();
    r.correct = q.value(1).toString();
    r.response = q.value(2).toString();
    r.answer = q.value(3);
    r.isRight = q.value(4).toString();
    r.qnbr = q.value(5).toInt();
    r.dbq = q.value(6).toLongLong();
    r.origTest = q.value(7).toString();
    r.dateTime = q.value(8).toString();
    return r;
}

const QString kResponseFields =
    QStringLiteral("rowid, Correct, Response, Answer, IsRight, QNbr, DBQ, OrigTest, DateTime");

} // namespace

bool isBusy(const DbError& e) {
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with or without extended bits.
    bool ok = false;
    // The low byte holds the primary code: the extended code 517 is 2 * 256 + 5 and counts as
    // busy. A native code that is not a number is never taken for busy.
    const int c = e.nativeCode().toInt(&ok);
    return ok && ((c & 0xff) == 5 || (c & 0xff) == 6);
}

ResultsStore::ResultsStore(const AppPaths& paths, std::chrono::milliseconds patience)
    : m_patience(patience), m_db(openShared(paths, patience)) {}

ResultsStore::ResultsStore(Database db, std::chrono::milliseconds patience)
    : m_patience(patience), m_db(std::move(db)) {}

template <typename F> auto ResultsStore::patiently(F&& f) -> decltype(f()) {
    // Inside a transaction the outer write decides whether to try again.
    if (m_db.inTransaction())
        return f();
    return retryWhileBusy(m_patience, std::forward<F>(f));
}

// The work may run several times, so variables it fills outside itself must be set afresh in each
// run, as seq is in openTaking and existing in addResponse.
void ResultsStore::write(const std::function<void()>& work) {
    patiently([&] { m_db.write(work); });
}

bool ResultsStore::hasLate(const QString& late) {
    const auto it = m_late.constFind(late);
    if (it != m_late.constEnd())
        return it.value();
    // If the question itself fails, the exception leaves before the insert, so no wrong answer is
    // remembered and the next call asks again.
    const bool has = patiently([&] { return hasLateColumn(m_db, late); });
    m_late.insert(late, has);
    return has;
}

std::optional<Student> ResultsStore::findStudent(const QString& id) {
    // Results whose tables could not be given the column know no extra time.
    const bool extra = hasLate(QStringLiteral("student.ExtraTime"));
    return patiently([&]() -> std::optional<Student> {
        // Without the column a literal NULL takes its place, so the value at position 4 exists
        // either way and reads as no extra time. Should an id occur twice, the row with the lowest
        // rowid wins.
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT id, lastname, firstname, mi, %1 FROM "
                                     "student WHERE id = ? ORDER BY rowid LIMIT 1")
                          .arg(extra ? QStringLiteral("ExtraTime") : QStringLiteral("NULL")),
                      {id});
        if (!q.next())
            return std::nullopt;
        return Student{q.value(0).toString(), q.value(1), q.value(2), q.value(3), q.value(4)};
    });
}

// With no earlier taking max() yields NULL, which toInt turns into 0, so the result is 1. The
// number is not reserved: openTaking reads the maximum again inside its transaction and may get a
// higher one.
int ResultsStore::nextTakingNumber(const QString& id, const QString& testName) {
    return patiently([&] {
        return m_db.scalar(QStringLiteral(
                               "SELECT max(testseq) FROM test WHERE id = ? AND testname = ?"),
                           {id, testName})
                   .toInt() +
               1;
    });
}

int ResultsStore::openTaking(const TakingStart& start, std::optional<int> printSet,
                             const QList<SetRow>& setRows) {
    int seq = 0;
    write([&] {
        // No other station numbers a taking of this student and test between
        // the read and the insert: the file's write transaction holds the
        // whole file, a server holds the lock on these numbers to the commit.
        m_db.lockTakingNumbers(start.studentId, start.testName);
        // Read anew in every attempt: if the highest number was 3 at first and another station has
        // since added 4, the repeated run takes 5.
        seq = m_db.scalar(
                      QStringLiteral("SELECT max(testseq) FROM test WHERE id = ? AND testname = ?"),
                      {start.studentId, start.testName})
                  .toInt() +
              1;
        QVariantList values{
            start.studentId, start.testName, dates::toStored(start.started), start.typeTest, seq,
            start.stuname};
        // Only a test answered on paper names its printed set.
        if (printSet)
            values << *printSet;
        m_db.exec(printSet ? QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, "
                                            "testseq, stuname, printset) VALUES (?,?,?,?,?,?,?)")
                           : QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, "
                                            "testseq, stuname) VALUES (?,?,?,?,?,?)"),
                  values);
        const QString shown = dates::toStored(start.started);
        // These rows carry the identification as typed, while the history row above carries the
        // student row's id. They all share the start time, since no question has been shown yet.
        for (const SetRow& r : setRows)
            m_db.exec(QStringLiteral("INSERT INTO response (ID, TestName, TestSeq, Correct, DBQ, "
                                     "QNbr, DateTime, OrigTest) VALUES (?,?,?,?,?,?,?,?)"),
                      {start.typedId, start.testName, seq, r.correct, r.dbq, r.qnbr, shown,
                       textOrNull(r.origTest)});
    });
    return seq;
}

std::optional<UnfinishedTaking> ResultsStore::findUnfinishedTaking(const QString& studentId,
                                                                   const QString& typedId,
                                                                   const QString& testName,
                                                                   const QString& typeTest) {
    return patiently([&]() -> std::optional<UnfinishedTaking> {
        // closeTaking fills both nbrquest and score, so a row where both are NULL was never
        // finished. The highest number comes first, which makes the first fitting row the latest
        // taking.
        QSqlQuery open = m_db.exec(
            QStringLiteral("SELECT testseq, datetime FROM test WHERE id = ? AND testname = ? AND "
                           "typetest = ? AND nbrquest IS NULL AND score IS NULL "
                           "ORDER BY testseq DESC"),
            {studentId, testName, typeTest});
        QList<std::pair<int, QDateTime>> candidates;
        // The list is read to its end before the loop below runs a further query for each
        // candidate.
        while (open.next())
            candidates.append({open.value(0).toInt(), dates::fromStored(open.value(1))});
        for (const auto& [seq, started] : candidates) {
            // A time limit is counted from this start, so a taking whose stored time cannot be
            // read is passed over.
            if (!started.isValid())
                continue;
            UnfinishedTaking t{seq, started, {}};
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + kResponseFields +
                                        QStringLiteral(" FROM response WHERE ID = ? AND "
                                                       "TestName = ? AND TestSeq = ? "
                                                       "ORDER BY rowid"),
                                    {typedId, testName, seq});
            while (q.next())
                t.rows << readResponse(q);
            // A taking without response rows gives nothing to go on with; the search then tries
            // the next lower number.
            if (!t.rows.isEmpty())
                return t;
        }
        return std::nullopt;
    });
}

void ResultsStore::closeTaking(const TakingKey& key, const TakingResult& result) {
    // Results whose tables could not be given the column keep no time used.
    const bool timed = result.timeUsed && hasLate(QStringLiteral("test.timeused"));
    write([&] {
        // The values are bound by position: time used, when present, must come after the file name
        // and before the three key values. The finish time replaces the start time that openTaking
        // put into datetime, so the start can no longer be read from a finished row.
        QVariantList values{result.nbrQuest, result.nbrCorrect, result.score,
                            dates::toStored(result.finished), result.fileName};
        if (timed)
            values << *result.timeUsed;
        values << key.id << key.testName << key.testSeq;
        const QSqlQuery q = m_db.exec(
            QStringLiteral("UPDATE test SET nbrquest = ?, nbrcorrect = ?, score = ?, datetime = ?, "
                           "filename = ?%1 WHERE id = ? AND testname = ? AND testseq = ?")
                .arg(timed ? QStringLiteral(", timeused = ?") : QString()),
            values);
        requireChanged(q, QStringLiteral("The history row of this test"));
    });
}

std::optional<ResponseRow> ResultsStore::findResponse(const TakingKey& key, qint64 dbq,
                                                      const std::optional<QString>& origTest) {
    return patiently([&]() -> std::optional<ResponseRow> {
        QString sql = QStringLiteral("SELECT ") + kResponseFields +
                      QStringLiteral(" FROM response WHERE ID = ? AND TestName = ? AND TestSeq = ? "
                                     "AND DBQ = ?");
        QVariantList params{key.id, key.testName, key.testSeq, dbq};
        // Without an origin test the field is not looked at, so the row is found whether it holds
        // NULL or "N/A".
        if (origTest) {
            sql += QStringLiteral(" AND OrigTest = ?");
            params << *origTest;
        }
        // "+rowid": ordered by the plain rowid, the engine may walk the
        // TestName index in rowid order (no sort needed) and test every
        // response of that test name in turn, about a millisecond on a large
        // file; this way it takes the taking index and sorts the row or two.
        sql += QStringLiteral(" ORDER BY +rowid LIMIT 1");
        QSqlQuery q = m_db.exec(sql, params);
        if (!q.next())
            return std::nullopt;
        return readResponse(q);
    });
}

ResponseRow ResultsStore::addResponse(const TakingKey& key, qint64 dbq, int qnbr,
                                      const QString& correct,
                                      const std::optional<QString>& origTest,
                                      const QDateTime& shown) {
    ResponseRow row;
    std::optional<ResponseRow> existing;
    write([&] {
        // A retried transaction whose first commit went through finds its row.
        existing = findResponse(key, dbq, origTest);
        if (existing)
            return;
        QSqlQuery q = m_db.exec(
            QStringLiteral("INSERT INTO response (ID, TestName, TestSeq, Correct, DBQ, QNbr, "
                           "DateTime, OrigTest) VALUES (?,?,?,?,?,?,?,?) RETURNING rowid"),
            {key.id, key.testName, key.testSeq, correct, dbq, qnbr, dates::toStored(shown),
             textOrNull(origTest)});
        if (!q.next())
            throw DbError(QStringLiteral("The question's response row was not added to the "
                                         "results database."));
        row.rowid = q.value(0).toLongLong();
    });
    if (existing)
        return *existing;
    // Response, answer and result keep their empty defaults, since the insert names none of them.
    row.correct = correct;
    row.qnbr = qnbr;
    row.dbq = dbq;
    row.origTest = origTest.value_or(QString());
    row.dateTime = dates::toStored(shown);
    return row;
}

// Builds the UPDATE from the fields that are set; each added column appends its value at once, so
// the placeholders and parameters stay in step. A field left unset is not named and keeps what is
// stored.
void ResultsStore::recordAnswer(qint64 rowid, const RecordedAnswer& a, Wait wait) {
    QString sql = QStringLiteral("UPDATE response SET Response = ?, OrigTest = ?");
    QVariantList params{a.response, a.origTest};
    if (a.answer) {
        sql += QStringLiteral(", Answer = ?");
        params << *a.answer;
    }
    if (a.dateTime) {
        sql += QStringLiteral(", DateTime = ?");
        params << dates::toStored(*a.dateTime);
    }
    if (a.isRight) {
        sql += QStringLiteral(", IsRight = ?");
        params << *a.isRight;
    }
    sql += QStringLiteral(" WHERE rowid = ?");
    params << rowid;
    const auto work = [&] {
        requireChanged(m_db.exec(sql, params), QStringLiteral("The answer's response row"));
    };
    if (wait == Wait::Patiently) {
        write(work);
        return;
    }
    // One attempt, waiting no longer than kBriefWait for the lock.
    struct RestoreWait {
        // Remembers the limit before it is shortened and puts it back on every way out, including
        // when the write throws.
        Database& db;
        std::chrono::milliseconds usual = db.lockWaitLimit();
        ~RestoreWait() { db.setLockWaitLimit(usual); }
    } restore{m_db};
    // Only ever shortens the wait: a usual limit of 5000 ms becomes 250, one of 100 ms stays 100.
    m_db.setLockWaitLimit(std::min(restore.usual, kBriefWait));
    // Goes past the store's own write and its retries, so a busy file reaches the caller as a
    // DbError.
    m_db.write(work);
}

// Wrong, ungraded and unanswered rows are not counted; the caller sets this against the size of
// the whole set.
int ResultsStore::countRight(const TakingKey& key) {
    return patiently([&] {
        return m_db
            .scalar(QStringLiteral("SELECT count(*) FROM response WHERE ID = ? AND TestName = ? "
                                   "AND TestSeq = ? AND IsRight = 'Y'"),
                    {key.id, key.testName, key.testSeq})
            .toInt();
    });
}

} // namespace tobrin::testing
