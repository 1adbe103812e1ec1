#include "results/ReportDocument.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace tobrin::results {

namespace {

// Room left between a cell's text and its column's edges.
constexpr double kCellPadding = 60;
// The rule under a table's header row: its distance below the header, its
// thickness, and the room it takes before the first row.
constexpr double kRuleGap = 20;
constexpr double kRuleThickness = 15;
constexpr double kRuleRoom = 60;

[[noreturn]] void refuse(const QString& message) {
    throw std::invalid_argument(message.toStdString());
}

ReportDocument::Column parseWidth(const QString& text) {
    QString width = text.trimmed();
    ReportDocument::Column column;
    if (width.startsWith(QLatin1Char('>'))) {
        column.rightAligned = true;
        width = width.mid(1).trimmed();
    }
    bool ok = false;
    column.width = width.toDouble(&ok);
    if (!ok || !std::isfinite(column.width) || column.width <= 0)
        refuse(QStringLiteral("The column width \"%1\" is not a positive number.").arg(text));
    return column;
}

QStringList cells(const QString& row, qsizetype columns) {
    QStringList out = row.split(QLatin1Char('|'));
    // Cells beyond the format's columns have nowhere to go.
    out.resize(columns);
    return out;
}

// Breaks `text` into lines no wider than `maxWidth`: at its line breaks, then
// at the last blank that lets a line fit, else inside a word. A line that fits
// is kept as it is, leading blanks included.
QStringList wrap(const QString& text, double maxWidth,
                 const std::function<double(const QString&)>& width) {
    QStringList out;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        rest.remove(QLatin1Char('\r'));
        if (rest.isEmpty()) {
            out << QString();
            continue;
        }
        while (!rest.isEmpty()) {
            if (width(rest) <= maxWidth) {
                out << rest;
                break;
            }
            // The longest beginning that fits; at least one character.
            qsizetype fit = 1;
            for (qsizetype lo = 2, hi = rest.size() - 1; lo <= hi;) {
                const qsizetype mid = (lo + hi) / 2;
                if (width(rest.left(mid)) <= maxWidth) {
                    fit = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            QString line;
            const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), fit);
            if (blank > 0) {
                line = rest.left(blank);
                while (line.endsWith(QLatin1Char(' ')))
                    line.chop(1);
            }
            if (line.isEmpty()) {
                line = rest.left(fit);
                rest = rest.mid(fit);
            } else {
                rest = rest.mid(blank + 1);
            }
            out << line;
            qsizetype lead = 0;
            while (lead < rest.size() && rest.at(lead) == QLatin1Char(' '))
                ++lead;
            rest = rest.mid(lead);
        }
    }
    return out;
}

// One document laid out on a surface: the lines go down the page, and a line
// that does not fit begins a new page headed "Page n".
class Layout {
public:
    explicit Layout(PageSurface& surface) : m_s(surface) {}

    void paragraph(const ReportDocument::Paragraph& p, const PageFont& font) {
        m_s.setFont(font);
        const double width = m_s.scaleWidth();
        for (const QString& line :
             wrap(p.text, width, [&](const QString& t) { return m_s.textWidth(t); })) {
            room(m_s.lineHeightIn(font), {});
            m_s.setCurrentX(0);
            m_s.print(line, PageSurface::Line::End);
        }
    }

    void table(const ReportDocument::Table& t, const PageFont& font) {
        PageFont headerFont = font;
        headerFont.bold = true;
        const auto header = [&] {
            if (!t.header.isEmpty())
                row(t, t.header, headerFont, {});
        };
        const auto rule = [&] {
            if (t.header.isEmpty())
                return;
            double tableWidth = 0;
            for (const auto& c : t.columns)
                tableWidth += c.width;
            static const QImage black = [] {
                QImage i(1, 1, QImage::Format_RGB32);
                i.fill(Qt::black);
                return i;
            }();
            m_s.paintPicture(black, 0, m_s.currentY() + kRuleGap, tableWidth, kRuleThickness);
            m_s.setCurrentY(m_s.currentY() + kRuleRoom);
        };
        const auto headed = [&] {
            header();
            rule();
        };
        // The header stays with the first row: it moves to the next page when
        // they do not fit together.
        if (!t.header.isEmpty()) {
            const double needed = static_cast<double>(lineCount(t, t.header, headerFont)) *
                                      m_s.lineHeightIn(headerFont) +
                                  kRuleRoom + m_s.lineHeightIn(font);
            room(needed, {});
        }
        headed();
        for (const QStringList& r : t.rows)
            row(t, r, font, headed);
    }

    int finish() {
        const int pages = m_s.pageNumber();
        m_s.endDocument();
        return pages;
    }

private:
    QList<QStringList> cellLines(const ReportDocument::Table& t, const QStringList& cells,
                                 const PageFont& font) {
        QList<QStringList> lines;
        for (qsizetype c = 0; c < t.columns.size(); ++c) {
            const double inner = innerWidth(t.columns.at(c));
            lines << wrap(cells.value(c), inner,
                          [&](const QString& s) { return m_s.textWidthIn(font, s); });
        }
        return lines;
    }

    qsizetype lineCount(const ReportDocument::Table& t, const QStringList& cells,
                        const PageFont& font) {
        qsizetype n = 1;
        for (const QStringList& l : cellLines(t, cells, font))
            n = std::max(n, l.size());
        return n;
    }

    static double padding(const ReportDocument::Column& c) {
        return std::min(kCellPadding, c.width / 4);
    }
    static double innerWidth(const ReportDocument::Column& c) { return c.width - 2 * padding(c); }

    // One row, line by line: a row taller than the rest of the page goes on
    // over the break, under the repeated header.
    void row(const ReportDocument::Table& t, const QStringList& cells, const PageFont& font,
             const std::function<void()>& afterBreak) {
        const QList<QStringList> lines = cellLines(t, cells, font);
        qsizetype count = 1;
        for (const QStringList& l : lines)
            count = std::max(count, l.size());
        for (qsizetype i = 0; i < count; ++i) {
            room(m_s.lineHeightIn(font), afterBreak);
            m_s.setFont(font);
            const double y = m_s.currentY();
            double left = 0;
            for (qsizetype c = 0; c < t.columns.size(); ++c) {
                const ReportDocument::Column& column = t.columns.at(c);
                const QString text = lines.at(c).value(i);
                if (!text.isEmpty()) {
                    const double x = column.rightAligned ? left + column.width - padding(column) -
                                                               m_s.textWidth(text)
                                                         : left + padding(column);
                    m_s.setCurrentX(x);
                    m_s.setCurrentY(y);
                    m_s.print(text);
                }
                left += column.width;
            }
            m_s.setCurrentX(0);
            m_s.setCurrentY(y);
            m_s.endLine();
        }
    }

    // Begins a new page when `height` does not fit below the current line,
    // unless the page is still empty.
    void room(double height, const std::function<void()>& afterBreak) {
        if (m_s.currentY() <= 0 || m_s.currentY() + height <= m_s.scaleHeight())
            return;
        const PageFont font = m_s.font();
        m_s.newPage();
        PageFont plain = font;
        plain.bold = false;
        plain.underline = false;
        m_s.setFont(plain);
        m_s.print(QStringLiteral("Page %1").arg(m_s.pageNumber()), PageSurface::Line::End);
        if (afterBreak)
            afterBreak();
        m_s.setFont(font);
    }

    PageSurface& m_s;
};

} // namespace

ReportDocument::Table ReportDocument::parseTable(const QString& text) {
    const qsizetype formatEnd = text.indexOf(QLatin1Char(';'));
    const QString format = formatEnd < 0 ? text : text.left(formatEnd);
    if (format.trimmed().isEmpty())
        refuse(QStringLiteral("The table has no column format."));
    Table table;
    for (const QString& width : format.split(QLatin1Char('|')))
        table.columns << parseWidth(width);
    if (formatEnd < 0)
        return table;
    QStringList rows = text.mid(formatEnd + 1).split(QLatin1Char(';'));
    // Every row ends with ";"; what follows the last one (an extra ";" at the
    // very end included) is no row.
    while (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i == 0)
            table.header = cells(rows.at(i), table.columns.size());
        else
            table.rows << cells(rows.at(i), table.columns.size());
    }
    return table;
}

void ReportDocument::setMargins(double left, double top, double right, double bottom) {
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
}

void ReportDocument::paragraph(const QString& text) {
    m_blocks << Block{Paragraph{text}, m_font};
}

void ReportDocument::table(const QString& text) {
    table(parseTable(text));
}

void ReportDocument::table(Table t) {
    if (t.columns.isEmpty())
        refuse(QStringLiteral("The table has no column format."));
    if (!t.header.isEmpty())
        t.header.resize(t.columns.size());
    for (QStringList& r : t.rows)
        r.resize(t.columns.size());
    m_blocks << Block{std::move(t), m_font};
}

int ReportDocument::render(PageSurface& surface) const {
    Layout layout(surface);
    for (const Block& b : m_blocks) {
        if (const auto* p = std::get_if<Paragraph>(&b.content))
            layout.paragraph(*p, b.font);
        else
            layout.table(std::get<Table>(b.content), b.font);
    }
    return layout.finish();
}

} // namespace tobrin::results
