#pragma once

#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QSizeF>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tobrin {

// A picture at its natural size: maximised and modal (show it with show() or
// open()), "&Close" at the top left, the picture below in a scrolling area and,
// when asked for, its natural size in inches. The picture is loaded when the
// window is made; one that cannot be loaded is reported by name and the window
// shows nothing.
class PictureViewer : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSizeFrame = "Actual Dimensions (Inches)";

    QPushButton* cmdClose = nullptr;
    QScrollArea* scrPicture = nullptr;
    QLabel* imgPicture = nullptr;
    // Null when the window shows no size labels.
    QGroupBox* fraSize = nullptr;
    QLabel* lblHeight = nullptr;
    QLabel* lblWidth = nullptr;

    const QString& picturePath() const { return m_path; }
    bool hasPicture() const { return m_loaded; }
    // Natural size in units of 1/1440 inch (empty when nothing was loaded).
    QSizeF naturalUnits() const { return m_units; }

protected:
    PictureViewer(const char* objectName, const char* caption, bool sizeLabels,
                  const QString& picturePath, UserInteraction& ui, QWidget* parent);
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadPicture(UserInteraction& ui);

    QString m_path;
    QSizeF m_units;
    bool m_loaded = false;
};

// The question's picture, from the editor's thumbnail.
class FrmViewpic : public PictureViewer {
    Q_OBJECT
public:
    FrmViewpic(const QString& picturePath, UserInteraction& ui, QWidget* parent = nullptr);
};

// The picture named in the picture window, at its actual size.
class Frmwholepic : public PictureViewer {
    Q_OBJECT
public:
    Frmwholepic(const QString& picturePath, UserInteraction& ui, QWidget* parent = nullptr);
};

// The picture of the question being taken, without size labels.
class Frmwholetst : public PictureViewer {
    Q_OBJECT
public:
    Frmwholetst(const QString& picturePath, UserInteraction& ui, QWidget* parent = nullptr);
};

} // namespace tobrin
