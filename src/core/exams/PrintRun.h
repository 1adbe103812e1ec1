#pragma once

#include "data/Database.h"
#include "data/PrefsRecord.h"
#include "exams/PageSurface.h"
#include "exams/TestLayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tobrin {

class QuestionSet;

// The question editor's side of a print run: the questions in its current
// order, and the apply-order step that changes that order.
class PrintRunHost {
public:
    virtual ~PrintRunHost() = default;
    virtual Database& database() = 0;
    // Identifiers of the current query, in the current order.
    virtual QList<qint64> currentOrder() = 0;
    virtual QString sortClause() const = 0;
    // The text of the sort label (the main window's `lblsort`).
    virtual QString sortLabel() const = 0;
    // Sets the sort clause and description and applies the order. Throws DbError.
    virtual void applyOrder(const QString& clause, const QString& description) = 0;
    // The editor moves to its first record.
    virtual void moveFirst() = 0;
};

// A host over a question set of its own, for runs without the editor.
class QuestionSetPrintHost final : public PrintRunHost {
public:
    // `label` is the description of the set's current order.
    QuestionSetPrintHost(QuestionSet& set, const QString& label);

    Database& database() override;
    QList<qint64> currentOrder() override;
    QString sortClause() const override;
    QString sortLabel() const override { return m_label; }
    void applyOrder(const QString& clause, const QString& description) override;
    void moveFirst() override;

private:
    QuestionSet& m_set;
    QString m_label;
};

// Where the sets of a run go: one document per set.
class PrintDocuments {
public:
    virtual ~PrintDocuments() = default;
    // The page printer of set `set` (1 to 3), ready for its document.
    virtual PageSurface& begin(int set) = 0;
    // After the set: `complete` is false when it printed nothing or stopped.
    virtual void finish(int set, bool complete) = 0;
};

// What the print-test window asks a run for.
struct PrintRequest {
    TestHeading heading;
    PrintOptions options;
    int sets = 1;           // 1: current order; 2: and scramble 1; 3: and scramble 2
    bool printSome = false; // "Pr&int" a number of questions
    QString countText;      // that number, as typed
    PageFont font;          // name and size chosen for the page printer
};

namespace printrun {

inline constexpr const char* kPleaseOpenFile = "Please open file";
inline constexpr const char* kSetsNeedFullTest =
    "Sets Option Available only when printing full test";
inline constexpr const char* kOmitSpaceNeedsNoAnswers =
    "Omit Space for Answers option is valid only when not printing correct answers";
inline constexpr const char* kDialogTitle = "Print Options";
inline constexpr const char* kCancelled = "Printing was cancelled.";
inline constexpr const char* kAllQuestions = "All Questions";
inline constexpr const char* kDefaultFont = "Times New Roman";
inline constexpr int kDefaultFontSize = 12;

// Failure suffixes.
inline constexpr const char* kLoadSuffix = "loadprt";
inline constexpr const char* kRunSuffix = "prerr";
inline constexpr const char* kFirstSetSuffix = "FS";

// The orders of sets 2 and 3.
inline constexpr const char* kScramble1Clause = " order by Question.R1";
inline constexpr const char* kScramble1Label = "Sorted by Scramble 1";
inline constexpr const char* kScramble2Clause = " order by Question.R2";
inline constexpr const char* kScramble2Label = "Sorted by Scramble 2";

// The number of questions of a set: every record, unless a number is asked for
// and its text sorts above "0"; then that text as a whole number (halves to
// even). Text that is no number throws DbError ("Type mismatch: ...").
int questionCount(int records, bool printSome, const QString& countText);

// A printed test's date: "dddd, mmm d, yyyy", e.g. "Saturday, Mar 14, 2026".
QString printedDate(const QDate& date);

// The font the font dialog starts from: the preferences' name, or "Times New
// Roman" when it is empty or sorts at or before "0"; the preferences' size, or
// 12 when it is 0 or less.
PageFont presetFont(const PrefsRecord& prefs);

// The order set `set` is printed in: nothing for set 1, which keeps the
// order in force; the scrambled orders (R1, R2) for sets 2 and 3.
struct SetOrder {
    const char* clause;
    const char* label;
};
std::optional<SetOrder> setOrder(int set);

// The identifiers of one set as a run prints it: the first `count` of the
// host's current order.
QList<qint64> setQuestions(PrintRunHost& host, int count);

// The identifiers of set `set` (1 to 3) in the order a run prints them, from
// a host in the order set 1 was printed in: the set's order is applied (sets
// 2 and 3; the host keeps it), then the first `count`. Throws DbError.
QList<qint64> printedOrder(PrintRunHost& host, int set, int count);

// The PDF files of a run: the chosen name itself for one set; for two or
// three, the name with "-set1", "-set2", "-set3" before ".pdf". ".pdf" is
// added when the name lacks it.
QStringList pdfPaths(const QString& chosen, int sets);

} // namespace printrun

// One print run over the editor's question set: set 1 in the current order,
// then, with sets 2 and 3, the two scrambled orders, each its own document
// numbered from page 1 and question 1. The editor's order and sort label are
// put back afterwards.
//
// Failures are reported and the run goes on: set 1's with "FS" after the text,
// those of sets 2 and 3 and of apply order with the text alone; the layout
// adds its own suffixes. A PrintCancelled from the progress check ends the run
// after the order is put back.
class PrintRun {
public:
    using Report = std::function<void(const QString&)>;

    // Counts the questions to print now: throws DbError when the number typed
    // is not a number.
    PrintRun(PrintRunHost& host, const PrintRequest& request, Report report);

    int count() const { return m_count; }
    // Told the number of questions laid out so far and the total; may throw
    // PrintCancelled.
    void setProgress(std::function<void(int done, int total)> progress) {
        m_progress = std::move(progress);
    }
    PictureHolder& pictures() { return m_layout.pictures(); }

    void printSets(PrintDocuments& documents);

    // The text file of one set in the current order, or nothing (reported as
    // "No Questions for Selected Test") when there are no questions.
    std::optional<QByteArray> textFile();

private:
    QList<PrintQuestion> questionsNow();
    void printSet(int set, PrintDocuments& documents);

    PrintRunHost& m_host;
    PrintRequest m_request;
    Report m_report;
    TestLayout m_layout;
    int m_count = 0;
    int m_set = 1;
    std::function<void(int, int)> m_progress;
};

} // namespace tobrin
