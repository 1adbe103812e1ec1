/*
 * Turns variants into the cells and lines of a tab-delimited export and hands each finished line
 * to the line output. Rows and the static single-value call share one rendering routine, so both
 * give the same text; only rows pass the writer's caches of formatted dates and times. A null is
 * settled first, then the column's kind is tried, and whatever doesn't fit that kind falls through
 * to cleaned text. Output is buffered, so a caller must flush after the last line.
 */
#include "formats/TabDelimited.h"

#include "data/DateFormats.h"

#include <cmath>

namespace tobrin::formats {

namespace {

// Reads `count` decimal digits, so "07" gives 7, or returns -1 at the first other character. The
// caller must make sure the range lies inside `s`; there is no bounds or overflow check here.
int digits(QStringView s, qsizetype from, qsizetype count) {
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The cache key is the day alone, not the locale, so one cache must serve a single locale. A null
// cache means format afresh.
QString shortDate(const QDate& d, const QLocale& locale, QHash<qint64, QString>* cache) {
    if (!cache)
        return locale.toString(d, QLocale::ShortFormat);
    auto it = cache->constFind(d.toJulianDay());
    if (it == cache->constEnd())
        it = cache->insert(d.toJulianDay(), locale.toString(d, QLocale::ShortFormat));
    return it.value();
}

QString shortTime(const QTime& t, const QLocale& locale, QHash<int, QString>* cache) {
    if (!cache)
        return locale.toString(t, QLocale::ShortFormat);
    auto it = cache->constFind(t.msecsSinceStartOfDay());
    if (it == cache->constEnd())
        it = cache->insert(t.msecsSinceStartOfDay(), locale.toString(t, QLocale::ShortFormat));
    return it.value();
}

} // namespace

bool parseStoredDate(QStringView s, QDate& date, QTime& time) {
    // The length test must come first: it keeps these at() calls and the digit reads below within
    // the text.
    if (s.size() != 19 || s.at(4) != u'-' || s.at(7) != u'-' || s.at(10) != u'T' ||
        s.at(13) != u':' || s.at(16) != u':')
        return false;
    date = QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    time = QTime(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
    // Both outputs are already overwritten when this returns false, so a caller must not rely on
    // their earlier values.
    return date.isValid() && time.isValid();
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString plainDecimal(const QVariant& number) {
    if (number.typeId() != QMetaType::Double && number.typeId() != QMetaType::Float)
        return QString::number(number.toLongLong());
    const double d = number.toDouble();
    // The 'g' form switches to an exponent for very small or large values, 0.00001 giving "1e-05".
    // The fixed form then yields "0.000010", trimmed to "0.00001". Trimming stops at the point, so
    // the zeros of 1000000000000000 survive.
    QString text = QString::number(d, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(d, 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -1e-9 is trimmed down to "-0" above.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

TabDelimitedWriter::TabDelimitedWriter(QIODevice& device, const QLocale& locale)
    : m_out(device), m_locale(locale) {}

QString TabDelimitedWriter::value(const QVariant& v, ValueKind kind, const QLocale& locale) {
    return render(v, kind, locale, nullptr);
}

QString TabDelimitedWriter::render(const QVariant& v, ValueKind kind, const QLocale& locale,
                                   Caches* caches) {
    if (v.isNull())
        return QStringLiteral(" ");
    if (kind == ValueKind::Number && isNumber(v)) {
        const QString n = plainDecimal(v);
        return n.startsWith(QLatin1Char('-')) ? n + QLatin1Char(' ')
                                              : QLatin1Char(' ') + n + QLatin1Char(' ');
    }
    if (kind == ValueKind::DateTime) {
        QDate date;
        QTime time;
        const QString stored = v.toString();
        // On failure both parts are replaced from the slower reader, so nothing half-parsed
        // remains.
        if (!parseStoredDate(stored, date, time)) {
            // Older forms of the stored date.
            const QDateTime t = dates::fromStored(v);
            date = t.date();
            time = t.time();
        }
        if (date.isValid()) {
            QString text = shortDate(date, locale, caches ? &caches->dates : nullptr);
            if (time != QTime(0, 0))
                text +=
                    QLatin1Char(' ') + shortTime(time, locale, caches ? &caches->times : nullptr);
            return text;
        }
    }
    // Also reached by text in a number column and by dates that neither reader could make valid.
    QString text = v.toString();
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

void TabDelimitedWriter::line(const QString& text) {
    m_out.line(text);
}

void TabDelimitedWriter::header(const QStringList& names) {
    QString text;
    for (const QString& n : names)
        text += n + QLatin1Char('\t');
    line(text);
}

void TabDelimitedWriter::row(const QVariantList& values, const QList<ValueKind>& kinds) {
    // One line buffer for every row: it keeps its room from row to row.
    m_line.truncate(0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A column beyond the end of `kinds` is rendered as text.
        m_line += render(values.at(i), kinds.value(i, ValueKind::Text), m_locale, &m_caches);
        m_line += QLatin1Char('\t');
    }
    m_out.line(m_line);
}

} // namespace tobrin::formats
