#pragma once

#include "BenchBank.h"
#include "data/Database.h"
#include "results/ItemAnalysis.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace tobrin::bench {

// A large test for the item analysis: one test taken 10,000 times (1,000
// students, ten takings each) with 100 questions a taking, 1,000,000
// responses in all. Choice questions (keys A to D in turn) and every tenth one
// a typed answer; a student's ability and the question's difficulty decide
// what is chosen, so that the figures are those of a real test.
struct LargeItemTest {
    static constexpr int kStudents = 1000;
    static constexpr int kTakings = 10000;
    static constexpr int kQuestions = 100;
    static constexpr int kResponses = kTakings * kQuestions;

    static QString testName() { return QStringLiteral("Final"); }

    // The file, built the first time it is asked for and kept, in a folder
    // that lasts as long as the process.
    static const QString& path() {
        static const QString file = newResultsFile(QStringLiteral("items.sdb"), &fill);
        return file;
    }

private:
    static void fill(const QString& file) {
        Database db = Database::open(file, DbKind::Shared);
        db.write([&] {
            QSqlQuery taking(db.connection());
            taking.prepare(QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, "
                                          "nbrquest, nbrcorrect, score, testseq, filename) "
                                          "VALUES (?,?,?,?,?,?,?,?,?)"));
            QSqlQuery response(db.connection());
            response.prepare(QStringLiteral(
                "INSERT INTO response (ID, TestName, DateTime, Correct, Response, Answer, IsRight, "
                "TestSeq, QNbr, DBQ, OrigTest) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
            quint32 seed = 12345;
            const auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return (seed >> 8) % 1000;
            };
            for (int t = 0; t < kTakings; ++t) {
                const int student = t % kStudents;
                const int seq = t / kStudents + 1;
                const QString id =
                    QStringLiteral("student%1").arg(student, 4, 10, QLatin1Char('0'));
                const int ability = 300 + student % 500;
                int right = 0;
                for (int q = 0; q < kQuestions; ++q) {
                    const bool typed = q % 10 == 9;
                    const QChar key = QLatin1Char(static_cast<char>('A' + q % 4));
                    const bool isRight = static_cast<int>(next()) < ability + 4 * q - 200;
                    right += isRight;
                    const QChar chosen =
                        isRight ? key
                                : QLatin1Char(static_cast<char>('A' + (q + 1 + next() % 3) % 4));
                    response.bindValue(0, id);
                    response.bindValue(1, testName());
                    response.bindValue(2, QStringLiteral("2026-05-01T10:00:00"));
                    response.bindValue(3, typed ? QStringLiteral("s") : QString(key));
                    response.bindValue(4, typed ? QStringLiteral("T") : QString(chosen));
                    response.bindValue(5,
                                       typed ? QVariant(QStringLiteral("an answer")) : QVariant());
                    response.bindValue(6, isRight ? QStringLiteral("Y") : QStringLiteral("N"));
                    response.bindValue(7, seq);
                    response.bindValue(8, q + 1);
                    response.bindValue(9, 1000 + q);
                    response.bindValue(10, QStringLiteral("N/A"));
                    if (!response.exec())
                        throwQueryError(response);
                }
                taking.bindValue(0, id);
                taking.bindValue(1, testName());
                taking.bindValue(2, QStringLiteral("2026-05-01T10:00:00"));
                taking.bindValue(3, t % 3 ? QStringLiteral("Exam") : QStringLiteral("Practice"));
                taking.bindValue(4, kQuestions);
                taking.bindValue(5, right);
                taking.bindValue(6, 100.0 * right / kQuestions);
                taking.bindValue(7, seq);
                taking.bindValue(8, QStringLiteral("/home/teacher/banks/final.tbd"));
                if (!taking.exec())
                    throwQueryError(taking);
            }
        });
    }
};

// The whole item analysis of LargeItemTest on `db`, once an iteration; the
// benchmark's argument is the takings counted (a results::TakingFilter).
inline void measureItemAnalysis(benchmark::State& state, Database& db) {
    const auto filter = static_cast<results::TakingFilter>(state.range(0));
    int takings = 0;
    qsizetype items = 0;
    for (auto _ : state) {
        const results::ItemAnalysis a =
            results::analyseItems(db, LargeItemTest::testName(), filter);
        takings = a.takings;
        items = a.items.size();
    }
    if (items != LargeItemTest::kQuestions || takings == 0)
        state.SkipWithError("wrong analysis");
    state.counters["takings"] = takings;
}

} // namespace tobrin::bench
