/*
 * Builds comma-separated lines from texts or typed values and hands each to the one shared
 * LineOutput. Both forms of row() join their cells with commas; texts pass through textCell(),
 * while numbers and recognised dates go in without an apostrophe or quotes. The constructor writes
 * the byte-order mark, so it precedes all rows.
 */
#include "formats/CsvWriter.h"

#include "data/DateFormats.h"

namespace tobrin::formats {

namespace {

bool needsQuotes(const QString& cell) {
    if (cell.isEmpty())
        return false;
    for (const QChar c : cell)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    return blank(cell.front()) || blank(cell.back());
}

// A cell a"b comes out as "a""b".
QString quoted(const QString& cell) {
    if (!needsQuotes(cell))
        return cell;
    QString out = cell;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A spreadsheet takes a cell that begins with one of these as a formula.
bool looksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

CsvWriter::CsvWriter(QIODevice& device) : m_out(device) {
    m_out.raw(QByteArray("\xEF\xBB\xBF"));
}

QString CsvWriter::textCell(const QString& text) {
    // The apostrophe goes on before quoting so that it lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    return quoted(looksLikeFormula(text) ? QLatin1Char('\'') + text : text);
}

QString CsvWriter::cell(const QVariant& v, ValueKind kind) {
    if (v.isNull())
        return {};
    // Checked before the text path, so -5 in a number column stays -5 and gets no apostrophe. A
    // value there that is no number falls through to text.
    if (kind == ValueKind::Number && isNumber(v))
        return plainDecimal(v);
    if (kind == ValueKind::DateTime) {
        QString stored = v.toString();
        QDate date;
        QTime time;
        if (parseStoredDate(stored, date, time))
            return stored.replace(10, 1, QLatin1Char(' '));
        // A value that cannot be read as a date either way is written as ordinary text below.
        const QDateTime t = dates::fromStored(v);
        if (t.isValid())
            return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return textCell(v.toString());
}

void CsvWriter::row(const QStringList& texts) {
    QString line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += textCell(texts.at(i));
    }
    m_out.line(line);
}

void CsvWriter::row(const QVariantList& values, const QList<ValueKind>& kinds) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        // Columns beyond the end of kinds are written as text.
        line += cell(values.at(i), kinds.value(i, ValueKind::Text));
    }
    m_out.line(line);
}

void CsvWriter::line(const QString& text) {
    // QStringList{text} with an empty text would be a row of one empty cell; the empty list has
    // none.
    row(text.isEmpty() ? QStringList() : QStringList{text});
}

} // namespace tobrin::formats
