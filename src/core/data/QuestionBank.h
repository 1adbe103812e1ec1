#pragma once

#include "data/Database.h"

#include <QString>
#include <array>

namespace tobrin::questionbank {

// The fields of table Question in the order of the schema. A file may hold them
// in another order: records are always read and written by field name.
inline constexpr std::array<const char*, 22> kQuestionFields = {
    "DBQ",     "Question", "A",      "B",       "C",      "D",       "E",        "Correct",
    "Class",   "RefCode",  "Notes",  "PicName", "Action", "DateUpd", "DateLoad", "QType",
    "SpaceAns", "ReqComp", "R1",     "R2",      "picheight", "picwidth"};

inline constexpr int kQuestionTextMax = 31000;
inline constexpr int kAnswerTextMax = 255;
inline constexpr int kTestNameMax = 100;

// The Question fields named for a SELECT, in the order of kQuestionFields
// ("DBQ, Question, A, ..."): the values of a row read with it are in that order
// whatever the order of the file's columns.
QString questionColumns();

// Opens a question-bank file for reading and writing (read-only when it cannot
// be written: Database::isReadOnly). Throws DbError, and leaves the file as it
// was, when the file is missing, is not a database, has a foreign layout (one of
// the four tables missing, a view, or without a field of the schema), or is
// damaged (PRAGMA quick_check).
Database open(const QString& path);

// What is wrong with a file that should be a question bank.
enum class Fault { None, NotADatabase, Damaged, ForeignLayout, UnfinishedChange, Unreadable };
struct Verdict {
    Fault fault = Fault::None;
    // What is missing, the check's findings or the engine's text; empty when sound.
    QString detail;
};
// Checks a file without changing it, except that the engine rolls back a
// change left unfinished by a program that stopped. Never throws.
Verdict check(const QString& path);

// Makes a new question-bank file at `newPath` (which must not exist) by
// compacting the template shell into it.
void createFromShell(const QString& shellPath, const QString& newPath);

// Takes the next question identifier: raises FileCtrl.Lastdbq by one on the
// first row and returns the new value. Throws DbError.
qint64 takeNextDbq(Database& db);

// The template shell's name is reserved. The authoring program compares the
// last 11 characters of a path with "tmshell.tpl", the testing module with
// "TMSHELL.TPL", exactly and with case.
enum class ReservedNameCase { Lower, Upper };
bool isReservedName(const QString& path, ReservedNameCase which = ReservedNameCase::Lower);
inline constexpr const char* kReservedNameMessage =
    "This is a system file and reserved name, select another";

} // namespace tobrin::questionbank
