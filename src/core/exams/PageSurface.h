#pragma once

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace tobrin {

// The font of a page printer: name, size in points, bold and underline.
struct PageFont {
    QString name;
    double size = 12;
    bool bold = false;
    bool underline = false;

    bool operator==(const PageFont&) const = default;
};

// The page printer: a drawing surface on which a printed test is laid out line
// by line. Every length is in units of 1/1440 inch; the origin is the top left
// of the printable area. A printer keeps a current position (X, Y) and a font;
// printing text draws it with its top at Y.
//
// Subclasses give the metrics and the drawing; the position, page numbering
// and font state live here, so that every surface moves the same way.
class PageSurface {
public:
    virtual ~PageSurface() = default;

    // Scale width and height of the page.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;

    double currentX() const { return m_x; }
    double currentY() const { return m_y; }
    void setCurrentX(double x) { m_x = x; }
    void setCurrentY(double y) { m_y = y; }

    const PageFont& font() const { return m_font; }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setBold(bool on);
    void setUnderline(bool on);
    void setFont(const PageFont& font);

    // Width and height of a text in the current font. The height of a text is
    // one line height.
    double textWidth(const QString& text) { return textWidthIn(m_font, text); }
    double textHeight(const QString&) { return lineHeightIn(m_font); }
    // The same for any font: what an off-screen measuring surface asks of the
    // printer whose metrics it shares.
    virtual double textWidthIn(const PageFont& font, const QString& text) = 0;
    virtual double lineHeightIn(const PageFont& font) = 0;

    // Prints at the current position, continuing the line (X advances by the
    // text's width) or ending it (X returns to 0, Y advances by one line
    // height). An empty print that ends the line only ends the line.
    enum class Line { Continue, End };
    void print(const QString& text, Line line = Line::Continue);
    void endLine() { print(QString(), Line::End); }

    // Paints a picture with its top left at (x, y), `width` by `height` units.
    virtual void paintPicture(const QImage& picture, double x, double y, double width,
                              double height) = 0;

    // Starts a new page: X and Y return to 0 and the page number goes up by one.
    void newPage();
    // 1 on the first page of a document.
    int pageNumber() const { return m_page; }
    // Ends the document: its pages go to their destination, and the next output
    // begins a new document at page 1.
    void endDocument();

protected:
    // Draws `text` with its top left at (x, y) in the current font.
    virtual void drawText(double x, double y, const QString& text) = 0;
    virtual void startPage() = 0;
    virtual void finishDocument() = 0;

private:
    double m_x = 0;
    double m_y = 0;
    int m_page = 1;
    PageFont m_font;
};

// An off-screen surface for measuring: it has the scale and the font metrics of
// the page printer it is made from, keeps its own position and font, and draws
// nothing.
class MeasuringSurface final : public PageSurface {
public:
    explicit MeasuringSurface(PageSurface& printer) : m_printer(printer) {}

    double scaleWidth() const override { return m_printer.scaleWidth(); }
    double scaleHeight() const override { return m_printer.scaleHeight(); }
    double textWidthIn(const PageFont& font, const QString& text) override {
        return m_printer.textWidthIn(font, text);
    }
    double lineHeightIn(const PageFont& font) override { return m_printer.lineHeightIn(font); }
    void paintPicture(const QImage&, double, double, double, double) override {}

protected:
    void drawText(double, double, const QString&) override {}
    void startPage() override {}
    void finishDocument() override {}

private:
    PageSurface& m_printer;
};

// The pictures of a print run: each file is loaded once and kept until the
// holder is emptied. Natural sizes are in units of 1/1440 inch.
class PictureHolder {
public:
    // Loads the picture (or gives the one already loaded). Throws DbError with
    // the system's text when the file cannot be read as a picture.
    const QImage& load(const QString& path);
    QSizeF naturalSize(const QImage& picture) const;
    void clear() { m_pictures.clear(); }
    int size() const { return static_cast<int>(m_pictures.size()); }

private:
    QHash<QString, QImage> m_pictures;
};

} // namespace tobrin
