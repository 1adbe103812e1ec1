/*
 * Builds a results database of a million responses once per process and hands out its path. The
 * first call to path() runs fill, which works out the test, student and attempt number of each
 * taking from one running index, then writes the taking row followed by its responses. The name
 * helpers serve both the filling and the callers that choose what to query, so a selection such as
 * testName(3) matches stored rows.
 */
#pragma once

#include "BenchBank.h"
#include "data/Database.h"

#include <QSqlQuery>

namespace tobrin::bench {

// A large results database for the results benchmarks: 100,000 takings of 10
// tests by 1,000 students, each taking with 10 responses (1,000,000 in all).
// Each test thus has 10,000 history rows and 100,000 responses; each student
// took each test 10 times. Scores run from 0 to 99; every fifth response is a
// typed answer.
struct LargeResults {
    // Keep kTakings a multiple of kTests * kStudents, or the students no longer take each test
    // equally often. With more than 10 tests, testName(10) would give "Unit 11", the name
    // bench_history.cpp uses for its own small test.
    static constexpr int kTests = 10;
    static constexpr int kStudents = 1000;
    static constexpr int kTakings = 100000;
    static constexpr int kPerTaking = 10;
    static constexpr int kResponses = kTakings * kPerTaking;

    static QString testName(int test) { return QStringLiteral("Unit %1").arg(test + 1); }
    static QString studentId(int student) {
        // The zero padding turns 42 into "student0042", so ids sort as text in numeric order, up
        // to 9999.
        return QStringLiteral("student%1").arg(student, 4, 10, QLatin1Char('0'));
    }

    // The file, built the first time it is asked for and kept, in a folder
    // that lasts as long as the process.
    static const QString& path() {
        // If fill throws, the static stays uninitialised and the next call builds again.
        static const QString file = newResultsFile(QStringLiteral("tbstudnt.sdb"), &fill);
        return file;
    }

private:
    static void fill(const QString& file) {
        Database db = Database::open(file, DbKind::Shared);
        db.write([&] {
            QSqlQuery student(db.connection());
            student.prepare(QStringLiteral(
                "INSERT INTO student (id, lastname, firstname, city) VALUES (?,?,?,?)"));
            for (int s = 0; s < kStudents; ++s) {
                student.bindValue(0, studentId(s));
                student.bindValue(1, QStringLiteral("Last%1").arg(s));
                student.bindValue(2, QStringLiteral("First%1").arg(s));
                student.bindValue(3, QStringLiteral("Springfield"));
                if (!student.exec())
                    throwQueryError(student);
            }
            QSqlQuery taking(db.connection());
            taking.prepare(QStringLiteral(
                "INSERT INTO test (id, testname, datetime, typetest, nbrquest, nbrcorrect, "
                "score, testseq, filename, stuname) VALUES (?,?,?,?,?,?,?,?,?,?)"));
            QSqlQuery response(db.connection());
            response.prepare(QStringLiteral(
                "INSERT INTO response (ID, TestName, DateTime, Correct, Response, Answer, "
                "IsRight, TestSeq, QNbr, DBQ, OrigTest) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
            // Only stored as text in each taking's filename column. It hides the parameter of the
            // same name, which was already used to open the database.
            const QString file = QStringLiteral("/home/teacher/banks/biology.tbd");
            for (int t = 0; t < kTakings; ++t) {
                // Takings of one test are consecutive, and the students rotate within them. For t
                // = 23456: test 2 ("Unit 3"), student 456, and seq 3456 / 1000 + 1 = 4.
                const int test = t / (kTakings / kTests);
                const int student = t % kStudents;
                const int seq = (t % (kTakings / kTests)) / kStudents + 1;
                const QString id = studentId(student);
                const QString name = testName(test);
                // seq picks the month, 02 to 11, so a student's attempts at a test are in time
                // order. Days stop at 28 to be valid in February. Student 456 at seq 4 gives
                // 2026-05-09T14:36:00.
                const QString when = QStringLiteral("2026-%1-%2T%3:%4:00")
                                         .arg(1 + seq, 2, 10, QLatin1Char('0'))
                                         .arg(1 + student % 28, 2, 10, QLatin1Char('0'))
                                         .arg(8 + student % 9, 2, 10, QLatin1Char('0'))
                                         .arg(student % 60, 2, 10, QLatin1Char('0'));
                const int correct = t % (kPerTaking + 1);
                taking.bindValue(0, id);
                taking.bindValue(1, name);
                taking.bindValue(2, when);
                taking.bindValue(3, t % 2 ? QStringLiteral("Exam") : QStringLiteral("Practice"));
                taking.bindValue(4, kPerTaking);
                taking.bindValue(5, correct);
                taking.bindValue(6, static_cast<double>(t % 100));
                taking.bindValue(7, seq);
                taking.bindValue(8, file);
                taking.bindValue(9, QStringLiteral("Last%1, First%1").arg(student));
                if (!taking.exec())
                    throwQueryError(taking);
                for (int q = 0; q < kPerTaking; ++q) {
                    const bool typed = q % 5 == 4;
                    response.bindValue(0, id);
                    response.bindValue(1, name);
                    response.bindValue(2, when);
                    response.bindValue(3, typed ? QString() : QStringLiteral("B"));
                    response.bindValue(4, typed ? QStringLiteral("T") : QStringLiteral("C"));
                    response.bindValue(5, typed ? QVariant(QStringLiteral(
                                                      "Cells divide by mitosis, in four phases."))
                                                : QVariant());
                    // The first `correct` questions count as right, so the number of Y rows equals
                    // the taking's nbrcorrect, from 0 to 10.
                    response.bindValue(6, q < correct ? QStringLiteral("Y") : QStringLiteral("N"));
                    response.bindValue(7, seq);
                    response.bindValue(8, q + 1);
                    response.bindValue(9, 1000 + q);
                    response.bindValue(10, QStringLiteral("N/A"));
                    if (!response.exec())
                        throwQueryError(response);
                }
            }
        });
    }
};

} // namespace tobrin::bench
