/*
 * Turns the outcome of an import or export into plain text for display. Each report collects its
 * lines in a list and joins them at the end. The headline depends on the summary's path, which is
 * empty when no file was made. Entries with reasons go through one helper, which sets a blank line
 * and a heading before them.
 */
#include "fileutil/InterchangeReport.h"

#include <QStringList>

#include <algorithm>

namespace tobrin::fileutil {

namespace {

QString questions(int n) {
    return n == 1 ? QStringLiteral("1 question") : QStringLiteral("%1 questions").arg(n);
}

// A heading and one line per entry, "<label> <where>: <reason>" (the reason
// alone when it has no place); nothing when there are no entries.
void appendList(QStringList& lines, const QString& heading, const QList<LeftOut>& entries,
                const QString& label) {
    if (entries.isEmpty())
        return;
    lines << QString() << heading;
    // The explicit int brings the list's size and the int constant to one type, which std::min
    // needs.
    const int shown = std::min<int>(entries.size(), kReportListLines);
    for (int i = 0; i < shown; ++i) {
        const LeftOut& e = entries[i];
        // A remark on the whole file has no place of its own.
        lines << (e.where > 0 ? QStringLiteral("%1 %2: %3").arg(label).arg(e.where).arg(e.reason)
                              : e.reason);
    }
    // With 25 entries and a limit of 20, the last line reads "... and 5 more".
    if (entries.size() > shown)
        lines << QStringLiteral("... and %1 more").arg(entries.size() - shown);
}

} // namespace

QString importReport(const QuestionImportSummary& summary) {
    QStringList lines;
    if (summary.path.isEmpty()) {
        lines << QString::fromLatin1(kNothingImported);
    } else {
        lines << QString::fromLatin1(kImportComplete) << QString()
              << QStringLiteral("Imported: %1 into \"%2\".")
                     .arg(questions(summary.imported), summary.path);
        if (!summary.tests.isEmpty())
            lines << QStringLiteral("Tests made: %1").arg(summary.tests.join(QStringLiteral(", ")));
        if (summary.pictures > 0)
            lines << QStringLiteral("Pictures written: %1, into \"%2\".")
                         .arg(summary.pictures)
                         .arg(summary.pictureFolder);
    }
    // Stands outside the branch above, as do the lists below, so a job that made no file still
    // says why.
    if (summary.picturesSkipped > 0)
        lines << QStringLiteral("Pictures not carried over: %1").arg(summary.picturesSkipped);
    // The helper adds nothing for an empty list, so "none" has to be said here. The heading counts
    // all entries, including those cut from the list.
    if (!summary.skipped.isEmpty())
        appendList(lines, QStringLiteral("Skipped: %1").arg(questions(summary.skipped.size())),
                   summary.skipped, QStringLiteral("Line"));
    else
        lines << QStringLiteral("Skipped: none");
    appendList(lines, QStringLiteral("Left out of imported questions:"), summary.notes,
               QStringLiteral("Line"));
    return lines.join(QLatin1Char('\n'));
}

QString exportReport(const QuestionExportSummary& summary) {
    QStringList lines;
    if (summary.path.isEmpty()) {
        lines << QString::fromLatin1(kNothingExported);
    } else {
        lines << QString::fromLatin1(kExportComplete) << QString()
              << QStringLiteral("Written: %1 to \"%2\".")
                     .arg(questions(summary.written), summary.path);
    }
    if (summary.picturesSkipped > 0)
        lines << QStringLiteral("Pictures not written: %1").arg(summary.picturesSkipped);
    // Here the place of an entry is the question's DBQ in the bank, where the import report gives
    // a line of the input file.
    if (!summary.leftOut.isEmpty())
        appendList(lines, QStringLiteral("Left out: %1").arg(questions(summary.leftOut.size())),
                   summary.leftOut, QStringLiteral("DBQ"));
    else
        lines << QStringLiteral("Left out: none");
    appendList(lines, QStringLiteral("Parts not written:"), summary.notes, QStringLiteral("DBQ"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace tobrin::fileutil
