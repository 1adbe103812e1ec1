/*
 * Reads and changes the tests of a question-bank file with SQL on the Database that the caller
 * passes in, so nothing is remembered between calls. The readers run one statement each and turn
 * its rows into a list or a number. The changes run inside db.write, where checks and statements
 * share one transaction, and they refuse by throwing from it.
 */
#include "exams/TestCatalogue.h"

#include <QSqlQuery>

namespace tobrin::exams {

namespace {

// A box left empty holds no value: the file's NOT NULL rule refuses it.
QVariant nameValue(const QString& name) {
    return name.isEmpty() ? QVariant() : QVariant(name);
}

// Starts with next(), so the query must be executed and not yet stepped. The identifier has to be
// the first column; no rows give an empty list.
QList<qint64> identifiers(QSqlQuery q) {
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

} // namespace

QStringList testNames(const Database& db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT Testname FROM Test ORDER BY rowid"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<TestSummary> testSummaries(const Database& db) {
    // The inner join leaves out QTest rows whose question is no longer in Question, and DISTINCT
    // counts a question once however often it is assigned. A test without questions gets 0, not a
    // missing row.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT Test.Testname, (SELECT count(DISTINCT Question.DBQ) FROM QTest INNER JOIN "
        "Question ON Question.DBQ = QTest.DBQ WHERE QTest.TestName = Test.Testname) "
        "FROM Test ORDER BY Test.rowid"));
    QList<TestSummary> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toInt()});
    return out;
}

bool testExists(const Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM Test WHERE Testname = ?"), {name})
               .toInt() > 0;
}

int questionCount(const Database& db, const QString& name) {
    return db
        .scalar(QStringLiteral("SELECT count(DISTINCT Question.DBQ) FROM QTest INNER JOIN "
                               "Question ON Question.DBQ = QTest.DBQ WHERE QTest.TestName = ?"),
                {name})
        .toInt();
}

QStringList testsOfQuestion(const Database& db, qint64 dbq) {
    // Reads QTest alone, so a name is returned even when Test has no row for it.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT TestName FROM QTest WHERE DBQ = ? ORDER BY rowid"), {dbq});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<qint64> testQuestions(const Database& db, const QString& name) {
    // Same join and DISTINCT as questionCount, so on unchanged data the list is as long as that
    // count.
    return identifiers(db.exec(
        QStringLiteral("SELECT DISTINCT Question.DBQ FROM Question INNER JOIN QTest ON "
                       "Question.DBQ = QTest.DBQ WHERE QTest.TestName = ? ORDER BY Question.DBQ"),
        {name}));
}

QList<qint64> fileQuestions(const Database& db) {
    return identifiers(db.exec(QStringLiteral("SELECT DBQ FROM Question ORDER BY DBQ")));
}

void addTest(Database& db, const QString& name) {
    db.write([&] {
        // The check runs in the transaction that inserts, so that no other
        // station adds the name in between.
        if (!name.isEmpty() && testExists(db, name))
            throw CatalogueRefused(QString::fromLatin1(kTestExists).arg(name));
        db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {nameValue(name)});
    });
}

void deleteTest(Database& db, const QString& name) {
    db.write([&] {
        // The Test row goes first because its row count tells whether the test exists; the throw
        // then comes before any assignment is touched.
        QSqlQuery q = db.exec(QStringLiteral("DELETE FROM Test WHERE Testname = ?"), {name});
        if (q.numRowsAffected() < 1)
            throw DbError(QString::fromLatin1(kNoCurrentRecord));
        db.exec(QStringLiteral("DELETE FROM QTest WHERE TestName = ?"), {name});
    });
}

void assign(Database& db, qint64 dbq, const QString& test) {
    db.write([&] {
        // An empty name skips this check and is bound as null below, so the refusal comes from the
        // engine.
        if (!test.isEmpty() &&
            db.scalar(QStringLiteral("SELECT count(*) FROM QTest WHERE DBQ = ? AND TestName = ?"),
                      {dbq, test})
                    .toInt() > 0)
            throw CatalogueRefused(QString::fromLatin1(kAlreadyInTest).arg(test));
        db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"),
                {dbq, nameValue(test)});
    });
}

void unassign(Database& db, qint64 dbq, const QString& test) {
    db.write([&] {
        QSqlQuery q = db.exec(QStringLiteral("DELETE FROM QTest WHERE DBQ = ? AND TestName = ?"),
                              {dbq, test});
        // Only zero rows is a failure; if several rows match, all of them are removed.
        if (q.numRowsAffected() < 1)
            throw DbError(QString::fromLatin1(kNoCurrentRecord));
    });
}

} // namespace tobrin::exams
