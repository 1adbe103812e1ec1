#pragma once

#include "data/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tobrin::exams {

// The tests of one question-bank file: a test is a row of Test, a question's
// membership in a test a row of QTest. Every call works on the connection it
// is given; every change is one transaction. Names compare as the file does
// (without regard to case). Nothing here ever deletes a question.

// Names of the tests, in the order the file holds them.
QStringList testNames(const Database& db);

// A test's name and how many questions of the file it holds.
struct TestSummary {
    QString name;
    int questions = 0;
};
QList<TestSummary> testSummaries(const Database& db);

bool testExists(const Database& db, const QString& name);
// Questions of the file that belong to the test.
int questionCount(const Database& db, const QString& name);
// Tests that hold the question, in the order the assignments were made.
QStringList testsOfQuestion(const Database& db, qint64 dbq);

// The question lists that draws are made from, positions counting in the
// order given here (by identifier): the questions of one test, each once, and
// all questions of the file.
QList<qint64> testQuestions(const Database& db, const QString& name);
QList<qint64> fileQuestions(const Database& db);

// A change the file's keys would refuse because of what the user chose (a
// test name that exists, a question already in the test), said in the user's
// words before the engine is asked.
class CatalogueRefused : public DbError {
public:
    using DbError::DbError;
};
inline constexpr const char* kTestExists = "A test named \"%1\" already exists.";
inline constexpr const char* kAlreadyInTest = "This question is already in the test \"%1\".";

// Adds a test. A name that exists, compared as the file compares names (a
// test "Unit 2" exists as "unit 2" too), is refused with kTestExists. An
// empty name is stored as no name at all, so the file refuses it; the
// engine's text says why.
void addTest(Database& db, const QString& name);
// Deletes the test and all its assignments in one transaction; its questions
// stay. Throws DbError ("No current record.") when the file has no such test.
void deleteTest(Database& db, const QString& name);

// Puts a question in a test. An assignment that exists (names compared as the
// file compares them) is refused with kAlreadyInTest; the file refuses an
// empty test name.
void assign(Database& db, qint64 dbq, const QString& test);
// Takes a question out of a test. Throws DbError ("No current record.") when
// it is not in that test.
void unassign(Database& db, qint64 dbq, const QString& test);

inline constexpr const char* kNoCurrentRecord = "No current record.";

} // namespace tobrin::exams
