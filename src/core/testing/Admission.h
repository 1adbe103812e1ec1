#pragma once

#include "testing/ResultsStore.h"

#include <QString>

#include <functional>
#include <optional>

namespace tobrin::testing {

inline constexpr const char* kNoTestSelected = "No Test has been selected, please select a test";
inline constexpr const char* kNoStudentId = "No Student ID has been entered";

// Looks a student up by the identification as typed.
using StudentLookup = std::function<std::optional<Student>(const QString& id)>;

// The checks of Begin, in their order: a test is chosen (not empty or only
// blanks), an identification is typed (likewise), and a student has that
// identification. Returns the message that refuses the taking, or nothing
// when it may begin. `findStudent` runs only when the first two pass; what it
// throws (DbError) is left to the caller.
std::optional<QString> refusalToBegin(const QString& selectedEntry, const QString& typedId,
                                      const StudentLookup& findStudent);

} // namespace tobrin::testing
