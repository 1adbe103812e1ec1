#pragma once

#include "exams/PageSurface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace tobrin::results {

// The report engine: a document of paragraphs and tables, laid out on a page
// printer. Every length is in units of 1/1440 inch.
//
// A table is written from one string: the column format, then rows, each ended
// by ";". The format lists the column widths separated by "|"; a width with a
// leading ">" right-aligns that column. The first row after the format is the
// header row; the cells of a row are separated by "|".
//   "2500|>1000;Times Test was Taken:| 3;Mean Score:| 81.67;;"
//
// From the second page of a document on, every page begins with the paragraph
// "Page " and the page number.
class ReportDocument {
public:
    enum class Orientation { Portrait, Landscape };

    struct Column {
        double width = 0;
        bool rightAligned = false;
    };
    struct Table {
        QList<Column> columns;
        QStringList header;
        QList<QStringList> rows;
    };
    struct Paragraph {
        QString text;
    };
    // A block with the font it was written in.
    struct Block {
        std::variant<Paragraph, Table> content;
        PageFont font;
    };

    // Parses a table string. Throws std::invalid_argument naming what is wrong
    // (no format, a width that is not a positive number). A row's cells beyond
    // the format's columns are dropped, missing ones are empty.
    static Table parseTable(const QString& text);

    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    Orientation orientation() const { return m_orientation; }

    // The font of what is written next.
    void setFontName(const QString& name) { m_font.name = name; }
    void setFontSize(double points) { m_font.size = points; }
    void setBold(bool on) { m_font.bold = on; }
    const PageFont& font() const { return m_font; }

    // Page margins: left, top, right, bottom.
    void setMargins(double left, double top, double right, double bottom);
    double marginLeft() const { return m_margins[0]; }
    double marginTop() const { return m_margins[1]; }
    double marginRight() const { return m_margins[2]; }
    double marginBottom() const { return m_margins[3]; }

    // One paragraph per call; an empty text writes an empty line.
    void paragraph(const QString& text);
    // One table from its string (see above). Throws std::invalid_argument.
    void table(const QString& text);
    // One table already in pieces: cells may then hold "|" and ";". A row's
    // cells beyond the columns are dropped, missing ones are empty. Throws
    // std::invalid_argument when there is no column.
    void table(Table table);

    const QList<Block>& blocks() const { return m_blocks; }
    bool isEmpty() const { return m_blocks.isEmpty(); }

    // Lays the document out on `surface`, starting a new page wherever the
    // next line does not fit, and ends the surface's document. Returns the
    // number of pages. The surface is the area inside the margins: whoever
    // makes it sets the margins on the page (outputReport does). Long
    // paragraphs and cells wrap within their width; a table's header row is
    // bold, ruled, and repeated under "Page n" on each page the table goes on to.
    int render(PageSurface& surface) const;

private:
    Orientation m_orientation = Orientation::Portrait;
    PageFont m_font{QStringLiteral("Times New Roman"), 12, false, false};
    double m_margins[4] = {1440, 1440, 1440, 1440};
    QList<Block> m_blocks;
};

} // namespace tobrin::results
