#pragma once

#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QImage>
#include <QRectF>

class QPushButton;

namespace tobrin {

// The print-size preview: "&Preview" draws the picture on the window at the
// print height and width asked for in the picture window, its top left corner
// 500 units (1/1440 inch) from the window's top and left edges. Maximised,
// modal, without a close box; show it with show() or open().
class FrmPrtsize : public QDialog {
    Q_OBJECT
public:
    FrmPrtsize(const QString& picturePath, const QString& printHeight, const QString& printWidth,
               UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Size of Requested Print Dimensions";

    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPreview = nullptr;

    // "&Preview": converts the print sizes, loads the picture and draws it.
    // A failure is shown and nothing is drawn.
    void preview();

    // Where the picture is drawn, in pixels of the window; empty before a
    // successful preview.
    QRectF previewRect() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    QString m_path;
    QString m_height;
    QString m_width;
    UserInteraction& m_ui;
    QImage m_image;
    QRectF m_rect;
};

} // namespace tobrin
