#pragma once

#include "interaction/UserInteraction.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace tobrin::resultswindows {

inline constexpr const char* kFileExists = "This file already exists, select another name";

// A label that shows its caption as plain text.
QLabel* plainLabel(const QString& caption, const QString& name, QWidget* parent);
QPushButton* button(const QString& caption, const QString& name, QWidget* parent);

// Asks for the name of an export file in the application directory `dataDir`
// with `prompt`. Returns its full path, or an empty string when the command
// ends: the answer was empty or cancelled, the name is not a plain file name
// (said), or a file of that name exists ("This file already exists, select
// another name", kFileExists).
QString askExportName(UserInteraction& ui, const QString& dataDir, const QString& prompt);

// Asks where to write a CSV file; a file already there is replaced only when
// the user says so. Empty when cancelled.
QString askCsvPath(UserInteraction& ui, const QString& dir);

// Runs `write` to `path` with the busy pointer, then says the file was
// created. A failure shows its text. Returns true when the file was written.
bool runExport(UserInteraction& ui, const QString& path, const std::function<void()>& write);

} // namespace tobrin::resultswindows
