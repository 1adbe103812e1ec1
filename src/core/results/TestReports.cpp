/*
 * Turns the recorded takings of a test into text for the screen and for print. The names come from
 * one grouped query, while the display lines and the printed report are both built from a
 * TestStatistics that the caller has already filled. Both send the five score figures through one
 * helper, so the window and the page show the same numbers, and both add the mean time used last.
 */
#include "results/TestReports.h"

#include <QSqlQuery>

namespace tobrin::results {

namespace {

// The order must match the label arrays of both callers, which pair label and value by index.
QStringList numbers(const TestStatistics& s) {
    return {plainNumber(s.timesTaken, true), plainNumber(s.total, true),
            plainNumber(s.minimum, true), plainNumber(s.maximum, true), plainNumber(s.mean, true)};
}

} // namespace

QStringList recordedTestNames(Database& results) {
    // In the order each name was first recorded (names that differ only in
    // letter case are one test); the spelling is that of its first taking.
    QSqlQuery q = results.exec(
        QStringLiteral("SELECT testname, min(rowid) FROM test GROUP BY testname ORDER BY 2"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList statisticsLines(const TestStatistics& stats) {
    static const char* const labels[] = {
        "Number of times the test has been taken: ", "Total of all Scores: ", "Minimum Score: ",
        "Maximum Score: ", "Mean Score: "};
    const QStringList values = numbers(stats);
    QStringList out;
    for (int i = 0; i < 5; ++i)
        out << QString::fromLatin1(labels[i]) + values[i];
    out << QStringLiteral("Mean Time Used: ") + meanTimeUsedText(stats);
    return out;
}

ReportDocument statisticsReport(const QString& testName, const TestStatistics& stats) {
    static const char* const labels[] = {"Times Test was Taken:|", "Total of all Scores:|",
                                         "Minimum Score:|", "Maximum Score:|", "Mean Score:|"};
    ReportDocument doc;
    doc.setFontName(QStringLiteral("Times New Roman"));
    doc.setFontSize(16);
    doc.setBold(true);
    doc.paragraph(QStringLiteral("Test Statistics: ") + testName);
    doc.paragraph(QString());
    doc.paragraph(QStringLiteral("__________"));
    doc.paragraph(QString());
    doc.setBold(false);
    doc.setFontSize(12);
    QString table = QStringLiteral("2500|>1000;");
    const QStringList values = numbers(stats);
    for (int i = 0; i < 5; ++i)
        table += QString::fromLatin1(labels[i]) + values[i] + QLatin1Char(';');
    // The time is ready text that has not been through plainNumber, so its leading blank is
    // written by hand to match the numbers above.
    table += QStringLiteral("Mean Time Used:| ") + meanTimeUsedText(stats) + QLatin1Char(';');
    table += QLatin1Char(';');
    doc.table(table);
    return doc;
}

} // namespace tobrin::results
