#pragma once

#include "data/Database.h"
#include "results/ReportDocument.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tobrin::results {

// Which finished takings of a test an item analysis counts.
enum class TakingFilter {
    All,   // every finished taking
    First, // each student's first finished taking
    Last,  // each student's last finished taking
    Exams, // finished takings of the type "Exam"
};

// "all", "first", "last", "exams"; nothing for any other word.
std::optional<TakingFilter> takingFilterFromName(const QString& name);
QString takingFilterName(TakingFilter filter);
// As the window offers it: "All finished takings", "First taking per student", ...
QString takingFilterText(TakingFilter filter);

namespace itemtexts {
inline constexpr const char* kNotEnoughTakings = "not enough takings";
inline constexpr const char* kNoAnswerRow = "no answer";
inline constexpr const char* kFewQuestions = "not available: fewer than two questions";
inline constexpr const char* kSameScores = "not available: every taking has the same score";
inline constexpr const char* kNoVariation = "not available: the answers do not vary";
inline constexpr const char* kRestNoVariation = "not available: the rest scores do not vary";
} // namespace itemtexts

// A figure with its value, or the reason in words why it has none.
struct Figure {
    std::optional<double> value;
    QString reason;

    static Figure of(double v) { return {v, {}}; }
    static Figure missing(const char* why) { return {std::nullopt, QString::fromLatin1(why)}; }
    bool available() const { return value.has_value(); }
    // Up to three decimals, no trailing zeros, a minus sign and nothing else
    // in front of a negative number; the reason when there is no value.
    QString text() const;
};

// Rounds to three decimals and writes the plain decimal form ("0.25", "-0.5", "12").
QString figureNumber(double value);

struct ItemFlag {
    enum class Kind {
        TooHard,                // facility under 0.2
        TooEasy,                // facility over 0.9
        LowDiscrimination,      // discrimination from 0 up to 0.2
        NegativeDiscrimination, // discrimination under 0: a possible wrong key
        UnusedDistractor,       // an offered wrong answer nobody chose
        DistractorBeatsKey,     // the upper group chose a wrong answer more often than the key
    };
    Kind kind;
    QString word;   // short, for tables and the CSV file
    QString reason; // a sentence for the instructor
};

// How often one answer letter of a choice question was chosen, or, in the
// row of noAnswer, how many takings gave no answer or were not shown it.
struct DistractorRow {
    QChar letter; // none in the row of noAnswer
    bool key = false;
    int overall = 0;
    int upper = 0;
    int lower = 0;
    bool noAnswer = false;

    // The letter, or "no answer".
    QString label() const;
};

// A taking that was not shown a question counts as not having it right, in
// every figure: the share right is over all takings counted.
struct ItemStatistics {
    qint64 dbq = 0;
    int seen = 0;          // takings that were shown the question
    int right = 0;         // of them, answered right
    int unanswered = 0;    // no answer given (counted as not right)
    int ungraded = 0;      // answered, not yet graded (counted as not right)
    Figure facility;       // share right of all takings
    Figure sd;             // of the right (1) / not right (0) values, divisor n - 1
    Figure pointBiserial;  // correlation with the taking's number right
    Figure discrimination; // correlation with the rest: the number right without this question
    Figure upperLower;     // share right in the upper 27 % minus share right in the lower 27 %
    bool choice = false;   // multiple choice or true/false
    QChar key;             // for a choice question
    // The offered letters, A first, then the takings without an answer
    // (unanswered or not shown it) when there are any.
    QList<DistractorRow> distractors;
    QList<ItemFlag> flags;

    QStringList flagWords() const;
};

// What the item analysis of one test says. A taking's score is the score its
// history row records (right / number of questions, in percent; none counts
// as 0), the score the statistics and the history show.
struct ItemAnalysis {
    QString testName;
    TakingFilter filter = TakingFilter::All;
    int takings = 0;
    // "not enough takings" when fewer than two takings count: then no figure
    // and no question has a value.
    QString problem;
    Figure mean, median, sd, skewness, kurtosis, kr20, sem;
    int unanswered = 0;
    int ungraded = 0;
    QList<double> scores;        // one per taking, in taking order
    QList<ItemStatistics> items; // by DBQ
    // The question-bank file that most takings name, and why it could not be
    // read (empty when it was read).
    QString bankPath;
    QString bankProblem;

    const ItemStatistics* item(qint64 dbq) const;
};

// The answers a choice question offers, by DBQ: "AB" for true/false, the
// letters with an answer text for multiple choice. Questions of other types
// or not in the file are left out. Opens the file read-only; throws DbError.
QHash<qint64, QString> offeredAnswers(const QString& bankPath);

// The text of question `dbq` of the file `bankPath`. Throws DbError when the
// file cannot be read or has no such question.
QString questionText(const QString& bankPath, qint64 dbq);

// The item analysis of `testName` (letter case ignored) from the results
// database. Reads the question bank its takings name for the answers each
// choice question offers; when that file cannot be read, the letters chosen
// or keyed stand for them and bankProblem says why. Throws DbError.
//
// The takings' responses are read in runs, shared out among up to one thread
// per core, each with a connection of its own; `runs` fixes how many runs
// (0: one per 250 takings).
ItemAnalysis analyseItems(Database& results, const QString& testName,
                          TakingFilter filter = TakingFilter::All, int runs = 0);

// Scores counted in `bins` equal ranges of 0 to 100; 100 goes in the last.
QList<int> scoreHistogram(const QList<double>& scores, int bins = 10);

// The CSV file of the per-question table: DBQ, seen, facility, sd,
// discrimination, upper_lower, flags. Written whole or not at all. Throws DbError.
void writeItemAnalysisCsv(const ItemAnalysis& analysis, const QString& path);

// The printed analysis: test figures, the table of questions, the flags with
// their reasons and the answer tables of the choice questions.
ReportDocument itemAnalysisReport(const ItemAnalysis& analysis);

// The test figures as (name, value) in the order tobrin-cli prints them.
QList<QPair<QString, QString>> testFigures(const ItemAnalysis& analysis);

// The test figures with their labels as the window and the printed analysis
// show them, followed by the counts of unanswered and ungraded responses.
QList<QPair<QString, QString>> figureRows(const ItemAnalysis& analysis);

} // namespace tobrin::results
