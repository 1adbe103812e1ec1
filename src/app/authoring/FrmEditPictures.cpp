// The question editor's notes and pictures: the notes window, the picture
// window, the thumbnail of the question's picture and the full-size viewer.
#include "authoring/FrmEdit.h"
#include "authoring/FrmEditWindows.h"
#include "authoring/FrmNote.h"
#include "authoring/FrmPicedit.h"
#include "authoring/Mditb.h"
#include "authoring/PictureViewers.h"
#include "common/BusyCursor.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tobrin {

void FrmEdit::showThumbnail() {
    Image1->clear();
    Image1->setToolTip(QString());
    if (m_noThumbnail)
        return;
    const QString name = m_set->text(QField::PicName);
    if (name.isEmpty())
        return;
    // Only a regular file can be a picture; anything else leaves the frame empty.
    const QFileInfo info(name);
    if (!info.isFile()) {
        Image1->setToolTip(QStringLiteral("Picture not found: %1").arg(name));
        return;
    }
    QImageReader reader(name);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    const QSize target = Image1->contentsRect().size();
    if (original.isValid() && target.isValid() && original.width() > target.width() * 2)
        // enough for a sharp thumbnail, quick on big files
        reader.setScaledSize(original.scaled(target * 2, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        Image1->setToolTip(
            QStringLiteral("The picture cannot be shown: %1\n%2").arg(name, reader.errorString()));
        return;
    }
    // The thumbnail keeps the picture's proportions inside the frame.
    const qreal dpr = Image1->devicePixelRatioF();
    QPixmap thumbnail = QPixmap::fromImage(
        image.scaled(target * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    thumbnail.setDevicePixelRatio(dpr);
    Image1->setPixmap(thumbnail);
    Image1->setToolTip(name);
}

void FrmEdit::notesCommand() {
    if (!saveRecord())
        return;
    // One notes window at a time, for the question current when it opened.
    for (const QPointer<QWidget>& w : std::as_const(m_children))
        if (auto* open = qobject_cast<FrmNote*>(w.data())) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
                m_main.mdiArea->setActiveSubWindow(sub);
            return;
        }
    auto* notes = new FrmNote(*m_set, m_ui);
    QMdiSubWindow* sub = m_main.mdiArea->addSubWindow(notes);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(sub->sizeHint().expandedTo(QSize(560, 500)));
    connect(notes, &FrmNote::recordChanged, this, &FrmEdit::showRecord);
    track(notes);
    sub->show();
    m_main.mdiArea->setActiveSubWindow(sub);
}

void FrmEdit::pictureCommand() {
    if (!saveRecord())
        return;
    openModal(new FrmPicedit(*m_set, m_state, m_ui, this), &FrmPicedit::recordChanged);
}

void FrmEdit::viewPicture() {
    if (!m_set || !m_set->hasCurrent())
        return;
    const QString name = m_set->text(QField::PicName);
    if (name.trimmed().isEmpty())
        return;
    BusyCursor busy; // the viewer gives the normal pointer back once it has loaded
    auto* viewer = new FrmViewpic(name, m_ui, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    track(viewer);
    busy.restore();
    viewer->open();
}

} // namespace tobrin
