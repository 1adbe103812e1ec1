#pragma once

#include "authoring/BoxText.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>

class QLabel;
class QToolButton;

namespace tobrin {

// A multi-line plain-text box with a length limit, which QPlainTextEdit lacks.
// Typing past the limit is refused; a paste, drop or composed text that does
// not fit is cut to what fits. Either way lengthLimited() tells the window, so
// that it can say so. Text put in by the program is cut back as a last resort.
// NUL characters never get in from the keyboard, a paste or a drop.
class EditorTextBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
public:
    explicit EditorTextBox(const QString& name, int maxLength, QWidget* parent = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    // Characters in the box (a line break counts one).
    int length() const;

    // Replaces the text without the limit (a stored record is being shown) and
    // without the undo history of the previous text.
    void showText(const QString& text);

signals:
    // Text was refused or cut back to `maxLength` characters.
    void lengthLimited(int maxLength);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Room for new text once the selection is replaced.
    int room() const;
    void enforceLimit();

    int m_maxLength;
    bool m_enforcing = false;
};

// A one-line box for a number (the answer space, the picture sizes, the font
// size). What is typed goes through NumberValidator: letters never get in, a
// decimal comma does where the locale writes one, and a point or comma that
// leaves a number the box cannot store stays as typed; leaving the box with
// such a text raises refused() with a message naming the box's caption, so
// that no typed number turns silently into another one.
// Entering it by mouse, Tab or shortcut selects its contents, so that typing
// replaces the number. Typed or pasted text that does not fit its length
// limit raises lengthLimited(), as EditorTextBox does.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    NumberBox(const QString& name, boxtext::NumberValidator::Kind kind, int maxLength,
              QWidget* parent = nullptr);

    // The caption that messages name the box by; its accessible name until set.
    QString caption() const;
    void setCaption(const QString& caption) { m_caption = caption; }
    // True when the box holds text that cannot be stored as a number.
    bool holdsNoNumber() const;

signals:
    void lengthLimited(int maxLength);
    // The box was left holding text it cannot store; `message` says so, naming
    // the box (boxtext::typeMismatch). Raised once the focus has moved on.
    void refused(const QString& message);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The click that gave the focus keeps the selection it made.
    bool m_clickSelects = false;
    boxtext::NumberValidator::Kind m_kind;
    QString m_caption;
};

// Keeps NUL characters out of what is typed or pasted into a one-line text box.
void keepNulOut(QLineEdit* box);

// The editor's data control: first, previous, next and last buttons around a
// caption such as "Rec# 3 of 12".
class EditorNavBar : public QFrame {
    Q_OBJECT
public:
    explicit EditorNavBar(const QString& name, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    // Enables the buttons that lead somewhere from `position` (zero-based, -1 for none).
    void setPosition(int position, int count);

    QToolButton* cmdFirst = nullptr;
    QToolButton* cmdPrevious = nullptr;
    QToolButton* cmdNext = nullptr;
    QToolButton* cmdLast = nullptr;
    QLabel* lblCaption = nullptr;

signals:
    void firstRequested();
    void previousRequested();
    void nextRequested();
    void lastRequested();
};

} // namespace tobrin
