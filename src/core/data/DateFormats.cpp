/*
 * Converts date-and-time values between stored text, QDateTime and the 12-hour display form.
 * Reading tries the ISO form first, then older month-first layouts, and gives an invalid QDateTime
 * when none fits. An invalid value displays as empty text, but displayStored falls back to the
 * original text.
 */
#include "data/DateFormats.h"

namespace tobrin::dates {

QString toStored(const QDateTime& t) { return t.toString(Qt::ISODate); }

QDateTime fromStored(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime t = QDateTime::fromString(s, Qt::ISODate);
    if (t.isValid())
        return t;
    for (const char* fmt : {"MM/dd/yyyy hh:mm:ss", "MM/dd/yyyy hh:mm", "MM/dd/yyyy"}) {
        t = QDateTime::fromString(s, QLatin1String(fmt));
        if (t.isValid())
            return t;
    }
    // "mm/dd/yyyy hh:mm a" or "... p": a 12-hour clock with a one-letter mark.
    if (s.size() >= 18 && (s.endsWith(QLatin1Char('a'), Qt::CaseInsensitive) ||
                           s.endsWith(QLatin1Char('p'), Qt::CaseInsensitive))) {
        t = QDateTime::fromString(s.left(16), QStringLiteral("MM/dd/yyyy hh:mm"));
        if (t.isValid()) {
            // The hour 12 counts as 0 before the mark is applied: "12:30 a" becomes 00:30, "12:30
            // p" stays 12:30 and "01:05 p" becomes 13:05.
            int h = t.time().hour() % 12;
            if (s.endsWith(QLatin1Char('p'), Qt::CaseInsensitive))
                h += 12;
            t.setTime(QTime(h, t.time().minute()));
            return t;
        }
    }
    return {};
}

QString display(const QDateTime& t) {
    if (!t.isValid())
        return {};
    // Midnight and noon both leave 0 here and are shown as 12, so 00:05 gives "12:05 a".
    int h = t.time().hour() % 12;
    if (h == 0)
        h = 12;
    return QStringLiteral("%1 %2:%3 %4")
        .arg(t.date().toString(QStringLiteral("MM/dd/yyyy")))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(t.time().hour() < 12 ? QLatin1Char('a') : QLatin1Char('p'));
}

QString displayStored(const QVariant& v) {
    const QDateTime t = fromStored(v);
    return t.isValid() ? display(t) : v.toString();
}

QDateTime nowToMinute() {
    QDateTime t = QDateTime::currentDateTime();
    // Zeroes the seconds and milliseconds, which the display form would drop.
    t.setTime(QTime(t.time().hour(), t.time().minute()));
    return t;
}

} // namespace tobrin::dates
