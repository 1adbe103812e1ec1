#pragma once

#include "data/QuestionBank.h"
#include "exams/RandomDraw.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace tobrin::test {

// Tests of a bank: name -> identifiers of its questions, in order.
using BankTests = QList<QPair<QString, QList<qint64>>>;

// Fills an empty bank in one transaction: questions 1..n with the text
// "Question i" and R1 = 7i mod n (a fixed scrambled order), then the tests.
// A test may name questions the bank does not hold.
inline void fillBank(const QString& path, int questions, const BankTests& tests) {
    Database db = questionbank::open(path);
    db.write([&] {
        for (int i = 1; i <= questions; ++i)
            db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, R1) VALUES (?, ?, ?)"),
                    {i, QStringLiteral("Question %1").arg(i), (7 * i) % questions});
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {questions});
        for (const auto& [name, ids] : tests) {
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {name});
            for (qint64 id : ids)
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"),
                        {id, name});
        }
    });
}

// Every row of Question, Test and QTest, to show that a refused change left
// the file alone.
inline QStringList bankRows(const QString& path) {
    const Database db = questionbank::open(path);
    QStringList rows;
    for (const char* sql : {"SELECT 'Q', DBQ FROM Question ORDER BY DBQ",
                            "SELECT 'T', Testname FROM Test ORDER BY rowid",
                            "SELECT TestName, DBQ FROM QTest ORDER BY rowid"}) {
        QSqlQuery q = db.exec(QLatin1String(sql));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    }
    return rows;
}

// The questions of a test in the order their assignments were written.
inline QList<qint64> writtenOrder(const QString& path, const QString& test) {
    const Database db = questionbank::open(path);
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT DBQ FROM QTest WHERE TestName = ? ORDER BY rowid"), {test});
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// A generator that gives `values` in turn, then starts again.
inline exams::UniformRandom fixedRandom(const QList<double>& values) {
    auto next = std::make_shared<int>(0);
    return [values, next] { return values.at((*next)++ % values.size()); };
}

} // namespace tobrin::test
