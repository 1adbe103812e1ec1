#pragma once

#include <QString>
#include <QStringList>

namespace tobrin {

class Database;

// Every database file the program makes carries this application id in its
// header (bytes 68 to 71, big-endian): the letters "TBRN" in ASCII. It proves
// a file is the program's own before anything removes it, and lets the desktop
// recognise a bank by its content. A file without it (a bank made by an older
// version) is used all the same.
constexpr quint32 kApplicationId = 0x5442524E;

// True when `path` is an SQLite file whose header carries kApplicationId. A link
// is not followed.
bool carriesApplicationId(const QString& path);

// Sets kApplicationId in the open database's header unless it is there already.
void markAsOurs(const Database& db);

enum class SchemaKind { QuestionBank, Results, FileOptions };

// The SQL script that creates a file of the given kind (kept in the source tree
// and compiled into the program).
QString schemaScript(SchemaKind kind);

// Creates a new database file at `path` (which must not exist) from the schema.
// The file is built under a temporary name beside `path` and renamed into place,
// so a failure never leaves a half-made file. The file carries kApplicationId
// from its first commit. Throws DbError.
void createDatabaseFile(const QString& path, SchemaKind kind);

// Creates the results and file-options tables on a PostgreSQL server's empty
// database, in one transaction. A database that already holds tables is
// refused (DbError naming them), so that nothing of another program's is
// touched and nothing is made twice.
void createServerSchema(Database& server);

// The tables the server schema makes, in the order of the script.
QStringList serverTables();

} // namespace tobrin
