/*
 * Keeps the position, page number and font that every surface shares, and hands drawing and
 * measuring to the subclass; it also caches loaded pictures by path.
 */
#include "exams/PageSurface.h"

#include "authoring/PictureSize.h"

namespace tobrin {

void PageSurface::setFontName(const QString& name) {
    m_font.name = name;
}

void PageSurface::setFontSize(double points) {
    m_font.size = points;
}

void PageSurface::setBold(bool on) {
    m_font.bold = on;
}

void PageSurface::setUnderline(bool on) {
    m_font.underline = on;
}

void PageSurface::setFont(const PageFont& font) {
    m_font = font;
}

void PageSurface::print(const QString& text, Line line) {
    if (!text.isEmpty()) {
        drawText(m_x, m_y, text);
        m_x += textWidth(text);
    }
    if (line == Line::End) {
        m_x = 0;
        // The advance uses the font current at the line's end: after 24 point text, a line ended
        // in 12 point moves down by a 12 point line only.
        m_y += lineHeightIn(m_font);
    }
}

void PageSurface::newPage() {
    // Comes first, so that a surface that throws here leaves position and page number as they
    // were.
    startPage();
    m_x = 0;
    m_y = 0;
    ++m_page;
}

void PageSurface::endDocument() {
    finishDocument();
    m_x = 0;
    m_y = 0;
    m_page = 1;
}

// The reference points into the hash, so a later load() of another path or a clear() can
// invalidate it.
const QImage& PictureHolder::load(const QString& path) {
    auto it = m_pictures.constFind(path);
    if (it == m_pictures.constEnd())
        it = m_pictures.insert(path, pictures::load(path));
    return it.value();
}

QSizeF PictureHolder::naturalSize(const QImage& picture) const {
    return pictures::naturalUnits(picture);
}

} // namespace tobrin
