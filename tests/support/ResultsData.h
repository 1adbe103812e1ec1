#pragma once

#include "data/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tobrin::test {

// A small results database for the results tests: student "js" with three
// takings (one of them unfinished, started at midnight) and their responses,
// among them an essay typed over several lines and an answer that reads as a
// formula; student "nh" without any history; student "ab" with one taking of
// "Unit 1" and one of "Unit 3", which has no responses. Rows go in out of order, so that exports
// show their own order.
struct ResultsData {
    static void student(Database& db, const QVariantList& fields) {
        db.exec(QStringLiteral("INSERT INTO student (id, lastname, firstname, mi, address1, "
                               "address2, city, state, zip, phone1, phone2, email, groupname, "
                               "comments) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                fields);
    }
    static void taking(Database& db, const QVariantList& fields) {
        db.exec(QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, nbrquest, "
                               "nbrcorrect, score, testseq, filename, stuname) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                fields);
    }
    static void response(Database& db, const QVariantList& fields) {
        db.exec(QStringLiteral("INSERT INTO response (ID, TestName, DateTime, Correct, Response, "
                               "Answer, IsRight, TestSeq, QNbr, DBQ, OrigTest) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                fields);
    }

    static void fill(Database& db) {
        const QVariant null;
        db.write([&] {
            student(db, {"nh", "Hale", null, null, null, null, null, null, null, null, null, null,
                         null, null});
            student(db, {"js", "Smith", "Jonathan", null, "1 Elm St  ", null, "Springfield", "IL",
                         "62701", null, null, null, "Biology 101", null});
            student(db, {"ab", "Brown", "Al", null, null, null, null, null, null, null, null, null,
                         null, null});
            taking(db, {"js", "Unit 2", "2026-03-16T10:00:00", "Exam", 1, 1, 100.0, 1,
                        "/banks/bio.tbd", "Smith, Jonathan"});
            taking(db, {"js", "Unit 1", "2026-03-15T00:00:00", "Practice", null, null, null, 2,
                        null, "Smith, Jonathan"});
            taking(db, {"js", "Unit 1", "2026-03-14T09:05:00", "Exam", 3, 2, 66.67, 1,
                        "/banks/bio.tbd", "Smith, Jonathan"});
            taking(db, {"ab", "Unit 1", "2026-03-13T14:30:00", "Exam", 3, 3, 100.0, 1,
                        "/banks/bio.tbd", "Brown, Al"});
            taking(db, {"ab", "Unit 3", "2026-03-17T08:00:00", "Practice", 2, 0, 0.0, 1,
                        "/banks/bio.tbd", "Brown, Al"});
            response(db, {"js", "Unit 1", "2026-03-14T09:07:00", null, "T", "Line one\r\nLine\ttwo",
                          null, 1, 2, 17, "N/A"});
            response(db,
                     {"js", "Unit 1", "2026-03-14T09:06:00", "B", "B", null, "Y", 1, 1, 12, "N/A"});
            response(db, {"js", "Unit 1", "2026-03-14T09:09:00", null, "T", "=1+2", "Y", 1, 3, 21,
                          "N/A"});
            response(db,
                     {"js", "Unit 2", "2026-03-16T10:01:00", "A", "A", null, "Y", 1, 1, 40, "N/A"});
            response(db,
                     {"ab", "Unit 1", "2026-03-13T14:31:00", "B", "B", null, "Y", 1, 1, 12, "N/A"});
        });
    }
};

} // namespace tobrin::test
