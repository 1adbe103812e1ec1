#pragma once

#include <QFrame>
#include <QPlainTextEdit>

class QLabel;
class QToolButton;

namespace tobrin {

// A multi-line plain-text box with a length limit, which QPlainTextEdit lacks.
// Typing past the limit is refused; a paste, drop or composed text that does
// not fit is cut to what fits. Either way lengthLimited() tells the window, so
// that it can say so. Text put in by the program is cut back as a last resort.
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
