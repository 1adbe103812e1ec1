#pragma once

#include "data/Database.h"
#include "exams/TestLayout.h"

#include <QList>
#include <QString>

#include <optional>

namespace tobrin::printquestions {

// Reads the questions `ids` for printing, in the order of `ids`. A question
// that no longer exists is left out. Throws DbError.
QList<PrintQuestion> load(Database& db, const QList<qint64>& ids);

// The name of the test `name` as the file stores it (names compare without
// regard to case), or nothing when the file has no such test. Throws DbError.
std::optional<QString> storedTestName(Database& db, const QString& name);

} // namespace tobrin::printquestions
