#pragma once

#include "data/Database.h"
#include "data/QuestionBank.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tobrin::test {

// A small test whose item figures were worked out by hand (see the tests).
//
// Test "Quiz", six questions, eight exam takings s1 … s8 (first takings):
//   101 multiple choice A–D, key A: D is never chosen
//   102 multiple choice A–C, key B: the strong students choose C (a wrong key)
//   103 true/false, key A
//   104 short answer graded by hand: s3 ungraded, s6 unanswered
//   105 multiple choice A–C, key C
//   106 true/false, key B: everybody right
// Right (1) or not (0) per taking, questions in order:
//   s1 1 0 1 1 1 1 (5) s2 1 0 1 1 1 1 (5)   s3 1 0 1 0 1 1 (4)   s4 1 1 0 1 0 1 (4)
//   s5 0 0 1 0 1 1 (3) s6 1 1 0 0 0 1 (3)   s7 0 1 0 0 0 1 (2)   s8 0 0 0 0 0 1 (1)
// The history rows record right / 6 in percent, two decimals: 83.33 83.33
// 66.67 66.67 50 50 33.33 16.67.
// Besides: s1 took it again as practice (all right, 100), s2 began a second
// taking and never finished it. s1's responses carry the I.D. typed in capitals.
//
// Test "Mixed" (random sets of 3): takings saw 201 202 203 / 201 202 204 / 201
// 202 203, right 1 1 1 / 1 0 0 / 0 0 1, recorded 100, 33.33, 33.33.
// Test "Apart": two takings without a question in common, both 100.
// Test "Once": one taking.
//
// Test "Short" (shortTest), five choice questions 501 … 505, key A, right
// answered A and wrong B: u1 saw all five, right 501–504 (recorded 80); u2
// saw all five, right 501 and 502 (40); u3 finished after seeing only 501,
// answered right (1 of 5: 20).
struct ItemAnalysisData {
    static constexpr const char* kChosen[8][6] = {
        {"A", "C", "A", "T", "C", "B"}, {"A", "C", "A", "T", "C", "B"},
        {"A", "C", "A", "T", "C", "B"}, {"A", "B", "B", "T", "A", "B"},
        {"B", "A", "A", "T", "C", "B"}, {"A", "B", "B", "", "B", "B"},
        {"C", "B", "B", "T", "A", "B"}, {"B", "A", "B", "T", "B", "B"}};
    // Hand grades of question 104; "" is not graded yet.
    static constexpr const char* kGraded[8] = {"Y", "Y", "", "Y", "N", "", "N", "N"};
    static constexpr const char* kKeys[6] = {"A", "B", "A", "s", "C", "B"};
    static constexpr double kScores[8] = {83.33, 83.33, 66.67, 66.67, 50, 50, 33.33, 16.67};

    // The question-bank file of "Quiz" at `path` (made from the shell).
    static void bank(const QString& path, const QString& shell) {
        questionbank::createFromShell(shell, path);
        Database db = questionbank::open(path);
        const QVariant null;
        db.write([&] {
            const auto q = [&](qint64 dbq, const char* type, const QVariantList& answers,
                               const char* key) {
                QVariantList values{dbq, QStringLiteral("Question %1 reads <b>so</b>").arg(dbq)};
                for (int i = 0; i < 5; ++i)
                    values << answers.value(i);
                values << QString::fromLatin1(key) << QString::fromLatin1(type);
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, E, "
                                       "Correct, QType) VALUES (?,?,?,?,?,?,?,?,?)"),
                        values);
            };
            q(101, "mc", {"one", "two", "three", "four"}, "A");
            q(102, "mc", {"one", "two", "three"}, "B");
            q(103, "tf", {"True", "False"}, "A");
            q(104, "sa", {}, "s");
            q(105, "mc", {"one", "two", "three", null, ""}, "C");
            q(106, "tf", {"True", "False"}, "B");
        });
    }

    static void taking(Database& db, const QString& id, const QString& test, int seq,
                       const QVariant& type, const QVariant& questions, const QString& file,
                       const QVariant& score = {}) {
        db.exec(
            QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, nbrquest, "
                           "testseq, filename, score) VALUES (?,?,?,?,?,?,?,?)"),
            {id, test, QStringLiteral("2026-04-01T10:00:00"), type, questions, seq, file, score});
    }
    static void response(Database& db, const QString& id, const QString& test, int seq, qint64 dbq,
                         const QVariant& key, const QVariant& chosen, const QVariant& right) {
        db.exec(QStringLiteral("INSERT INTO response (ID, TestName, TestSeq, DBQ, Correct, "
                               "Response, IsRight) VALUES (?,?,?,?,?,?,?)"),
                {id, test, seq, dbq, key, chosen, right});
    }

    // Every test above into the results database; "Quiz" names `bankPath`.
    static void fill(Database& db, const QString& bankPath) {
        const QVariant null;
        const QString quiz = QStringLiteral("Quiz");
        const QString exam = QStringLiteral("Exam");
        db.write([&] {
            for (int s = 0; s < 8; ++s) {
                const QString id = QStringLiteral("s%1").arg(s + 1);
                taking(db, id, quiz, 1, exam, 6, bankPath, kScores[s]);
                for (int i = 0; i < 6; ++i) {
                    const QString chosen = QString::fromLatin1(kChosen[s][i]);
                    const QString key = QString::fromLatin1(kKeys[i]);
                    QVariant right = chosen == key ? QStringLiteral("Y") : QStringLiteral("N");
                    if (i == 3)
                        right = kGraded[s][0] ? QVariant(QString::fromLatin1(kGraded[s])) : null;
                    response(db, s == 0 ? id.toUpper() : id, quiz, 1, 101 + i, key,
                             chosen.isEmpty() ? null : QVariant(chosen), right);
                }
            }
            taking(db, QStringLiteral("s1"), quiz, 2, QStringLiteral("Practice"), 6, bankPath, 100);
            for (int i = 0; i < 6; ++i)
                response(db, QStringLiteral("s1"), quiz, 2, 101 + i, QString::fromLatin1(kKeys[i]),
                         i == 3 ? QStringLiteral("T") : QString::fromLatin1(kKeys[i]),
                         QStringLiteral("Y"));
            taking(db, QStringLiteral("s2"), quiz, 2, exam, null, QString());
            response(db, QStringLiteral("s2"), quiz, 2, 101, QStringLiteral("A"),
                     QStringLiteral("B"), QStringLiteral("N"));

            const QString mixed = QStringLiteral("Mixed");
            const int seen[3][3] = {{201, 202, 203}, {201, 202, 204}, {201, 202, 203}};
            const int right[3][3] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}};
            const double recorded[3] = {100, 33.33, 33.33};
            for (int t = 0; t < 3; ++t) {
                const QString id = QStringLiteral("m%1").arg(t + 1);
                taking(db, id, mixed, 1, exam, 3, QString(), recorded[t]);
                for (int i = 0; i < 3; ++i)
                    response(db, id, mixed, 1, seen[t][i], QStringLiteral("s"), QStringLiteral("T"),
                             right[t][i] ? QStringLiteral("Y") : QStringLiteral("N"));
            }
            const QString apart = QStringLiteral("Apart");
            for (int t = 0; t < 2; ++t) {
                const QString id = QStringLiteral("p%1").arg(t + 1);
                taking(db, id, apart, 1, exam, 2, QString(), 100);
                for (int i = 0; i < 2; ++i)
                    response(db, id, apart, 1, 300 + 2 * t + i, QStringLiteral("A"),
                             QStringLiteral("A"), QStringLiteral("Y"));
            }
            taking(db, QStringLiteral("o1"), QStringLiteral("Once"), 1, exam, 1, QString(), 100);
            response(db, QStringLiteral("o1"), QStringLiteral("Once"), 1, 401, QStringLiteral("A"),
                     QStringLiteral("A"), QStringLiteral("Y"));
        });
    }

    // Test "Short" (see above) into the results database.
    static void shortTest(Database& db) {
        const QString test = QStringLiteral("Short");
        const QString exam = QStringLiteral("Exam");
        const QString a = QStringLiteral("A");
        db.write([&] {
            const struct {
                const char* id;
                int shown;
                int right;
                double score;
            } takings[] = {{"u1", 5, 4, 80}, {"u2", 5, 2, 40}, {"u3", 1, 1, 20}};
            for (const auto& t : takings) {
                const QString id = QString::fromLatin1(t.id);
                taking(db, id, test, 1, exam, 5, QString(), t.score);
                for (int i = 0; i < t.shown; ++i) {
                    const bool right = i < t.right;
                    response(db, id, test, 1, 501 + i, a, right ? a : QStringLiteral("B"),
                             right ? QStringLiteral("Y") : QStringLiteral("N"));
                }
            }
        });
    }
};

} // namespace tobrin::test
