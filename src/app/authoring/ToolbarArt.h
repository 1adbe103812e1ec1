#pragma once

#include <QList>
#include <QPixmap>

class QPainter;

namespace tobrin::toolbarart {

enum class Icon { NewFile, Open, BackUp, Print, Cut, Copy, Paste, Sort, Search, Exit };

// Size of one button image (ToolbarGroupLogic::kSourceCell).
inline constexpr int kCell = 25;

// The hidden source picture of a toolbar group: one row of 25 by 25 pixel cells
// per button, in the order given; the columns are the looks up, pressed and
// disabled.
QPixmap sourcePicture(const QList<Icon>& icons);

// Paints one icon into the 16 by 16 square at the painter's origin.
void paintIcon(QPainter& p, Icon icon);

} // namespace tobrin::toolbarart
