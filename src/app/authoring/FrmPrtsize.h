#pragma once

#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QImage>
#include <QRectF>

class QPushButton;
class QScrollArea;

namespace tobrin {

// The print-size preview: "&Preview" draws the picture at the print height and
// width asked for in the picture window, its top left corner 500 units (1/1440
// inch) from the top and left edges of the drawing surface. Modal, without a
// close box; show it with show() or open(). The window is as large as the
// picture at that size needs, within the screen: a larger picture scrolls. The
// buttons sit below the drawing surface, never over the picture.
class FrmPrtsize : public QDialog {
    Q_OBJECT
public:
    FrmPrtsize(const QString& picturePath, const QString& printHeight, const QString& printWidth,
               UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Size of Requested Print Dimensions";

    QScrollArea* scrPreview = nullptr;
    QWidget* picPreview = nullptr; // the drawing surface
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPreview = nullptr;

    // "&Preview": converts the print sizes, loads the picture and draws it.
    // A failure is shown and nothing is drawn.
    void preview();

    // Where the picture is drawn, in pixels of the drawing surface; empty
    // before a successful preview.
    QRectF previewRect() const { return m_rect; }
    const QImage& image() const { return m_image; }

protected:
    void done(int result) override;

private:
    // Sizes the surface for a picture drawn at `rect`, and the window to show
    // it whole where the screen allows.
    void fitTo(const QRectF& rect);

    QString m_path;
    QString m_height;
    QString m_width;
    UserInteraction& m_ui;
    QImage m_image;
    QRectF m_rect;
};

} // namespace tobrin
