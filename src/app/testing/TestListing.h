#pragma once

#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QStringList>

#include <optional>

namespace tobrin {

// What the selection window lists for the file `path` (its tests, or the one
// entry of codes "f" and "e"), read under the busy pointer with the file's
// administration options loaded into `state`. When nothing can be listed the
// user is told why and nothing is returned.
std::optional<QStringList> listTests(ProgramState& state, const QString& path, UserInteraction& ui);

} // namespace tobrin
