/*
 * Turns a test's questions into text blocks and lays them out, one set at a time, on a page
 * surface. For each question, printSet composes the blocks, measures them on an off-screen surface
 * and then decides whether to start a new page before anything is painted. Measuring and printing
 * share one word-wrapping routine, so the height used for the page decision follows the same rules
 * as the print. The surface's current position and bold state carry from step to step, and the
 * number and picture of the current question are kept in members. Most steps catch and report
 * their own errors so that the set goes on; what they let through ends it in printSet.
 */
#include "exams/TestLayout.h"

#include "data/DbError.h"
#include "exams/AnswerKey.h"

#include <cmath>

namespace tobrin {

namespace {

constexpr double kUnitsPerInch = 1440;

QString latin(const char* s) {
    return QString::fromLatin1(s);
}

// An answer text that is printed: neither empty nor a single blank.
bool printable(const QString& answer) {
    return !answer.isEmpty() && answer != QLatin1String(" ");
}

// Steps 2a to 2d of word-wrapped printing: words, blanks, line feeds and tabs of
// `text` from the current position. `pageBreak` runs when a wrapped line lies
// below the bottom limit; without it the words never leave the page.
void layWords(PageSurface& s, const QString& text, const std::function<void()>* pageBreak) {
    // The right margin is as wide as the left one.
    const double right = s.scaleWidth() - TestLayout::kLeftMargin;
    const double bottom = s.scaleHeight() - TestLayout::kBottomMargin;
    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && chars[i].unicode() > 32)
            ++i;
        // The word is empty only when the text starts with a blank or control character, since the
        // loop below consumes every such character before the next word.
        const QString word = text.mid(start, i - start);
        // A word wider than the whole line is not split: it moves to a new line and runs past the
        // right margin.
        if (s.currentX() + s.textWidth(word) > right) {
            s.endLine();
            if (pageBreak && s.currentY() > bottom)
                (*pageBreak)();
            else
                s.setCurrentX(TestLayout::kLeftMargin);
        }
        // Covers the start of a text, a line feed and a page break, which can all leave the
        // position left of the margin.
        if (s.currentX() < TestLayout::kLeftMargin)
            s.setCurrentX(TestLayout::kLeftMargin);
        s.print(word);
        // Each blank counts, so indents and double spaces in the text survive; blanks are not
        // tested against the right margin, only the next word is.
        for (; i < n && chars[i].unicode() <= 32; ++i) {
            switch (chars[i].unicode()) {
            case ' ':
                s.print(QStringLiteral(" "));
                break;
            case '\n':
                s.endLine();
                break;
            case '\t': {
                // Tab stops every ten widths of "0", counted from the left margin.
                const double w = s.textWidth(QStringLiteral("0"));
                // Without a usable width the division below has no meaning, so the tab is dropped.
                if (w <= 0)
                    break;
                // Moves to the next stop, never staying on the current one: at 13 widths k = 13
                // and r = 3 give 20, and at exactly 10 widths r = 0 gives 20 as well. Left of the
                // margin, k = -3 gives r = -3 and so stop 10.
                const auto k = static_cast<long long>(
                    roundHalfEven((s.currentX() - TestLayout::kLeftMargin) / w));
                const long long r = k % TestLayout::kTabSpacing; // takes the sign of k
                s.setCurrentX(TestLayout::kLeftMargin +
                              w * static_cast<double>(k - r + TestLayout::kTabSpacing));
                break;
            }
            default: // CR and other control codes are skipped
                break;
            }
        }
    }
}

} // namespace

// A DbError carries its text as a QString; other exceptions have only the bytes of what(), read in
// the system's local encoding.
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

double roundHalfEven(double v) {
    const double r = std::round(v);
    // std::round takes halves away from zero, so exact halves go through v / 2: 2.5 becomes 2 *
    // round(1.25) = 2, and 3.5 becomes 2 * round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

// The number is always there, even when the question is omitted, so that the reference and notes
// can still be matched to it.
QString questionBlock(const PrintQuestion& q, int number, const PrintOptions& options,
                      BlockStyle style) {
    QString s = QString::number(number) + QLatin1Char('.');
    if (!options.omitQuestion) {
        s += QStringLiteral("  ") + q.question + QStringLiteral("\n\n");
        static const char* const kLabels[5] = {"     A.  ", "     B.  ", "     C.  ", "     D.  ",
                                               "     E.  "};
        // Labels go by position, not by count: with B empty the list reads A, C, D, so the letters
        // still agree with the stored correct answer.
        for (size_t i = 0; i < q.answers.size(); ++i)
            if (printable(q.answers[i]))
                s += latin(kLabels[i]) + q.answers[i] + QLatin1Char('\n');
    }
    const QString end = style == BlockStyle::Printed ? QStringLiteral("\n") : QString();
    // Tests for a value, not for text: a reference that is present but empty still prints its
    // label.
    if (options.reference && q.refCode)
        s += QStringLiteral("\nReference : ") + *q.refCode + end;
    if (options.notes && q.notes)
        s += QStringLiteral("\nNotes : ") + *q.notes + end;
    // Only the text file needs this, because the word wrapping skips carriage returns when
    // printing.
    if (style == BlockStyle::TextFile)
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// The result always holds at least the "Correct Answer:" line, so printQuestion can take an empty
// string to mean that no answer block is wanted. The answer stays a single blank when the correct
// letter names an unprinted answer or nothing matches.
QString answerBlock(const PrintQuestion& q, BlockStyle style) {
    QString answer = QStringLiteral(" ");
    static const QString kLetters = QStringLiteral("ABCDE");
    // Only one capital letter A to E matches; the size check also keeps at(0) off an empty string.
    const auto letter = q.correct.size() == 1 ? kLetters.indexOf(q.correct.at(0)) : -1;
    if (letter >= 0 && printable(q.answers[static_cast<size_t>(letter)]))
        answer = QStringLiteral("(%1) ").arg(q.correct) + q.answers[static_cast<size_t>(letter)];
    else if ((q.correct == QLatin1String("s") || q.correct == QLatin1String("x")) && q.reqComp)
        answer = *q.reqComp;
    return QStringLiteral("\n       Correct Answer:\n") + answer +
           (style == BlockStyle::Printed ? QStringLiteral("\n\n") : QStringLiteral("\n"));
}

// ---- Layout ------------------------------------------------------------------------------

TestLayout::TestLayout(const TestHeading& heading, const PrintOptions& options, Report report)
    : m_heading(heading), m_options(options), m_report(std::move(report)) {}

bool TestLayout::pastBottom(double limit) const {
    return m_printer->currentY() > limit;
}

// The progress check runs after the page has been started, and PrintCancelled thrown there passes
// through the handlers in this class, which catch only std::exception.
void TestLayout::header(bool newPage) {
    PageSurface& p = *m_printer;
    if (newPage) {
        p.newPage();
        if (m_progress)
            m_progress();
    }
    // The header may interrupt a bold answer block, which goes on in bold below it.
    const bool boldBefore = p.font().bold;
    p.endLine();
    const QString title = headerTitle();
    // Centres the title's height within the header band at the top of the page.
    p.setCurrentY((kHeaderBand - p.textHeight(title)) / 2);
    p.setCurrentX((p.scaleWidth() - p.textWidth(title)) / 2);
    p.setBold(true);
    p.print(title);
    const QString page = QStringLiteral("Page ") + QString::number(p.pageNumber());
    p.setCurrentX(p.scaleWidth() - (p.textWidth(page) + kLeftMargin));
    p.print(page, PageSurface::Line::End);
    p.endLine();
    p.setBold(boldBefore);
}

QString TestLayout::headerTitle() const {
    if (m_setNumber <= 0)
        return m_heading.title;
    const QString set = QStringLiteral("Set ") + QString::number(m_setNumber);
    return m_heading.title.isEmpty() ? set : m_heading.title + QStringLiteral(" - ") + set;
}

// After a failure the page goes on without its full header, and bold is put back because header()
// may have stopped between its two setBold calls.
void TestLayout::headerReported(bool newPage) {
    const bool boldBefore = m_printer->font().bold;
    try {
        header(newPage);
    } catch (const std::exception& e) {
        m_printer->setBold(boldBefore);
        m_report(errorText(e));
    }
}

void TestLayout::topOfFirstPage() {
    PageSurface& p = *m_printer;
    using Line = PageSurface::Line;
    // The first page is already there, so the header is drawn without starting a new one.
    headerReported(false);
    p.setCurrentX(kTopBlockX);
    p.print(m_heading.date, Line::End);
    p.setCurrentX(kTopBlockX);
    p.print(QStringLiteral("Instructor: ") + m_heading.instructor, Line::End);
    p.endLine();
    p.setCurrentX(kTopBlockX);
    p.print(latin(kNameLine), Line::End);
    p.endLine();
    p.setCurrentX(kTopBlockX);
    p.print(latin(kIdLine), Line::End);
    p.endLine();
    if (!m_options.instructions)
        return;
    const QString heading = latin(kInstructionsHeading);
    p.setCurrentX((p.scaleWidth() - p.textWidth(heading)) / 2);
    p.setUnderline(true);
    p.print(heading, Line::End);
    p.setUnderline(false);
    p.endLine();
    const std::pair<const char*, const QString*> lines[] = {{kMcLabel, &m_heading.mcInstructions},
                                                            {kTfLabel, &m_heading.tfInstructions},
                                                            {kSaLabel, &m_heading.saInstructions}};
    for (const auto& [label, text] : lines) {
        p.setCurrentX(kLeftMargin);
        // An instruction without text takes up no line.
        if (!text->isEmpty()) {
            p.print(QString(kInstructionIndent, QLatin1Char(' ')));
            p.print(latin(label) + *text, Line::End);
        }
    }
    p.setCurrentX(kLeftMargin);
    p.endLine();
}

// Prints a block from the left margin, first moving to a new page if the position is already below
// the limit. Errors end only this block; those of a header are caught in headerReported and so do
// not get the suffix.
void TestLayout::printWrapped(const QString& text) {
    try {
        PageSurface& p = *m_printer;
        const double bottom = p.scaleHeight() - kBottomMargin;
        p.setCurrentX(kLeftMargin);
        if (p.currentY() > bottom)
            headerReported(true);
        const std::function<void()> pageBreak = [this] { headerReported(true); };
        layWords(p, text, &pageBreak);
    } catch (const std::exception& e) {
        m_report(errorText(e) + latin(kWrapSuffix));
    }
}

double TestLayout::measure(PageSurface& measuring, const QString& block) {
    measuring.setCurrentX(kLeftMargin);
    measuring.setCurrentY(0);
    layWords(measuring, block, nullptr);
    // The cap keeps the height of a block longer than a page below the page height.
    return std::min(roundHalfEven(measuring.currentY()), measuring.scaleHeight() - 1);
}

double TestLayout::measureReported(const QString& block) {
    try {
        // Heights hold for one font only, so a change of font empties the cache. Otherwise they
        // outlast the set, and an answer block, which has no number in it, is found again wherever
        // its question stands in a later set.
        if (!(m_measuring->font() == m_measuredFont)) {
            m_measured.clear();
            m_measuredFont = m_measuring->font();
        }
        auto it = m_measured.constFind(block);
        if (it == m_measured.constEnd())
            it = m_measured.insert(block, measure(*m_measuring, block));
        return it.value();
    } catch (const std::exception& e) {
        m_report(errorText(e));
        // A height of 0 lets the question go on; printWrapped then breaks the page where needed.
        // The failure is not cached, so the next request measures again.
        return 0;
    }
}

void TestLayout::preparePicture(const PrintQuestion& q) {
    // Cleared first, so that each early return leaves the question without a picture instead of
    // with the previous one's.
    m_p = 0;
    m_picture = nullptr;
    if (!m_options.pictures || q.picName.isEmpty())
        return;
    PageSurface& p = *m_printer;
    if (pastBottom(p.scaleHeight() - kBottomMargin))
        headerReported(true);
    try {
        const QImage& picture = m_pictures.load(q.picName);
        const QSizeF natural = m_pictures.naturalSize(picture);
        // Stored sizes are rounded to whole inches, so 2.5 gives 2 inches or 2880 units. Height
        // and width are chosen separately: one can be stored while the other is the picture's
        // natural size.
        const double height =
            q.picHeight > 0 ? roundHalfEven(q.picHeight) * kUnitsPerInch : natural.height();
        const double width =
            q.picWidth > 0 ? roundHalfEven(q.picWidth) * kUnitsPerInch : natural.width();
        // 22 inches are 31680 units and pass; 23 inches are 33120 and do not.
        if (height > kLargestPrintSize || width > kLargestPrintSize)
            throw DbError(QStringLiteral("Overflow: the picture \"%1\" would print larger than "
                                         "22 inches.")
                              .arg(q.picName));
        // Points into m_pictures, which owns the image.
        m_picture = &picture;
        m_pictureHeight = height;
        m_pictureWidth = width;
        // Set last, since a value above 0 is what tells printQuestion to paint. It includes the
        // gap below the picture.
        m_p = height + kPictureGap;
    } catch (const DbError& e) {
        m_report(e.message());
        return;
    }
    p.endLine();
    if (pastBottom(p.scaleHeight() - kBottomMargin))
        headerReported(true);
}

void TestLayout::printQuestion(const PrintQuestion& q) {
    PageSurface& p = *m_printer;
    const double h = p.scaleHeight();

    QString block;
    QString answers;
    // The question block comes first, so a failure in the answer block still leaves the question
    // to print.
    try {
        block = questionBlock(q, m_number, m_options, BlockStyle::Printed);
        if (m_options.answers)
            answers = answerBlock(q, BlockStyle::Printed);
    } catch (const std::exception& e) {
        m_report(errorText(e));
    }
    // Must come before the page decision below, which uses m_p, and may itself start a new page.
    preparePicture(q);

    const double m = measureReported(block);
    // The answer block stays on the page of its question, unless the two
    // together would not fit on any page; then the answer block follows on
    // as far as it must.
    const double mk = answers.isEmpty() ? 0 : measureReported(answers);
    const double pageRoom = h - kHeaderBand - kBottomMargin;
    // With h = 15840 the room is 13680. A picture of 3000, a question of 2000 and an answer of 500
    // fit, so all are kept together and a new page starts when Y is beyond 15840 - 3000 - 2500 -
    // 1440 = 8900.
    const double kept = m_p + m + mk <= pageRoom ? m + mk : m;
    if (p.currentY() > h - m_p - kept - kBottomMargin)
        headerReported(true);
    else
        p.setCurrentX(kLeftMargin);

    if (m_p > 0) {
        p.paintPicture(*m_picture, kPictureX, p.currentY(), m_pictureWidth, m_pictureHeight);
        // Advances by exactly m_p, the amount reserved above.
        p.setCurrentY(p.currentY() + m_pictureHeight + kPictureGap);
    }
    printWrapped(block);

    // Blank space for writing is left only when the answers are not printed. Space that crosses
    // the bottom limit ends with the page; the rest is not carried over.
    if (!m_options.answers && !m_options.omitSpace && q.spaceAns > 0) {
        p.setCurrentY(p.currentY() + kUnitsPerInch * q.spaceAns);
        if (p.currentY() > h - kBottomMargin)
            headerReported(true);
        else
            p.setCurrentX(kLeftMargin);
    }

    if (!answers.isEmpty()) {
        // Tested again because a question and answer too long for one page were not kept together
        // above.
        if (p.currentY() > h - mk - kBottomMargin)
            headerReported(true);
        else
            p.setCurrentX(kLeftMargin);
        p.setBold(true);
        printWrapped(answers);
        // Reached even when printing the block fails, since printWrapped reports its errors
        // instead of passing them on.
        p.setBold(false);
    }

    ++m_number;
    p.endLine();
}

void TestLayout::printAnswerKey(const QList<PrintQuestion>& questions) {
    PageSurface& p = *m_printer;
    // The header names the set, so the key is matched with it on paper.
    headerReported(true);
    const QString heading = latin(answerkey::kHeading);
    p.setCurrentX((p.scaleWidth() - p.textWidth(heading)) / 2);
    p.setBold(true);
    p.print(heading, PageSurface::Line::End);
    p.setBold(false);
    p.endLine();
    // Counts on its own from 1 and agrees with the printed numbers, because printQuestion raises
    // m_number once per question in the same order.
    int number = 1;
    for (const PrintQuestion& q : questions) {
        printWrapped(answerkey::keyLine(number++, q));
        p.endLine();
    }
}

TestLayout::SetResult TestLayout::printSet(PageSurface& printer,
                                           const QList<PrintQuestion>& questions) {
    // The surface is borrowed and must live until the call returns.
    m_printer = &printer;
    m_measuring = std::make_unique<MeasuringSurface>(printer);
    // Only name and size are copied, so a bold or underlined state left on the printer does not
    // reach the measurements.
    PageFont measuringFont;
    measuringFont.name = printer.font().name;
    measuringFont.size = printer.font().size;
    m_measuring->setFont(measuringFont);
    m_number = 1;

    // Returns before anything is printed, so no document is ended either.
    if (questions.isEmpty()) {
        m_report(latin(kNoQuestions));
        return SetResult::NoQuestions;
    }
    try {
        topOfFirstPage();
        for (const PrintQuestion& q : questions) {
            if (m_progress)
                m_progress();
            printQuestion(q);
        }
        if (m_options.answerKey)
            printAnswerKey(questions);
        // Inside the try, so a failure to end the document also counts as a stopped set. After an
        // earlier failure or a cancellation it is not called, and closing the output is left to
        // the caller.
        printer.endDocument();
    } catch (const std::exception& e) {
        m_report(errorText(e) + latin(kSetSuffix));
        return SetResult::Stopped;
    }
    return SetResult::Printed;
}

} // namespace tobrin
