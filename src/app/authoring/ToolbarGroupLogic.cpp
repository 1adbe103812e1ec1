/*
 * Turns pointer positions and mouse buttons into the number of a command to run, and reports each
 * change of look through draw. press() stores an enabled button in m_held and release() hands it
 * back once. Disabling that button in between cancels it.
 */
#include "authoring/ToolbarGroupLogic.h"

namespace tobrin {

ToolbarGroupLogic::ToolbarGroupLogic(int buttonCount)
    : m_letters(buttonCount > 0 ? buttonCount : 0, QLatin1Char('E')) {}

int ToolbarGroupLogic::cellAt(int x) {
    // x from 1 to 24 gives 1 and 25 gives 2; 0 and negative values down to -22 truncate to cell 1
    // as well.
    return (x - 1) / kCellWidth + 1;
}

int ToolbarGroupLogic::buttonAt(int x) const {
    const int cell = cellAt(x);
    return valid(cell) ? cell : 0;
}

bool ToolbarGroupLogic::isEnabled(int button) const {
    return valid(button) && m_letters.at(button - 1) == QLatin1Char('E');
}

void ToolbarGroupLogic::drawButton(int button, Look look) {
    if (draw)
        draw(button, look);
}

void ToolbarGroupLogic::reset() {
    m_held = 0;
    for (int b = 1; b <= count(); ++b)
        setEnabled(b, true);
}

void ToolbarGroupLogic::setEnabled(int button, bool enabled) {
    if (!valid(button))
        return;
    if (m_held == button && !enabled)
        m_held = 0;
    m_letters[button - 1] = enabled ? QLatin1Char('E') : QLatin1Char('D');
    drawButton(button, enabled ? Look::Up : Look::Disabled);
}

void ToolbarGroupLogic::press(int x, bool leftButton) {
    if (m_held != 0) {
        drawButton(m_held, Look::Up);
        return;
    }
    if (!leftButton)
        return;
    const int button = buttonAt(x);
    if (!isEnabled(button))
        return;
    m_held = button;
    drawButton(button, Look::Pressed);
}

int ToolbarGroupLogic::release(bool leftButton) {
    if (!leftButton || m_held == 0)
        return 0;
    const int button = m_held;
    // Cleared before the callback runs, so a further release returns 0.
    m_held = 0;
    drawButton(button, Look::Up);
    return button;
}

} // namespace tobrin
