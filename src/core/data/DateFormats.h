#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tobrin::dates {

// Stored form: ISO-8601 text, which sorts.
QString toStored(const QDateTime& t);
// Reads the stored form (and, for old data, "mm/dd/yyyy hh:mm a/p" or "mm/dd/yyyy hh:mm:ss").
QDateTime fromStored(const QVariant& v);

// Display form of date-and-time values: "mm/dd/yyyy hh:mm a/p", e.g. "03/14/2026 09:05 a".
QString display(const QDateTime& t);
// The stored value shown in the display form; text that is not a date is shown as it is.
QString displayStored(const QVariant& v);

// The current time to the minute.
QDateTime nowToMinute();

} // namespace tobrin::dates
