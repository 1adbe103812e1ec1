#pragma once

#include <QIcon>

namespace tobrin {

// The program's icon, drawn at run time: a test sheet with a tick. Every window
// carries it (the toolkit would show its own logo on inner windows otherwise).
QIcon programIcon();

} // namespace tobrin
