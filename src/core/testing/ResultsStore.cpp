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
    QThread::msleep(20 + QRandomGenerator::global()->bounded(80));
}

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

QVariant textOrNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString));
}

void requireChanged(const QSqlQuery& q, const QString& what) {
    if (q.numRowsAffected() < 1)
        throw DbError(QStringLiteral("%1 was not found in the results database.").arg(what));
}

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

void ResultsStore::write(const std::function<void()>& work) {
    patiently([&] { m_db.write(work); });
}

std::optional<Student> ResultsStore::findStudent(const QString& id) {
    return patiently([&]() -> std::optional<Student> {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, lastname, firstname, mi FROM student "
                                               "WHERE id = ? ORDER BY rowid LIMIT 1"),
                                {id});
        if (!q.next())
            return std::nullopt;
        return Student{q.value(0).toString(), q.value(1), q.value(2), q.value(3)};
    });
}

int ResultsStore::nextTakingNumber(const QString& id, const QString& testName) {
    return patiently([&] {
        return m_db.scalar(QStringLiteral(
                               "SELECT max(testseq) FROM test WHERE id = ? AND testname = ?"),
                           {id, testName})
                   .toInt() +
               1;
    });
}

int ResultsStore::openTaking(const TakingStart& start, std::optional<int> printSet) {
    int seq = 0;
    write([&] {
        // No other station numbers a taking of this student and test between
        // the read and the insert: the file's write transaction holds the
        // whole file, a server holds the lock on these numbers to the commit.
        m_db.lockTakingNumbers(start.studentId, start.testName);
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
    });
    return seq;
}

void ResultsStore::closeTaking(const TakingKey& key, const TakingResult& result) {
    write([&] {
        const QSqlQuery q = m_db.exec(
            QStringLiteral("UPDATE test SET nbrquest = ?, nbrcorrect = ?, score = ?, datetime = ?, "
                           "filename = ? WHERE id = ? AND testname = ? AND testseq = ?"),
            {result.nbrQuest, result.nbrCorrect, result.score, dates::toStored(result.finished),
             result.fileName, key.id, key.testName, key.testSeq});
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
    row.correct = correct;
    row.qnbr = qnbr;
    row.dbq = dbq;
    row.origTest = origTest.value_or(QString());
    row.dateTime = dates::toStored(shown);
    return row;
}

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
        Database& db;
        std::chrono::milliseconds usual = db.lockWaitLimit();
        ~RestoreWait() { db.setLockWaitLimit(usual); }
    } restore{m_db};
    m_db.setLockWaitLimit(std::min(restore.usual, kBriefWait));
    m_db.write(work);
}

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
