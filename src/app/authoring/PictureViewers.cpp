/*
 * Shows one picture unscaled in a maximised, scrolling dialog. The base class constructor builds
 * the widgets and then calls loadPicture(), so the size and the loaded flag are settled before the
 * window is shown. The three subclasses differ only in object name, caption and whether the size
 * labels exist. Closing empties the label and nothing loads the picture again, so each viewing
 * needs a new object.
 */
#include "authoring/PictureViewers.h"

#include "authoring/PictureSize.h"
#include "common/BusyCursor.h"
#include "data/DbError.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tobrin {

PictureViewer::PictureViewer(const char* objectName, const char* caption, bool sizeLabels,
                             const QString& picturePath, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_path(picturePath) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(QLatin1String(caption));
    setModal(true);
    setWindowState(windowState() | Qt::WindowMaximized);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Buttons in a dialog are auto-default otherwise, and Enter could then close the window.
    cmdClose->setAutoDefault(false);

    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrPicture = new QScrollArea(this);
    scrPicture->setObjectName(QStringLiteral("scrPicture"));
    // It takes the focus so that the keys scroll a large picture.
    scrPicture->setAccessibleName(QStringLiteral("Picture"));
    scrPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrPicture->setWidget(imgPicture);
    scrPicture->setFrameShape(QFrame::NoFrame);

    auto* top = new QHBoxLayout;
    top->addWidget(cmdClose, 0, Qt::AlignTop);
    top->addStretch();
    // Without size labels the three pointers stay null, and loadPicture() relies on that.
    if (sizeLabels) {
        fraSize = new QGroupBox(QLatin1String(kSizeFrame), this);
        fraSize->setObjectName(QStringLiteral("fraSize"));
        lblHeight = new QLabel(fraSize);
        lblHeight->setObjectName(QStringLiteral("lblHeight"));
        lblWidth = new QLabel(fraSize);
        lblWidth->setObjectName(QStringLiteral("lblWidth"));
        auto* labels = new QVBoxLayout(fraSize);
        labels->addWidget(lblHeight);
        labels->addWidget(lblWidth);
        top->addWidget(fraSize);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scrPicture, 1);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // This comes last because it fills imgPicture and, when present, the labels made above.
    loadPicture(ui);
}

void PictureViewer::loadPicture(UserInteraction& ui) {
    BusyCursor busy;
    QImage image;
    try {
        image = pictures::load(m_path);
    } catch (const DbError& e) {
        // The busy cursor was made outside the try block and is still in force here, so it is
        // ended by hand before the message box opens.
        busy.restore();
        ui.error(e.message());
        return;
    }
    m_units = pictures::naturalUnits(image);
    m_loaded = true;
    imgPicture->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label must take the image's
    // size itself: a 2000 by 1500 image makes a 2000 by 1500 label, and scroll bars appear when
    // the window is smaller.
    imgPicture->resize(image.size());
    if (lblHeight) {
        lblHeight->setText(pictures::heightLabel(m_units));
        lblWidth->setText(pictures::widthLabel(m_units));
    }
}

// reject() ends here, so the Close button and Escape both take this path.
void PictureViewer::done(int result) {
    // Closing empties the picture.
    imgPicture->clear();
    QDialog::done(result);
}

void PictureViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    scrPicture->ensureVisible(0, 0);
}

FrmViewpic::FrmViewpic(const QString& picturePath, UserInteraction& ui, QWidget* parent)
    : PictureViewer("frmViewpic", "View Picture", true, picturePath, ui, parent) {}

Frmwholepic::Frmwholepic(const QString& picturePath, UserInteraction& ui, QWidget* parent)
    : PictureViewer("frmwholepic", "Actual Size of Picture File", true, picturePath, ui, parent) {}

Frmwholetst::Frmwholetst(const QString& picturePath, UserInteraction& ui, QWidget* parent)
    : PictureViewer("frmwholetst", "Full Size of Picture", false, picturePath, ui, parent) {}

} // namespace tobrin
