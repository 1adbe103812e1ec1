#pragma once

#include "data/Database.h"

#include <QString>
#include <array>

namespace tobrin::questionbank {

// The fields of table Question in table order; copies between files rely on it.
inline constexpr std::array<const char*, 22> kQuestionFields = {
    "DBQ",     "Question", "A",      "B",       "C",      "D",       "E",        "Correct",
    "Class",   "RefCode",  "Notes",  "PicName", "Action", "DateUpd", "DateLoad", "QType",
    "SpaceAns", "ReqComp", "R1",     "R2",      "picheight", "picwidth"};

inline constexpr int kQuestionTextMax = 31000;
inline constexpr int kAnswerTextMax = 255;
inline constexpr int kTestNameMax = 100;

// Opens a question-bank file for reading and writing. Throws DbError when the
// file is missing, is not a database, or lacks one of the four tables.
Database open(const QString& path);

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
