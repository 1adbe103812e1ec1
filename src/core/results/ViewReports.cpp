/*
 * Builds the landscape reports of test history and responses from rows of raw values. Each table
 * starts from a format and a header string that are parsed together, and then each value becomes
 * cell text through one set of rules for numbers, dates and plain text. The history report also
 * carries the statistics table, which is handed over as a single string.
 */
#include "results/ViewReports.h"

#include "data/DateFormats.h"
#include "testing/TimeLimit.h"

#include <QLocale>

#include <cmath>

namespace tobrin::results {

namespace {

// The file name gives up room to the time used, so that the page holds it.
constexpr const char* kHistoryFormat = "1200|2200|2400|>2200|1000|>600|>600|>700|>500|2600|>900;";
constexpr const char* kHistoryHeader = "Student ID|Student Name|Test Name|Date/Time|Test Type|"
                                       "Nbr of Q|Nbr Corr|Score|Seq|File Name|Time Used;";
// Position of "Time Used" in the history header, counted from 0; it must follow any change to the
// columns.
constexpr int kTimeUsedColumn = 10;
// The widths add up to 14560, which at 1440 to the inch makes the 10.1 inches that responsesReport
// sets its margins for. Format and header must keep the same number of columns.
constexpr const char* kResponsesFormat =
    "1440|2600|>2200|>720|>720|>1440|>720|>400|>720|>720|2880;";
constexpr const char* kResponsesHeader = "Student ID|Test Name|Date/Time|Corr|Resp|Short Ans.|"
                                         "Right|Seq|QNbr|DBQ|Originating Test;";

// Unlike plainNumber this does not round: it writes the shortest digits that give the value back,
// without an exponent. Negative zero passes v >= 0, so it ends as " 0".
QString numberText(double v) {
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return v >= 0 ? QLatin1Char(' ') + s : s;
}

QString withoutTrailingBlanks(QString s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    s.truncate(end);
    return s;
}

// Keeps a row one line of cells.
QString keepInCell(QString s) {
    for (QChar& c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return s;
}

// The first `textColumns` cells of a row skip the number and date rules, so an I.D. "007" stays as
// it is instead of becoming " 7".
ReportDocument::Table tableOf(const char* format, const char* header,
                              const QList<QVariantList>& rows, int textColumns) {
    ReportDocument::Table table =
        ReportDocument::parseTable(QLatin1String(format) + QLatin1String(header));
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            cells << reportCell(row[c], c < textColumns);
        table.rows << cells;
    }
    return table;
}

} // namespace

QString generalDate(const QDateTime& t) {
    const QLocale locale;
    QString text = locale.toString(t.date(), QLocale::ShortFormat);
    // Midnight stands for a date without a time, so a moment at exactly 0:00:00 also shows its
    // date alone.
    if (t.time() != QTime(0, 0)) {
        QString format = locale.timeFormat(QLocale::ShortFormat);
        if (!format.contains(QLatin1Char('s'))) {
            // Short time formats often lack seconds. They go in after the last "m", ahead of an
            // AM/PM mark: "h:mm AP" becomes "h:mm:ss AP".
            const qsizetype m = format.lastIndexOf(QLatin1Char('m'));
            if (m >= 0)
                format.insert(m + 1, QStringLiteral(":ss"));
        }
        text += QLatin1Char(' ') + locale.toString(t.time(), format);
    }
    return text;
}

// The type decides first; text is then tried as a number, next as a date, and is kept as text only
// when both fail.
QString reportCell(const QVariant& value, bool alwaysText) {
    if (value.isNull())
        return {};
    const int type = value.typeId();
    if (!alwaysText) {
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
            type == QMetaType::Float || type == QMetaType::UInt || type == QMetaType::ULongLong)
            return numberText(value.toDouble());
        if (type == QMetaType::QDateTime)
            return keepInCell(generalDate(value.toDateTime()));
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    if (!alwaysText) {
        bool ok = false;
        // The C locale reads a point as the decimal sign whatever the system's settings are. The
        // finite check below keeps words such as "nan" and "inf" as text.
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        if (ok && std::isfinite(number))
            return numberText(number);
        const QDateTime date = dates::fromStored(text);
        if (date.isValid())
            return keepInCell(generalDate(date));
    }
    return keepInCell(withoutTrailingBlanks(text));
}

ReportDocument::Table historyTable(const QList<QVariantList>& rows) {
    // The time used as the grid shows it, never as a number of seconds.
    QList<QVariantList> shown = rows;
    // Works on a copy, so the caller's rows keep their seconds. A row too short to have the column
    // is left alone.
    for (QVariantList& row : shown)
        if (row.size() > kTimeUsedColumn)
            row[kTimeUsedColumn] = testing::timeUsedText(row[kTimeUsedColumn]);
    return tableOf(kHistoryFormat, kHistoryHeader, shown, 2); // id and stuname are always text
}

ReportDocument::Table responsesTable(const QList<QVariantList>& rows) {
    return tableOf(kResponsesFormat, kResponsesHeader, rows, 0);
}

// Gives the same table string as statisticsReport in TestReports.cpp, so a change of label or
// width belongs in both.
QString statisticsTableText(const TestStatistics& s) {
    return QStringLiteral("2500|>1000;") + QStringLiteral("Times Test was Taken:|") +
           plainNumber(s.timesTaken, true) + QLatin1Char(';') +
           QStringLiteral("Total of all Scores:|") + plainNumber(s.total, true) + QLatin1Char(';') +
           QStringLiteral("Minimum Score:|") + plainNumber(s.minimum, true) + QLatin1Char(';') +
           QStringLiteral("Maximum Score:|") + plainNumber(s.maximum, true) + QLatin1Char(';') +
           QStringLiteral("Mean Score:|") + plainNumber(s.mean, true) + QLatin1Char(';') +
           QStringLiteral("Mean Time Used:| ") + meanTimeUsedText(s) + QLatin1Char(';') +
           QLatin1Char(';');
}

// Title, rows and statistics are added from top to bottom, each after its own font settings: 18
// for the title, 10 for the rows, 14 bold for the heading and 12 for the figures.
ReportDocument historyReport(const QString& title, const QList<QVariantList>& rows,
                             const TestStatistics& stats) {
    ReportDocument doc;
    doc.setOrientation(ReportDocument::Orientation::Landscape);
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(18);
    doc.paragraph(QString());
    doc.paragraph(title);
    doc.paragraph(QString());
    doc.setFontSize(10);
    doc.setBold(false);
    doc.table(historyTable(rows));
    doc.setFontName(QStringLiteral("Times New Roman"));
    doc.setFontSize(14);
    doc.setBold(true);
    doc.paragraph(QString());
    doc.paragraph(QStringLiteral("Test Statistics: "));
    doc.paragraph(QString());
    doc.setBold(false);
    doc.setFontSize(12);
    doc.table(statisticsTableText(stats));
    return doc;
}

ReportDocument responsesReport(const QString& testName, const QList<QVariantList>& rows) {
    ReportDocument doc;
    doc.setOrientation(ReportDocument::Orientation::Landscape);
    doc.setFontName(QStringLiteral("Times New Roman"));
    doc.setFontSize(18);
    // Left 360, top 720: the eleven columns take 10.1 inches of the landscape page.
    doc.setMargins(360, 720, 0, 0);
    doc.paragraph(QString());
    doc.paragraph(QStringLiteral("Test Responses: ") + testName);
    doc.paragraph(QString());
    doc.setFontSize(11);
    doc.setBold(false);
    doc.table(responsesTable(rows));
    return doc;
}

} // namespace tobrin::results
