#include "authoring/FrmPrtsize.h"

#include "authoring/PictureSize.h"
#include "common/BusyCursor.h"
#include "data/DbError.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobrin {

FrmPrtsize::FrmPrtsize(const QString& picturePath, const QString& printHeight,
                       const QString& printWidth, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_path(picturePath), m_height(printHeight), m_width(printWidth), m_ui(ui) {
    setObjectName(QStringLiteral("frmPrtsize"));
    setWindowTitle(QLatin1String(kCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    setAutoFillBackground(true);

    cmdPreview = new QPushButton(QStringLiteral("&Preview"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    // The buttons sit at the bottom right, clear of the drawing at the top left.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(cmdPreview, &QPushButton::clicked, this, &FrmPrtsize::preview);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmPrtsize::preview() {
    BusyCursor busy;
    try {
        const double height = pictures::parseInches(m_height, QStringLiteral("Print Height"));
        const double width = pictures::parseInches(m_width, QStringLiteral("Print Width"));
        m_image = pictures::load(m_path);
        m_rect = pictures::previewRect(height, width, logicalDpiX(), logicalDpiY());
    } catch (const DbError& e) {
        m_image = QImage();
        m_rect = QRectF();
        update();
        busy.restore();
        m_ui.error(e.message());
        return;
    }
    update();
}

void FrmPrtsize::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_image.isNull() || m_rect.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(m_rect, m_image);
}

void FrmPrtsize::done(int result) {
    m_image = QImage();
    m_rect = QRectF();
    QDialog::done(result);
}

} // namespace tobrin
