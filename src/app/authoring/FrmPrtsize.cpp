/*
 * Draws a picture at a requested print size so it can be judged on screen before printing. The
 * constructor keeps the path and the two sizes as text and only sizes the window from them;
 * preview() converts the text, loads the picture and fills m_image and m_rect. The drawing surface
 * holds no picture of its own: at each paint it reads those two members through the dialog's
 * accessors, so whoever changes them must also call update() on it. Closing clears both, and a
 * dialog shown again starts blank.
 */
#include "authoring/FrmPrtsize.h"

#include "common/Centring.h"

#include "authoring/PictureSize.h"
#include "common/BusyCursor.h"
#include "data/DbError.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tobrin {

namespace {

// Paints the dialog's picture at its rectangle.
class PreviewSurface : public QWidget {
public:
    // The surface keeps a reference to the dialog, not a copy of its data. It is created as a
    // descendant of that dialog, so the reference stays valid as long as the surface exists.
    explicit PreviewSurface(const FrmPrtsize& owner, QWidget* parent)
        : QWidget(parent), m_owner(owner) {
        setObjectName(QStringLiteral("picPreview"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Before the first successful preview, after a failed one and after closing, both are
        // empty and only the background shows.
        if (m_owner.image().isNull() || m_owner.previewRect().isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(m_owner.previewRect(), m_owner.image());
    }

private:
    const FrmPrtsize& m_owner;
};

} // namespace

FrmPrtsize::FrmPrtsize(const QString& picturePath, const QString& printHeight,
                       const QString& printWidth, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_path(picturePath), m_height(printHeight), m_width(printWidth), m_ui(ui) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmPrtsize"));
    setWindowTitle(QLatin1String(kCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    picPreview = new PreviewSurface(*this, this);
    scrPreview = new QScrollArea(this);
    scrPreview->setObjectName(QStringLiteral("scrPreview"));
    scrPreview->setAccessibleName(QStringLiteral("Preview"));
    // The surface grows with the viewport but never shrinks below the minimum size set in fitTo();
    // that minimum is what makes the scroll bars appear.
    scrPreview->setWidgetResizable(true);
    scrPreview->setWidget(picPreview);

    cmdPreview = new QPushButton(QStringLiteral("&Preview"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scrPreview, 1);
    layout->addLayout(buttons);

    connect(cmdPreview, &QPushButton::clicked, this, &FrmPrtsize::preview);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Sized for the print size asked for; sizes that cannot be drawn leave a
    // small window, and "&Preview" says why.
    QRectF wanted;
    // An error is swallowed here because preview() converts the same texts again and reports it.
    // The rectangle then stays empty, and fitTo() falls back to 240 by 120 pixels.
    try {
        wanted = pictures::previewRect(pictures::parseInches(m_height, QString()),
                                       pictures::parseInches(m_width, QString()), logicalDpiX(),
                                       logicalDpiY());
    } catch (const DbError&) {
    }
    fitTo(wanted);
}

// Works outwards from the picture: surface, scroll frame, button row, layout margins. For a
// rectangle from x 33.3 to 321.3 the surface is 33.3 + 321.3 = 354.6, rounded up to 355 pixels
// wide, so no part of a pixel is cut off.
void FrmPrtsize::fitTo(const QRectF& rect) {
    // The picture's margin at the top left is kept at the bottom right too.
    const QSize surface = rect.isEmpty() ? QSize(240, 120)
                                         : QSize(int(std::ceil(rect.right() + rect.left())),
                                                 int(std::ceil(rect.bottom() + rect.top())));
    picPreview->setMinimumSize(surface);

    const int frame = 2 * scrPreview->frameWidth();
    const QMargins margins = layout()->contentsMargins();
    // Item 1 is the button row, the second entry the constructor adds to the layout; changing that
    // order would measure the wrong item.
    const QSize buttons = layout()->itemAt(1)->sizeHint();
    QSize wanted(std::max(surface.width() + frame, buttons.width()),
                 surface.height() + frame + layout()->spacing() + buttons.height());
    wanted += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());

    // Within the screen, with room for the window's frame.
    if (const QScreen* s = screen()) {
        const QSize room = s->availableGeometry().size() - QSize(16, 48);
        wanted = wanted.boundedTo(room);
    }
    // The layout's minimum is applied last, so it wins over the limit set by the screen.
    resize(wanted.expandedTo(minimumSizeHint()));
}

void FrmPrtsize::preview() {
    // The busy cursor is put back by hand before the error message, which would otherwise be shown
    // under it.
    BusyCursor busy;
    try {
        const double height = pictures::parseInches(m_height, QStringLiteral("Print Height"));
        const double width = pictures::parseInches(m_width, QStringLiteral("Print Width"));
        m_image = pictures::load(m_path);
        m_rect = pictures::previewRect(height, width, logicalDpiX(), logicalDpiY());
    } catch (const DbError& e) {
        // Drops the result of an earlier successful preview, so that an old picture is not left
        // standing beside the error.
        m_image = QImage();
        m_rect = QRectF();
        picPreview->update();
        busy.restore();
        m_ui.error(e.message());
        return;
    }
    // Centred again only if the size really changed, so a repeated preview leaves a window the
    // user has moved where it is.
    const QSize before = size();
    fitTo(m_rect);
    if (isVisible() && size() != before)
        centreNow(this);
    picPreview->update();
}

// Every way of closing a QDialog through accept() or reject() ends here, so the picture's memory
// is released while the dialog object may live on.
void FrmPrtsize::done(int result) {
    m_image = QImage();
    m_rect = QRectF();
    QDialog::done(result);
}

} // namespace tobrin
