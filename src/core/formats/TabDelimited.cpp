#include "formats/TabDelimited.h"

#include "data/DateFormats.h"
#include "data/DbError.h"

#include <cmath>

namespace tobrin::formats {

namespace {

// Buffered output goes to the device in pieces of about this size.
constexpr qsizetype kChunk = 64 * 1024;

} // namespace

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
    QString text = QString::number(d, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(d, 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

TabDelimitedWriter::TabDelimitedWriter(QIODevice& device, const QLocale& locale)
    : m_device(device), m_locale(locale) {}

QString TabDelimitedWriter::value(const QVariant& v, ValueKind kind, const QLocale& locale) {
    if (v.isNull())
        return QStringLiteral(" ");
    if (kind == ValueKind::Number && isNumber(v)) {
        const QString n = plainDecimal(v);
        return n.startsWith(QLatin1Char('-')) ? n + QLatin1Char(' ')
                                              : QLatin1Char(' ') + n + QLatin1Char(' ');
    }
    if (kind == ValueKind::DateTime) {
        const QDateTime t = dates::fromStored(v);
        if (t.isValid()) {
            QString text = locale.toString(t.date(), QLocale::ShortFormat);
            if (t.time() != QTime(0, 0))
                text += QLatin1Char(' ') + locale.toString(t.time(), QLocale::ShortFormat);
            return text;
        }
    }
    QString text = v.toString();
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

void TabDelimitedWriter::line(const QString& text) {
    append(text + QLatin1String("\r\n"));
}

void TabDelimitedWriter::header(const QStringList& names) {
    QString text;
    for (const QString& n : names)
        text += n + QLatin1Char('\t');
    line(text);
}

void TabDelimitedWriter::row(const QVariantList& values, const QList<ValueKind>& kinds) {
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i)
        text += value(values.at(i), kinds.value(i, ValueKind::Text), m_locale) + QLatin1Char('\t');
    line(text);
}

void TabDelimitedWriter::append(const QString& text) {
    m_buffer += text.toUtf8();
    if (m_buffer.size() >= kChunk)
        flush();
}

void TabDelimitedWriter::flush() {
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size())
        throw DbError(m_device.errorString());
    m_buffer.clear();
}

} // namespace tobrin::formats
