#pragma once

#include "authoring/ToolbarArt.h"
#include "authoring/ToolbarGroupLogic.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace tobrin {

// One group of picture buttons on the main window's toolbar strip. The group
// shows one picture made of 24-pixel cells side by side. Drawing a button
// copies the 25 by 25 cell of its look from the hidden source picture into the
// group's picture at ((button - 1) * 24, 0).
//
// For the keyboard and assistive tools each button also has an invisible
// button over its cell, named by its tip: Tab reaches it, Space or Enter (or
// an assistive tool's press) runs its command. The pointer passes through to
// the group.
class ToolbarGroup : public QWidget {
    Q_OBJECT
public:
    struct Button {
        toolbarart::Icon icon;
        QString tip;
    };

    ToolbarGroup(const QString& name, const QList<Button>& buttons, QWidget* parent = nullptr);

    ToolbarGroupLogic& logic() { return m_logic; }
    const ToolbarGroupLogic& logic() const { return m_logic; }

    // Tip of the button under pointer position x; empty outside the buttons.
    QString tipAt(int x) const;
    const QPixmap& picture() const { return m_picture; }
    const QPixmap& sourcePicture() const { return m_source; }
    // The invisible button over button `button` (from 1).
    QAbstractButton* cell(int button) const { return m_cells.value(button - 1); }

    QSize sizeHint() const override;

signals:
    // The pointer moved over the group; `tip` names the button under it.
    void tipChanged(const QString& tip);
    // A press and release on `button` ran to the end: run its command.
    void commandRequested(int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void drawButton(int button, ToolbarGroupLogic::Look look);

    ToolbarGroupLogic m_logic;
    QStringList m_tips;
    QList<QAbstractButton*> m_cells;
    QPixmap m_source;
    QPixmap m_picture;
};

} // namespace tobrin
