#pragma once

#include "exams/PageSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <memory>
#include <unordered_map>

class QPagedPaintDevice;

namespace tobrin {

// Fonts and text widths of the page printer, in units of 1/1440 inch. The
// widths of words are kept per font: a print run measures the same words over
// and over. One cache may serve every document of a run.
class PageMetricsCache {
public:
    // The Qt font of a page font: its size is set in pixels of 1/1440 inch
    // (20 per point), so that metrics come out in units directly.
    static QFont qfont(const PageFont& font);

    double width(const PageFont& font, const QString& text);
    double lineHeight(const PageFont& font);

    // The glyphs of a text as shaped once in a font, placed from (0, 0) at the
    // top left of the line; a text that needs fallback fonts has a piece per font.
    struct Piece {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    const QList<Piece>& shaped(const PageFont& font, const QString& text);

private:
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
        QHash<QString, QList<Piece>> shaped;
    };
    Entry& entry(const PageFont& font);

    std::unordered_map<std::string, std::unique_ptr<Entry>> m_entries;
    PageFont m_lastFont;
    Entry* m_last = nullptr;
};

// The page printer on a QPrinter or a QPdfWriter. The painter is scaled so that
// one unit is 1/1440 inch whatever the device's resolution.
class PainterPageSurface final : public PageSurface {
public:
    // What ending a document does: end painting (a printer starts a new job at
    // the next output; a PDF file is complete), or go on to a new page of the
    // same painting (a preview that shows every set in one document).
    enum class DocumentEnd { EndPainting, NextPage };

    explicit PainterPageSurface(QPagedPaintDevice& device,
                                std::shared_ptr<PageMetricsCache> cache = {},
                                DocumentEnd end = DocumentEnd::EndPainting);
    ~PainterPageSurface() override;

    double scaleWidth() const override;
    double scaleHeight() const override;
    double textWidthIn(const PageFont& font, const QString& text) override {
        return m_cache->width(font, text);
    }
    double lineHeightIn(const PageFont& font) override { return m_cache->lineHeight(font); }
    void paintPicture(const QImage& picture, double x, double y, double width,
                      double height) override;
    // A document has begun painting and not been ended (with NextPage: the
    // first output has been made).
    bool isPainting() const { return m_painter.isActive(); }

protected:
    void drawText(double x, double y, const QString& text) override;
    void startPage() override;
    void finishDocument() override;

private:
    // Begins painting when it has not begun, or goes to the new page a
    // finished document left pending. Throws DbError when the device refuses.
    void ready();
    // Texts printed one after the other on a line are drawn together, as one
    // run of glyphs each at its own place: a line of words is one drawing.
    void flush();

    QPagedPaintDevice& m_device;
    std::shared_ptr<PageMetricsCache> m_cache;
    DocumentEnd m_end;
    QPainter m_painter;
    bool m_pageAfterDocument = false;

    struct Run {
        QRawFont font;
        bool underline = false;
        double y = 0;
        double startX = 0; // glyph positions are from here: an underline starts here
        double endX = 0;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    } m_run;
};

} // namespace tobrin
