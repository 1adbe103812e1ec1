#pragma once

#include "results/ViewSelection.h"

#include <functional>

class QWidget;

namespace tobrin {

struct ProgramState;
class UserInteraction;

// The windows of the instructor's side, opened from several places. Each
// opener lives beside its window; callers need only this header.

// Reads the choice of the window that opens a view, at each of the view's
// commands (opening, sorting, printing).
using SelectionSource = std::function<results::ViewSelection()>;

// The instructor utilities, once the password was given. Not blocking.
void openInstructorUtilities(ProgramState& state, UserInteraction& ui, QWidget* parent);
// The test administration options. Blocking.
void openOptionsWindow(ProgramState& state, UserInteraction& ui, QWidget* parent);
// The history of takings. Blocking.
void openHistoryWindow(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                       QWidget* parent);
// The responses, for the window `owner` whose boxes choose them. Not
// blocking; a responses window already open for `owner` is brought to the
// front unchanged. It stays open when `owner` closes.
void openResponsesWindow(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                         QWidget* owner);
// File management. Blocking.
void openFileManagementWindow(ProgramState& state, UserInteraction& ui, QWidget* parent);
// Backup and compact: blocking when `modal`.
void openBackupWindow(ProgramState& state, UserInteraction& ui, QWidget* parent, bool modal);
// CSV import. Not blocking.
void openImportWindow(ProgramState& state, UserInteraction& ui, QWidget* parent);

} // namespace tobrin
