#pragma once

#include <QString>

namespace tobrin {

enum class SchemaKind { QuestionBank, Results, FileOptions };

// The SQL script that creates a file of the given kind (kept in the source tree
// and compiled into the program).
QString schemaScript(SchemaKind kind);

// Creates a new database file at `path` (which must not exist) from the schema.
// The file is built under a temporary name beside `path` and renamed into place,
// so a failure never leaves a half-made file. Throws DbError.
void createDatabaseFile(const QString& path, SchemaKind kind);

} // namespace tobrin
