#pragma once

#include "data/Database.h"
#include "data/QuestionBank.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tobrin::test {

// Small writers for the testing module's tests: questions, tests and students.
struct TestingData {
    // A question of type `qtype` ("mc", "tf", "sa" or empty) with answer `correct`
    // and, for short answers, the acceptable answers `reqComp`; it belongs to `tests`.
    static void question(Database& bank, qint64 dbq, const QString& qtype, const QString& correct,
                         const QStringList& tests = {}, const QVariant& reqComp = {}) {
        bank.write([&] {
            bank.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, QType, "
                                     "ReqComp) VALUES (?,?,?,?,?,?,?)"),
                      {dbq, QStringLiteral("Question %1").arg(dbq), QStringLiteral("first"),
                       QStringLiteral("second"), correct, qtype, reqComp});
            for (const QString& t : tests) {
                // Several questions name the same test: it is added once.
                bank.exec(QStringLiteral("INSERT OR IGNORE INTO Test (Testname) VALUES (?)"), {t});
                bank.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?,?)"),
                          {dbq, t});
            }
        });
    }

    static void test(Database& bank, const QString& name) {
        bank.write(
            [&] { bank.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {name}); });
    }

    static void student(Database& results, const QString& id, const QVariant& last = {},
                        const QVariant& first = {}, const QVariant& mi = {}) {
        results.write([&] {
            results.exec(QStringLiteral("INSERT INTO student (id, lastname, firstname, mi) "
                                        "VALUES (?,?,?,?)"),
                         {id, last, first, mi});
        });
    }
};

} // namespace tobrin::test
