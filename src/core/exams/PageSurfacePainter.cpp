/*
 * Draws the page printer's text and pictures through one QPainter, with glyphs and widths taken
 * from a cache. Text from print() reaches drawText(), which gathers adjoining pieces in m_run
 * until flush() draws them as one. Whatever turns the page, paints a picture or ends the document
 * therefore flushes first. Output goes through ready() beforehand, since it opens the painter or
 * makes the page turn that finishDocument() left pending.
 */
#include "exams/PageSurfacePainter.h"

#include "data/DbError.h"

#include <QPagedPaintDevice>
#include <QTextLayout>

#include <cmath>

namespace tobrin {

namespace {

constexpr double kUnitsPerInch = 1440.0;
// A point is 1/72 inch, and 1440 / 72 = 20.
constexpr double kUnitsPerPoint = 20.0;

// Two fonts share an entry only when all four fields give the same text: bold 12 point Serif
// becomes "Serif|12|1|0".
std::string fontKey(const PageFont& f) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(f.name)
        .arg(f.size)
        .arg(f.bold ? 1 : 0)
        .arg(f.underline ? 1 : 0)
        .toStdString();
}

} // namespace

// ---- Metrics -------------------------------------------------------------------------

QFont PageMetricsCache::qfont(const PageFont& font) {
    QFont f(font.name);
    // 12 points become 240 pixels. Sizes are rounded to whole units, and at least 1 because Qt
    // takes no pixel size of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size * kUnitsPerPoint))));
    f.setBold(font.bold);
    f.setUnderline(font.underline);
    // Metrics at 1/1440 inch are those of the outlines; hinting would only blur them.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

PageMetricsCache::Entry& PageMetricsCache::entry(const PageFont& font) {
    // Runs of words in one font skip building the key. The pointer stays good when the map grows,
    // because each Entry is allocated on its own and none is ever removed.
    if (m_last && font == m_lastFont)
        return *m_last;
    auto& slot = m_entries[fontKey(font)];
    if (!slot) {
        const QFont f = qfont(font);
        slot = std::make_unique<Entry>(Entry{f, QFontMetricsF(f), {}, {}});
    }
    m_last = slot.get();
    m_lastFont = font;
    return *m_last;
}

double PageMetricsCache::width(const PageFont& font, const QString& text) {
    Entry& e = entry(font);
    auto it = e.widths.constFind(text);
    if (it == e.widths.constEnd())
        it = e.widths.insert(text, e.metrics.horizontalAdvance(text));
    return it.value();
}

double PageMetricsCache::lineHeight(const PageFont& font) {
    return entry(font).metrics.lineSpacing();
}

// The reference lies in the entry's hash, so shaping another text in the same font may invalidate
// it; measuring a width does not, as widths have their own hash.
const QList<PageMetricsCache::Piece>& PageMetricsCache::shaped(const PageFont& font,
                                                               const QString& text) {
    Entry& e = entry(font);
    auto it = e.shaped.constFind(text);
    if (it != e.shaped.constEnd())
        return it.value();
    QTextLayout layout(text, e.font);
    QTextOption option;
    // Without wrapping, the single line created below is not broken for width.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<Piece> pieces;
    for (const QGlyphRun& run : layout.glyphRuns())
        pieces << Piece{run.rawFont(), run.glyphIndexes(), run.positions()};
    return e.shaped.insert(text, pieces).value();
}

// ---- Surface -------------------------------------------------------------------------

PainterPageSurface::PainterPageSurface(QPagedPaintDevice& device,
                                       std::shared_ptr<PageMetricsCache> cache, DocumentEnd end)
    : m_device(device), m_cache(cache ? std::move(cache) : std::make_shared<PageMetricsCache>()),
      m_end(end) {}

PainterPageSurface::~PainterPageSurface() {
    // Text still waiting in m_run would be lost if painting ended without a flush.
    if (m_painter.isActive()) {
        flush();
        m_painter.end();
    }
}

double PainterPageSurface::scaleWidth() const {
    // Dots to units: 9600 dots at 1200 dpi are 9600 * 1440 / 1200 = 11520 units, or 8 inches.
    return m_device.width() * kUnitsPerInch / m_device.logicalDpiX();
}

double PainterPageSurface::scaleHeight() const {
    return m_device.height() * kUnitsPerInch / m_device.logicalDpiY();
}

void PainterPageSurface::ready() {
    if (!m_painter.isActive()) {
        if (!m_painter.begin(&m_device))
            throw DbError(QStringLiteral("The printer could not begin a document."));
        m_painter.scale(m_device.logicalDpiX() / kUnitsPerInch,
                        m_device.logicalDpiY() / kUnitsPerInch);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter.setPen(Qt::black);
        m_pageAfterDocument = false;
    } else if (m_pageAfterDocument) {
        // The turn waits for the next output, so the last document is not followed by a blank
        // page.
        flush();
        m_pageAfterDocument = false;
        if (!m_device.newPage())
            throw DbError(QStringLiteral("The printer could not begin a new page."));
    }
}

void PainterPageSurface::flush() {
    if (m_run.glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_run.font);
    run.setGlyphIndexes(m_run.glyphs);
    run.setPositions(m_run.positions);
    run.setUnderline(m_run.underline);
    // Stored x positions count from startX, but y positions are already absolute, hence the
    // origin's y of 0.
    m_painter.drawGlyphRun(QPointF(m_run.startX, 0), run);
    m_run.glyphs.clear();
    m_run.positions.clear();
}

void PainterPageSurface::drawText(double x, double y, const QString& text) {
    ready();
    const bool underline = font().underline;
    for (const PageMetricsCache::Piece& piece : m_cache->shaped(font(), text)) {
        // A piece joins the waiting run only with the same font, underline and y, starting within
        // half a unit of its end. With a run from 0 to 600, a word at 600 joins and its glyph at
        // 10 is stored at 610; a word at 700 starts a new run and stores 10.
        const bool joins = !m_run.glyphs.isEmpty() && m_run.font == piece.font &&
                           m_run.underline == underline && m_run.y == y &&
                           std::fabs(m_run.endX - x) < 0.5;
        if (!joins) {
            flush();
            m_run.font = piece.font;
            m_run.underline = underline;
            m_run.y = y;
            m_run.startX = x;
        }
        m_run.glyphs += piece.glyphs;
        for (const QPointF& at : piece.positions)
            m_run.positions << QPointF(x - m_run.startX + at.x(), y + at.y());
    }
    // This is the same width by which print() advances X, so the next word on the line meets the
    // run's end.
    m_run.endX = x + textWidth(text);
}

void PainterPageSurface::paintPicture(const QImage& picture, double x, double y, double width,
                                      double height) {
    ready();
    // Draws earlier text first, so that the picture lies over it and not under it.
    flush();
    m_painter.drawImage(QRectF(x, y, width, height), picture);
}

void PainterPageSurface::startPage() {
    // On a fresh document this opens page 1 and the call below moves on to page 2, in step with
    // the page number.
    ready();
    flush();
    if (!m_device.newPage())
        throw DbError(QStringLiteral("The printer could not begin a new page."));
}

void PainterPageSurface::finishDocument() {
    if (m_painter.isActive())
        flush();
    // A document without output has no active painter, so ending it does nothing in either mode.
    if (m_end == DocumentEnd::EndPainting) {
        if (m_painter.isActive() && !m_painter.end())
            throw DbError(QStringLiteral("The printed document could not be finished."));
        return;
    }
    if (m_painter.isActive())
        m_pageAfterDocument = true;
}

} // namespace tobrin
