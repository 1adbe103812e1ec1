#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tobrin::test {

// Writers of takings for the history and grading tests: history rows and their
// responses, straight into the results database.
struct TakingData {
    // A history row; `score` and `nbrquest` null give an unfinished taking.
    static void taking(Database& results, const QString& id, const QString& test, int seq,
                       const QVariant& score = {}, const QVariant& nbrquest = {},
                       const QString& file = {}) {
        results.write([&] {
            results.exec(QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, "
                                        "nbrquest, nbrcorrect, score, testseq, filename, stuname) "
                                        "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                         {id, test, QStringLiteral("2026-03-14T09:05:00"), QStringLiteral("Exam"),
                          nbrquest, QVariant(), score, seq,
                          file.isEmpty() ? QVariant() : QVariant(file),
                          QStringLiteral("Name, ") + id});
        });
    }

    // One response row per grade in `isRight` ("Y", "N" or "" for none),
    // question numbers and identifiers counted from 1.
    static void responses(Database& results, const QString& id, const QString& test, int seq,
                          const QStringList& isRight) {
        results.write([&] {
            for (int i = 0; i < isRight.size(); ++i)
                results.exec(QStringLiteral("INSERT INTO response (ID, TestName, DateTime, "
                                            "Correct, Response, Answer, IsRight, TestSeq, QNbr, "
                                            "DBQ, OrigTest) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                             {id, test, QStringLiteral("2026-03-14T09:06:00"), QStringLiteral("A"),
                              QStringLiteral("T"), QStringLiteral("answer %1").arg(i + 1),
                              isRight[i].isEmpty() ? QVariant() : QVariant(isRight[i]), seq, i + 1,
                              i + 1, QStringLiteral("N/A")});
        });
    }
};

} // namespace tobrin::test
