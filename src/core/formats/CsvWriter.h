#pragma once

#include "formats/TabDelimited.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace tobrin::formats {

// Comma-separated values as RFC 4180 has them, for spreadsheets: UTF-8 with a
// byte-order mark, rows ending in CR LF, a cell quoted when it holds a comma,
// a quote, CR or LF or begins or ends with a blank, quotes doubled inside.
//
// A text that a spreadsheet would take as a formula (it begins with "=", "+",
// "-", "@", TAB or CR) gets an apostrophe in front, so that a typed answer is
// never run. Values of number columns are written as numbers.
class CsvWriter {
public:
    // Writes the byte-order mark.
    explicit CsvWriter(QIODevice& device);
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // A row of texts (titles, field names): each neutralized and quoted as needed.
    void row(const QStringList& texts);
    // What is a line of its own in the tab-delimited file: a title is a row
    // of one cell, an empty line an empty row.
    void line(const QString& text);
    void header(const QStringList& names) { row(names); }
    // A row of values of the given kinds.
    void row(const QVariantList& values, const QList<ValueKind>& kinds);
    // Hands what is buffered to the device; call it at the end (the destructor
    // drops what is left). Throws DbError with the device's text.
    void flush() { m_out.flush(); }

    // One cell as written, quotes included where needed. Null is an empty
    // cell; numbers in plain decimal form; dates as "yyyy-MM-dd HH:mm:ss",
    // which spreadsheets read as dates whatever their language.
    static QString cell(const QVariant& v, ValueKind kind);
    // A text cell: neutralized, then quoted as needed.
    static QString textCell(const QString& text);

private:
    LineOutput m_out;
};

} // namespace tobrin::formats
