#pragma once

#include "formats/LineOutput.h"

#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantList>

namespace tobrin::formats {

// How the values of a column are written: as text, as numbers, or as dates
// (stored as ISO-8601 text).
enum class ValueKind { Text, Number, DateTime };

// Writes the tab-delimited text of the results exports, lines ending in CR LF,
// UTF-8. A section is a header line (each field name followed by a TAB),
// written only when the section has a row, then one line per row (each value
// followed by a TAB). Nothing is quoted or escaped.
class TabDelimitedWriter {
public:
    // Dates and times are written in `locale`'s short forms.
    explicit TabDelimitedWriter(QIODevice& device, const QLocale& locale = QLocale::system());
    TabDelimitedWriter(const TabDelimitedWriter&) = delete;
    TabDelimitedWriter& operator=(const TabDelimitedWriter&) = delete;

    // One line of its own (a title, or an empty line).
    void line(const QString& text);
    void header(const QStringList& names);
    void row(const QVariantList& values, const QList<ValueKind>& kinds);
    // Hands what is buffered to the device; call it at the end (the destructor
    // drops what is left). Throws DbError with the device's text.
    void flush() { m_out.flush(); }

    // One value as the section writes it: null as one blank; a number in plain
    // decimal form with a blank in front when not negative and one behind; a
    // date in the short date form, then a blank and the short time unless it
    // is midnight; text as stored, except that each TAB, CR or LF becomes one
    // blank, so that a row stays one line. A value that is not of its
    // column's kind is written as text.
    static QString value(const QVariant& v, ValueKind kind, const QLocale& locale);

private:
    // Dates and times repeat over the rows of an export: each is formed once.
    struct Caches {
        QHash<qint64, QString> dates;
        QHash<int, QString> times;
    };
    static QString render(const QVariant& v, ValueKind kind, const QLocale& locale, Caches* caches);
    LineOutput m_out;
    QLocale m_locale;
    Caches m_caches;
    QString m_line;
};

// Reads the stored form of a date, "yyyy-MM-ddTHH:mm:ss", quickly (no time
// zone is looked up). False for any other text.
bool parseStoredDate(QStringView stored, QDate& date, QTime& time);

// A number in plain decimal form, without blanks: "-3", "81.67", "100".
QString plainDecimal(const QVariant& number);
// True when `v` holds a number (not text that reads as one).
bool isNumber(const QVariant& v);

} // namespace tobrin::formats
