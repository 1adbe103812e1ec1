/*
 * Prints up to three sets of one test, each from the same host but in its own order. The PrintRun
 * constructor fixes the question count; printSets then has each set's questions loaded in the
 * host's order of that moment, laid out on the surface PrintDocuments supplies, and its document
 * finished. Sets 2 and 3 change the host's order, which is shared with the caller, so it is saved
 * first and put back at the end. The printrun functions hold the rules for counts, orders and file
 * names.
 */
#include "exams/PrintRun.h"

#include "authoring/QuestionSet.h"
#include "data/DbError.h"
#include "exams/PrintQuestions.h"
#include "exams/TestTextFile.h"

#include <QLocale>

#include <climits>

namespace tobrin {

namespace {

QString latin(const char* s) {
    return QString::fromLatin1(s);
}

} // namespace

// ---- Host over a question set ------------------------------------------------------

QuestionSetPrintHost::QuestionSetPrintHost(QuestionSet& set, const QString& label)
    : m_set(set), m_label(label) {}

Database& QuestionSetPrintHost::database() {
    return m_set.database();
}

QList<qint64> QuestionSetPrintHost::currentOrder() {
    return m_set.identifiers();
}

QString QuestionSetPrintHost::sortClause() const {
    return m_set.sortClause();
}

// The label changes last, so it keeps describing the old order if setting the source or refreshing
// throws.
void QuestionSetPrintHost::applyOrder(const QString& clause, const QString& description) {
    m_set.setSource(m_set.testName(), clause);
    m_set.refresh();
    m_label = description;
}

void QuestionSetPrintHost::moveFirst() {
    m_set.moveFirst();
}

// ---- Rules of the print-test window ----------------------------------------------------

namespace printrun {

int questionCount(int records, bool printSome, const QString& countText) {
    // This compares text, not numbers: an empty count, "0" or "-5" means every record, while "00"
    // sorts after "0" and goes on to give 0 questions.
    if (!printSome || !(countText > QLatin1String("0")))
        return records;
    bool ok = false;
    const double n = QLocale::c().toDouble(countText.trimmed(), &ok);
    if (!ok)
        throw DbError(
            QStringLiteral("Type mismatch: \"%1\" is not a whole number.").arg(countText));
    const double rounded = roundHalfEven(n);
    // The limits are checked while the value is still a double, so a huge number never reaches the
    // cast to int, where it would overflow.
    if (rounded <= 0)
        return 0;
    // More than there are prints what there is.
    return rounded >= records ? records : static_cast<int>(rounded);
}

// The locale is fixed so that day and month names stay English whatever the system language.
QString printedDate(const QDate& date) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date, QStringLiteral("dddd, MMM d, yyyy"));
}

PageFont presetFont(const PrefsRecord& prefs) {
    PageFont f;
    f.name = prefs.fontName.isEmpty() || prefs.fontName <= QLatin1String("0") ? latin(kDefaultFont)
                                                                              : prefs.fontName;
    f.size = prefs.fontSize <= 0 ? kDefaultFontSize : prefs.fontSize;
    return f;
}

std::optional<SetOrder> setOrder(int set) {
    if (set == 2)
        return SetOrder{kScramble1Clause, kScramble1Label};
    if (set == 3)
        return SetOrder{kScramble2Clause, kScramble2Label};
    return std::nullopt;
}

QList<qint64> setQuestions(PrintRunHost& host, int count) {
    return host.currentOrder().mid(0, count);
}

// The order is applied to the whole set before the cut, so with a count below the full test a
// scrambled set can hold other questions than set 1.
QList<qint64> printedOrder(PrintRunHost& host, int set, int count) {
    if (const std::optional<SetOrder> order = setOrder(set))
        host.applyOrder(latin(order->clause), latin(order->label));
    return setQuestions(host, count);
}

QStringList pdfPaths(const QString& chosen, int sets) {
    QString path = chosen;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (sets <= 1)
        return {path};
    // The path ends in four characters of suffix by now, and their letter case is kept: "exam.PDF"
    // with two sets gives "exam-set1.PDF" and "exam-set2.PDF".
    const QString stem = path.chopped(4);
    const QString suffix = path.right(4);
    QStringList out;
    for (int s = 1; s <= sets; ++s)
        out << stem + QStringLiteral("-set%1").arg(s) + suffix;
    return out;
}

} // namespace printrun

// ---- Run -------------------------------------------------------------------------------

PrintRun::PrintRun(PrintRunHost& host, const PrintRequest& request, Report report)
    : m_host(host), m_request(request), m_report(std::move(report)),
      m_layout(request.heading, request.options, m_report) {
    // printSets relies on this range: it dereferences setOrder(set), which has a value for 2 and 3
    // only.
    m_request.sets = std::clamp(m_request.sets, 1, 3);
    m_count = printrun::questionCount(static_cast<int>(m_host.currentOrder().size()),
                                      m_request.printSome, m_request.countText);
    // Sets already passed count in full: at question 5 of set 2, with 20 questions in each of 3
    // sets, this reports 24 of 60. The callback holds this, so the run must stay at its address
    // while the layout can call it.
    m_layout.setProgress([this] {
        if (m_progress)
            m_progress((m_set - 1) * m_count + m_layout.questionNumber() - 1,
                       m_count * m_request.sets);
    });
}

// The host is asked again on each call, so an order applied just before takes effect, while the
// count stays as the constructor set it.
QList<PrintQuestion> PrintRun::questionsNow() {
    return printquestions::load(m_host.database(), printrun::setQuestions(m_host, m_count));
}

void PrintRun::printSet(int set, PrintDocuments& documents) {
    m_set = set;
    // Loading comes before begin(), so a failed read opens no document for the set.
    const QList<PrintQuestion> questions = questionsNow();
    PageSurface& printer = documents.begin(set);
    // With more than one set each header names its set.
    m_layout.setSetNumber(m_request.sets > 1 ? set : 0);
    printer.setFont(m_request.font);
    printer.setBold(false);
    printer.setUnderline(false);
    bool complete = false;
    try {
        complete = m_layout.printSet(printer, questions) == TestLayout::SetResult::Printed;
    } catch (const PrintCancelled&) {
        // The document is closed as incomplete before the cancellation travels on, so that its
        // holder can tell it from a finished set.
        documents.finish(set, false);
        throw;
    }
    documents.finish(set, complete);
}

void PrintRun::printSets(PrintDocuments& documents) {
    // Both are read before any applyOrder call, which replaces them in the host.
    const QString clause = m_host.sortClause();
    const QString label = m_host.sortLabel();

    try {
        // Set 1 uses the order already in force, so nothing needs putting back if the run ends
        // here.
        printSet(1, documents);
        m_host.moveFirst();
    } catch (const std::exception& e) {
        m_report(errorText(e) + latin(printrun::kFirstSetSuffix));
    }

    // The order in force before the run comes back, however the run ends.
    auto restore = [&] {
        // A failure to restore is reported, not thrown: from the cancel handler below it would
        // otherwise replace the PrintCancelled about to be rethrown.
        try {
            m_host.applyOrder(clause, label);
        } catch (const std::exception& e) {
            m_report(errorText(e));
        }
    };
    try {
        for (int set = 2; set <= m_request.sets; ++set) {
            const printrun::SetOrder order = *printrun::setOrder(set);
            try {
                m_host.applyOrder(latin(order.clause), latin(order.label));
            } catch (const std::exception& e) {
                m_report(errorText(e));
                continue; // never a scrambled set in the wrong order
            }
            try {
                printSet(set, documents);
                m_host.moveFirst();
            } catch (const std::exception& e) {
                m_report(errorText(e));
            }
        }
    } catch (const PrintCancelled&) {
        // A run of one set never applied an order, so the host is left alone.
        if (m_request.sets > 1)
            restore();
        throw;
    }
    if (m_request.sets > 1)
        restore();
}

std::optional<QByteArray> PrintRun::textFile() {
    m_set = 1;
    const QList<PrintQuestion> questions = questionsNow();
    // The list is also empty when the count is 0 or when none of the identifiers has a row any
    // more.
    if (questions.isEmpty()) {
        m_report(latin(TestLayout::kNoQuestions));
        return std::nullopt;
    }
    return testtext::compose(m_request.heading, m_request.options, questions);
}

} // namespace tobrin
