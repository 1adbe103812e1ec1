#pragma once

#include "data/AppPaths.h"

#include <QString>

namespace tobrin::results {

// True when the results live on a server and `path` names the results file or
// the file-options file of the application directory (any spelling of it):
// those files are then not where the results are, and a backup or compaction
// of them would only seem to look after the results.
bool isResultsFileOffServer(const AppPaths& paths, const QString& path);

// What a backup or a compaction of the results says when they live on a
// server: the server's own backup is the tool, with the command for this one.
QString serverBackupAdvice(const AppPaths& paths);

} // namespace tobrin::results
