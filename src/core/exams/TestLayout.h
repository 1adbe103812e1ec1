#pragma once

#include "exams/PageSurface.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace tobrin {

// What the print-test window's "Print Options" frame asks for.
struct PrintOptions {
    bool answers = false;      // "Print Correct &Answers"
    bool reference = false;    // "Print &Reference"
    bool pictures = true;      // "Print &Pictures"
    bool notes = false;        // "Print &Notes"
    bool omitQuestion = false; // "&Omit Question"
    bool omitSpace = false;    // "Omit &Space for Answers"
    bool instructions = false; // "Print Special &Instructions"
    bool answerKey = false;    // "Print Answer &Key": each set ends with its answer key
};

// The texts typed in the print-test window.
struct TestHeading {
    QString title;
    QString date;
    QString instructor;
    QString mcInstructions;
    QString tfInstructions;
    QString saInstructions;
};

// The fields of a question that a printed test uses. A field that is null in
// the file is empty here, or has no value where null and empty differ.
struct PrintQuestion {
    qint64 dbq = 0;
    QString question;
    std::array<QString, 5> answers; // A to E
    QString correct;
    QString qtype; // "mc", "tf", "sa"; any other text for a question without a type
    std::optional<QString> refCode;
    std::optional<QString> notes;
    std::optional<QString> reqComp;
    QString picName;
    double spaceAns = 0;  // inches
    double picHeight = 0; // inches; 0 when none
    double picWidth = 0;
};

// Rounds to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double v);

// The text a failure is shown with: the engine's or the system's own.
QString errorText(const std::exception& e);

// Thrown by a progress check to cancel a print run between pages. Not an error:
// nothing reports it.
struct PrintCancelled {};

// The question and answer blocks of a question, as printed or as written to
// the test text file (which ends the reference, the notes and the answer block
// with one line feed less).
enum class BlockStyle { Printed, TextFile };
QString questionBlock(const PrintQuestion& q, int number, const PrintOptions& options,
                      BlockStyle style);
QString answerBlock(const PrintQuestion& q, BlockStyle style);

// Lays out one set of a test on a page printer: the page header on every page,
// the top block, the special instructions, and each question with its picture,
// its answer space or its bold answer block, keeping a question, its picture
// and its answer block together on a page when they fit on one.
//
// Failures are reported through `report` and the set goes on, except where a
// failure stops the set: the header, composing a question and measuring a
// block report the error's text alone; word-wrapped printing adds "PT"; any
// other failure adds "PR" and stops the set.
class TestLayout {
public:
    using Report = std::function<void(const QString&)>;

    static constexpr const char* kNoQuestions = "No Questions for Selected Test";
    static constexpr const char* kWrapSuffix = "PT";
    static constexpr const char* kSetSuffix = "PR";
    static constexpr const char* kNameLine = "Name: ___________________________";
    static constexpr const char* kIdLine = "ID: ______________________________";
    static constexpr const char* kInstructionsHeading = "Special Instructions";
    static constexpr const char* kMcLabel = "Multiple Choice:  ";
    static constexpr const char* kTfLabel = "True/False:  ";
    static constexpr const char* kSaLabel = "Short Answer/Essay:  ";

    // Positions, in units of 1/1440 inch.
    static constexpr double kLeftMargin = 720;
    static constexpr double kBottomMargin = 1440;
    static constexpr double kHeaderBand = 720;
    static constexpr double kTopBlockX = 7000;
    static constexpr double kPictureX = 1440;
    static constexpr double kPictureGap = 100;
    static constexpr int kTabSpacing = 10;
    static constexpr int kInstructionIndent = 20;
    // A print size is a signed 16-bit count of units: 22 inches fit, 23 do not.
    static constexpr double kLargestPrintSize = 32767;

    TestLayout(const TestHeading& heading, const PrintOptions& options, Report report);

    // Called at every new page and before every question; it may throw
    // PrintCancelled to end the run there.
    void setProgress(std::function<void()> check) { m_progress = std::move(check); }
    // The pictures loaded so far (kept for the next sets of the run).
    PictureHolder& pictures() { return m_pictures; }
    // The set the next sets printed are, named in every page's header after
    // the title ("Unit 1 - Set 2") so that a set and its answer key can be
    // matched on paper; 0 names none.
    void setSetNumber(int set) { m_setNumber = set; }
    // The header's title: the test title, and the set when one is named.
    QString headerTitle() const;
    // The number of the question being laid out (1 for the first of a set).
    int questionNumber() const { return m_number; }

    enum class SetResult { Printed, NoQuestions, Stopped };
    // Prints one set, numbered from question 1, in the printer's current font,
    // and ends the document. `questions` are those to print, in order. With
    // the answer-key option the set's answer key follows from a new page.
    SetResult printSet(PageSurface& printer, const QList<PrintQuestion>& questions);

    // Height of a block on an off-screen surface: the Y its words reach from
    // Y = 0, wrapped like print but without page breaks, rounded and at most
    // one less than the page height.
    static double measure(PageSurface& measuring, const QString& block);

private:
    void header(bool newPage);
    void headerReported(bool newPage);
    void topOfFirstPage();
    void printWrapped(const QString& text);
    double measureReported(const QString& block);
    // The picture of the current question; P = 0 when it is not printed.
    void preparePicture(const PrintQuestion& q);
    void printQuestion(const PrintQuestion& q);
    // From a new page: the heading and one line per question, in set order.
    void printAnswerKey(const QList<PrintQuestion>& questions);
    bool pastBottom(double limit) const;

    TestHeading m_heading;
    int m_setNumber = 0;
    PrintOptions m_options;
    Report m_report;
    std::function<void()> m_progress;
    PictureHolder m_pictures;

    // Per set
    PageSurface* m_printer = nullptr;
    std::unique_ptr<MeasuringSurface> m_measuring;
    QHash<QString, double> m_measured; // heights of blocks measured in this set's font
    PageFont m_measuredFont;
    int m_number = 1;

    // Per question
    const QImage* m_picture = nullptr;
    double m_pictureHeight = 0;
    double m_pictureWidth = 0;
    double m_p = 0;
};

} // namespace tobrin
