/*
 * Wraps testing::listEntries so that the caller gets either the entries or nothing, with a thrown
 * DbError and a non-empty whyNone both already shown through ui.
 */
#include "testing/TestListing.h"

#include "common/BusyCursor.h"
#include "data/DbError.h"
#include "testing/TestChoice.h"

namespace tobrin {

std::optional<QStringList> listTests(ProgramState& state, const QString& path,
                                     UserInteraction& ui) {
    testing::TestEntries listed;
    try {
        // Scoped to the try block, so the busy pointer ends before either message.
        BusyCursor busy;
        listed = testing::listEntries(state, path);
    } catch (const DbError& e) {
        ui.message(e.message());
        return std::nullopt;
    }
    if (!listed.whyNone.isEmpty()) {
        ui.message(listed.whyNone);
        return std::nullopt;
    }
    return listed.entries;
}

} // namespace tobrin
