#pragma once

#include <QString>

#include <functional>

namespace tobrin {

// The behaviour of one toolbar group, kept apart from its drawing: which button
// lies under the pointer, which buttons are enabled ("E"/"D" letters) and the
// press/release cycle. Buttons are numbered from 1.
//
// A left press on an enabled button draws it pressed and remembers it. The left
// release draws the remembered button up again and returns it, so that its
// command runs wherever the pointer is by then. Any press that comes while a
// button is held only draws the held button up; the button stays remembered.
class ToolbarGroupLogic {
public:
    enum class Look { Up = 1, Pressed = 2, Disabled = 3 };

    static constexpr int kCellWidth = 24;  // distance between buttons in the group
    static constexpr int kSourceCell = 25; // size of one image in the source picture

    explicit ToolbarGroupLogic(int buttonCount);

    // The cell under pointer position x: ((x - 1) div 24) + 1, the division
    // truncating toward zero.
    static int cellAt(int x);
    // The button under pointer position x, or 0 when that cell holds none.
    int buttonAt(int x) const;

    int count() const { return static_cast<int>(m_letters.size()); }
    bool isEnabled(int button) const;
    // One letter per button: "E" enabled, "D" disabled.
    const QString& letters() const { return m_letters; }
    // The button held down, or 0.
    int held() const { return m_held; }

    // Called for every button drawn; the widget copies the source cell.
    std::function<void(int button, Look look)> draw;

    // Draws every button up and enabled, and forgets a held button.
    void reset();
    // Draws the button up and marks it "E", or draws it disabled and marks it "D".
    void setEnabled(int button, bool enabled);

    void press(int x, bool leftButton);
    // Returns the button whose command is to run, or 0.
    int release(bool leftButton);

private:
    bool valid(int button) const { return button >= 1 && button <= count(); }
    void drawButton(int button, Look look);

    QString m_letters;
    int m_held = 0;
};

} // namespace tobrin
