/*
 * Runs the checks as early returns, so the first failure decides the message; the lookup gets the
 * identification as typed, with any blanks around it.
 */
#include "testing/Admission.h"

#include "testing/Taking.h"

namespace tobrin::testing {

std::optional<QString> refusalToBegin(const QString& selectedEntry, const QString& typedId,
                                      const StudentLookup& findStudent) {
    if (selectedEntry.trimmed().isEmpty())
        return QString::fromLatin1(kNoTestSelected);
    if (typedId.trimmed().isEmpty())
        return QString::fromLatin1(kNoStudentId);
    if (!findStudent(typedId))
        return QLatin1String(kStudentNotFound) + typedId;
    return std::nullopt;
}

} // namespace tobrin::testing
