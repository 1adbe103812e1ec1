// GIFT: questions as plain text, one question a paragraph.
//   // a comment line
//   $CATEGORY: $course$/top/Unit 1
//
//   // tobrin-test:Unit 2
//   ::title::[format]question text {=right ~[format]wrong ####[format]general feedback}
// Special characters ~ = # { } : are escaped with a backslash; \n is a line
// break and \\ a backslash. A format marker ([html], [plain], [markdown],
// [moodle]) may begin the question text, an answer or a feedback; an answer
// or feedback without one takes the question's. Comment lines "// tobrin-..."
// in a question's paragraph carry the fields GIFT has no place for.
#include "formats/Interchange.h"
#include "formats/InterchangeText.h"

#include <QRegularExpression>

namespace tobrin::interchange {

namespace {

// Square brackets are not among these, so escaping does not protect a text that begins like a
// format marker; the writing code puts [plain] in front instead.
bool isSpecial(QChar c) {
    return c == u'~' || c == u'=' || c == u'#' || c == u'{' || c == u'}' || c == u':';
}

// The position of `what` in `s` from `from`, not escaped by a backslash; -1
// when none.
qsizetype findUnescaped(const QString& s, QStringView what, qsizetype from = 0) {
    // A backslash takes the character after it out of the search, whatever that is. In a\{b{ the
    // search for { passes index 2 and returns 4. The start must not lie between a backslash and
    // its character, or an escaped one would be found.
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (QStringView(s).mid(i, what.size()) == what)
            return i;
    }
    return -1;
}

// The reverse of escape(), in one pass, so that \\n gives a backslash and an n, not a line break.
// A backslash before any other character, or at the very end, is kept as it stands.
QString unescape(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\' && i + 1 < s.size()) {
            const QChar next = s.at(i + 1);
            if (isSpecial(next) || next == u'\\') {
                out += next;
                ++i;
                continue;
            }
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The result holds no CR or LF, so an escaped text stays on one line and cannot start a new
// paragraph for paragraphs(). Backslashes are doubled, as unescape() would otherwise join them to
// the next character.
QString escape(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isSpecial(c) || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c == u'\r') {
            // A line end is one GIFT line break, whatever its characters.
            if (i + 1 >= s.size() || s.at(i + 1) != u'\n')
                out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

// The format marker at the start of a text, taken off it: "html", "plain",
// "markdown" or "moodle"; `fallback` when the text has none.
QString takeFormat(QString& text, const QString& fallback) {
    // The marker counts only at the very first character, so callers trim the text beforehand.
    // From "[HTML]Hi" the caller is left with "Hi" and gets "html".
    static const QRegularExpression marker(QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = marker.match(text);
    if (!m.hasMatch())
        return fallback;
    text = text.mid(m.capturedLength());
    return m.captured(1).toLower();
}

// A text of a written format: as GIFT text, marked as plain when it would
// otherwise be read as beginning with a format marker.
QString written(const QString& text) {
    // The probe is trimmed because the reading side trims before it looks for a marker.
    // takeFormat() shortens only this copy; the text itself is written whole, so "[html] tag"
    // becomes "[plain][html] tag".
    QString probe = text.trimmed();
    const bool marked = !takeFormat(probe, QString()).isEmpty();
    return (marked ? QStringLiteral("[plain]") : QString()) + escape(text);
}

// The text of an answer or feedback read in the format `format`.
QString readText(const QString& raw, const QString& format) {
    // Escapes are undone before HTML is converted, since a tag's own "=" or "#" may be escaped in
    // the file. Formats other than html are kept as typed. The second trim removes blanks that the
    // conversion may leave.
    const QString text = unescape(raw).trimmed();
    return format == QLatin1String("html") ? htmlToPlainText(text).trimmed() : text;
}

// One answer as read. The feedback is kept only so that readAnswerBlock() can note that it was
// left out; it does not reach the item.
struct Answer {
    bool right = false;
    QString text;
    QString feedback;
};

enum class Kind { Essay, TrueFalse, Choices, Refused };

// One paragraph with its comment lines removed. Its lines are joined by a single line feed
// whatever the file used, and line is the number, from 1, of the first line that is not a comment.
struct Block {
    QString text;
    qint64 line = 0;
    QStringList carried; // the "tobrin-" comment lines, without the "//"
};

// Splits the text into paragraphs: blank lines separate questions, comment
// lines (first non-blank characters "//") are dropped, except that those
// that carry fields are kept aside with their paragraph.
QList<Block> paragraphs(const QString& text) {
    QList<Block> blocks;
    Block current;
    qint64 lineNo = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // Position n is allowed so that a last line without a line end is still handled; the break
    // below ends the loop there.
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        const QStringView line = QStringView(text).mid(pos, end - pos);
        ++lineNo;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            if (!current.text.isEmpty())
                blocks << current;
            // The reset also drops carried comment lines that a blank line parts from their
            // question.
            current = Block();
        } else if (trimmed.startsWith(QLatin1String("//"))) {
            const QStringView comment = trimmed.mid(2).trimmed();
            if (comment.startsWith(QLatin1String("tobrin-"), Qt::CaseInsensitive))
                current.carried << comment.toString();
        } else {
            // Comment lines do not set the line number, so a message points at the question's own
            // first line.
            if (current.text.isEmpty())
                current.line = lineNo;
            else
                current.text += u'\n';
            current.text += line;
        }
        if (end >= n)
            break;
        pos = end + 1;
        // CR LF is one line end. Taken as two it would add an empty line after each line and split
        // every paragraph.
        if (text.at(end) == u'\r' && pos < n && text.at(pos) == u'\n')
            ++pos;
    }
    if (!current.text.isEmpty())
        blocks << current;
    return blocks;
}

// Reads the answers of a block like "=a ~b ~%0%c#feedback". Returns an empty
// reason when they can be read.
QString readAnswers(const QString& body, QList<Answer>& answers, bool& sawWrong,
                    const QString& format) {
    // Matches a weight at the start of an answer, such as %100% or %-33.3%, and captures the
    // number without its percent signs.
    static const QRegularExpression weight(QStringLiteral("^%(-?[0-9]+(?:\\.[0-9]*)?)%"));
    qsizetype i = 0;
    const qsizetype n = body.size();
    while (i < n && body.at(i).isSpace())
        ++i;
    // With this check, and the inner loop stopping only at "=", "~" or the end, the character read
    // as a marker is one of those two on each pass.
    if (i < n && body.at(i) != u'=' && body.at(i) != u'~')
        return QStringLiteral("The answers cannot be read.");
    while (i < n) {
        const QChar marker = body.at(i++);
        qsizetype end = i;
        while (end < n) {
            if (body.at(end) == u'\\') {
                // Skips the escaped character, so \= and \~ do not end an answer. A backslash at
                // the very end takes this one past n, which the qMin below brings back.
                end += 2;
                continue;
            }
            if (body.at(end) == u'=' || body.at(end) == u'~')
                break;
            ++end;
        }
        end = qMin(end, n);
        QString raw = body.mid(i, end - i);
        i = end;
        Answer a;
        a.right = marker == u'=';
        // Follows the marker and not the weight: "~%100%a" is a right answer but still sets
        // sawWrong, which makes the question multiple choice and not a short answer.
        sawWrong = sawWrong || marker == u'~';
        const QString trimmedRaw = raw.trimmed();
        const QRegularExpressionMatch m = weight.match(trimmedRaw);
        QString rest = trimmedRaw;
        if (m.hasMatch()) {
            const double w = m.captured(1).toDouble();
            // A weight overrides the marker: "~%100%a" is right and "=%0%a" is wrong. Anything in
            // between, or below zero, has the whole question refused.
            if (w == 100)
                a.right = true;
            else if (w == 0)
                a.right = false;
            else
                return QStringLiteral("Partial credit cannot be held.");
            rest = trimmedRaw.mid(m.capturedLength()).trimmed();
        }
        // Taken after the weight, which stands in front of it: "%100%[html]a". The answer's format
        // then serves as the fallback for its feedback.
        const QString answerFormat = takeFormat(rest, format);
        const qsizetype hash = findUnescaped(rest, u"#");
        if (hash >= 0) {
            QString feedback = rest.mid(hash + 1).trimmed();
            // readText() takes feedback by reference and its body runs after takeFormat() has
            // shortened it, so it sees the text without the marker whichever argument is evaluated
            // first.
            a.feedback = readText(feedback, takeFormat(feedback, answerFormat));
            rest = rest.left(hash);
        }
        // Searched before unescaping, so an escaped arrow does not count. Only right answers are
        // checked.
        if (a.right && findUnescaped(rest, u"->") >= 0)
            return QStringLiteral("Matching questions cannot be held.");
        a.text = readText(rest, answerFormat);
        answers << a;
    }
    return {};
}

// Fills the item from the inside of the answer block; an empty reason when
// it could be read.
QString readAnswerBlock(const QString& inside, Item& item, ReadResult& result,
                        const QString& format) {
    QString body = inside;
    // General feedback comes off first. Otherwise "{####note}" would look like a numerical
    // question below and the "#" searches would hit its marks; taken off, it leaves an empty
    // block.
    const qsizetype general = findUnescaped(body, u"####");
    if (general >= 0) {
        QString notes = body.mid(general + 4).trimmed();
        item.notes = readText(notes, takeFormat(notes, format));
        body = body.left(general);
    }
    const QString trimmed = body.trimmed();
    // An empty block is an open question: type "sa" with no accepted answers set.
    if (trimmed.isEmpty()) {
        item.qType = QStringLiteral("sa");
        item.correct = QStringLiteral("s");
        return {};
    }
    // A single "#" in front, as in "{#42}", marks a numerical question; the four of general
    // feedback are already gone.
    if (trimmed.startsWith(u'#'))
        return QStringLiteral("Numerical questions cannot be held.");
    // True/false: T, TRUE, F or FALSE, perhaps with feedback after '#'.
    {
        // Only the part before the first "#" must be one of the four words, in any case:
        // "{true#No#Yes}" is true/false. "{=TRUE}" keeps its "=" and so goes on to readAnswers().
        const qsizetype hash = findUnescaped(trimmed, u"#");
        const QString word = (hash >= 0 ? trimmed.left(hash) : trimmed).trimmed().toUpper();
        if (word == QLatin1String("T") || word == QLatin1String("TRUE") ||
            word == QLatin1String("F") || word == QLatin1String("FALSE")) {
            item.qType = QStringLiteral("tf");
            item.answers[0] = QStringLiteral("True");
            item.answers[1] = QStringLiteral("False");
            item.correct = word.startsWith(u'T') ? QStringLiteral("A") : QStringLiteral("B");
            if (hash >= 0 && !trimmed.mid(hash + 1).remove(u'#').trimmed().isEmpty())
                result.notes.append({item.line, QStringLiteral("Feedback on the answers was "
                                                               "left out.")});
            return {};
        }
    }
    QList<Answer> answers;
    bool sawWrong = false;
    const QString reason = readAnswers(trimmed, answers, sawWrong, format);
    if (!reason.isEmpty())
        return reason;
    bool feedback = false;
    for (const Answer& a : answers)
        feedback = feedback || !a.feedback.isEmpty();
    // An answer can become empty through its parts, as "=%100%" or "=#well done" do. This holds
    // for short answers and choices alike, so it comes before the two part.
    for (const Answer& a : answers)
        if (a.text.isEmpty())
            return QStringLiteral("An answer is empty.");
    if (!sawWrong) {
        // Only right answers: a short answer with each of them accepted.
        QStringList accepted;
        for (const Answer& a : answers) {
            // Reached when a "=" answer has weight zero: "{=a =%0%b}" has no "~", yet b is not
            // right.
            if (!a.right)
                return QStringLiteral("Partial credit cannot be held.");
            if (a.text.contains(u']'))
                return QStringLiteral("An accepted answer holds \"]\".");
            accepted << a.text;
        }
        item.qType = QStringLiteral("sa");
        item.correct = QStringLiteral("s");
        item.reqComp = detail::joinAccepted(accepted);
    } else {
        int right = -1;
        int rights = 0;
        for (int k = 0; k < answers.size(); ++k)
            if (answers.at(k).right) {
                right = k;
                ++rights;
            }
        // This limit must come before the answers are copied by index and before the letter is
        // formed; it keeps the letter within A to E.
        if (answers.size() > 5)
            return QStringLiteral("More than five answers cannot be held.");
        if (rights > 1)
            return QStringLiteral("Several right answers cannot be held.");
        if (rights == 0)
            return QStringLiteral("No answer is marked right.");
        item.qType = QStringLiteral("mc");
        for (int k = 0; k < answers.size(); ++k)
            item.answers[size_t(k)] = answers.at(k).text;
        // The letter is the place of the right answer: for "~x =y ~z" right is 1, which gives "B".
        item.correct = QString(QChar(u'A' + right));
    }
    if (feedback)
        result.notes.append({item.line, QStringLiteral("Feedback on the answers was left out.")});
    return {};
}

// Takes one paragraph apart in a fixed order: title, format marker, answer block, then the text
// around the block. Each failure adds one entry to skipped and returns, so a question is accepted
// whole or not at all.
void readQuestion(const Block& block, const QString& category, ReadResult& result) {
    Item item;
    item.line = block.line;
    QString text = block.text.trimmed();
    if (text.startsWith(QLatin1String("::"))) {
        // The search starts behind the opening "::". In "::Q1::text" it finds 4, so the title is
        // the two characters from 2 and the text starts at 6. Colons inside a title must be
        // escaped.
        const qsizetype close = findUnescaped(text, u"::", 2);
        if (close < 0) {
            result.skipped.append(
                {block.line, QStringLiteral("The title is not closed by \"::\".")});
            return;
        }
        item.refCode = unescape(QStringView(text).mid(2, close - 2)).trimmed();
        text = text.mid(close + 2).trimmed();
    }
    // The marker stands behind the title, so it is taken only now. Without one the format is
    // empty, and answers and feedback without their own are read as plain text.
    const QString format = takeFormat(text, QString());
    const qsizetype open = findUnescaped(text, u"{");
    if (open < 0) {
        result.skipped.append(
            {block.line, QStringLiteral("It has no answers: a description, not a question.")});
        return;
    }
    const qsizetype close = findUnescaped(text, u"}", open + 1);
    if (close < 0) {
        result.skipped.append({block.line, QStringLiteral("The answers are not closed by \"}\".")});
        return;
    }
    const QString after = text.mid(close + 1).trimmed();
    if (findUnescaped(after, u"{") >= 0) {
        result.skipped.append(
            {block.line, QStringLiteral("Several answer blocks (cloze) cannot be held.")});
        return;
    }
    // A closing brace ahead of the block means the braces do not pair up, so what stands between
    // them cannot be relied on as answers.
    if (findUnescaped(text.left(open), u"}") >= 0) {
        result.skipped.append({block.line, QStringLiteral("The answers cannot be read.")});
        return;
    }
    const QString reason =
        readAnswerBlock(text.mid(open + 1, close - open - 1), item, result, format);
    if (!reason.isEmpty()) {
        result.skipped.append({block.line, reason});
        return;
    }
    QString before = text.left(open).trimmed();
    if (!after.isEmpty()) {
        // Decides whether a blank follows the gap. "The sky is {=blue} today" becomes "The sky is
        // _____ today", but "The sky is {=blue}." becomes "The sky is _____." with none before the
        // full stop.
        static const QRegularExpression punctuation(QStringLiteral("^[.,;:!?)]"));
        before += QStringLiteral(" _____") +
                  (punctuation.match(after).hasMatch() ? QString() : QStringLiteral(" ")) + after;
        result.notes.append({block.line, QStringLiteral("The answers stood inside the text; "
                                                        "their place is shown as _____.")});
    }
    // The braces were located in the escaped text, so unescaping has to wait until here. It still
    // comes before the HTML conversion, as in readText().
    QString question = unescape(before).trimmed();
    if (format == QLatin1String("html")) {
        QStringList pictures;
        question = htmlToPlainText(question, &pictures).trimmed();
        if (!pictures.isEmpty()) {
            result.picturesSkipped += int(pictures.size());
            result.notes.append(
                {block.line, QStringLiteral("A picture in the text was left out.")});
        }
    }
    item.question = question;
    const QString test = detail::testOfCategory(category);
    if (!test.isEmpty())
        item.tests << test;
    // The field values were escaped by writeGift() to fit on one comment line; unescaping gives
    // back their line breaks.
    for (const QString& field : block.carried)
        detail::takeCarriedField(unescape(field), item, result);
    // The item is moved from, so this must stay the last use of it.
    detail::accept(result, std::move(item));
}

} // namespace

ReadOutcome readGift(const QByteArray& bytes) {
    ReadOutcome outcome;
    outcome.refusal = detail::sizeRefusal(bytes);
    if (outcome.refusal)
        return outcome;
    // Kept across paragraphs: a category holds for the questions after it until the next category
    // line.
    QString category;
    for (const Block& block : paragraphs(detail::decodeText(bytes))) {
        // A category line may begin a paragraph; what follows it is a question.
        if (block.text.trimmed().startsWith(QLatin1String("$CATEGORY:"))) {
            const QString trimmed = block.text.trimmed();
            const qsizetype eol = trimmed.indexOf(u'\n');
            // "$CATEGORY:" is ten characters long. For "$CATEGORY: X" with a second line, eol is
            // 12 and the two characters from 10 trim to "X". Without a second line, length -1
            // takes everything to the end.
            category = trimmed.mid(10, eol < 0 ? -1 : eol - 10).trimmed();
            if (eol < 0)
                continue;
            // The carried comment lines belong to the question in the same paragraph, so they go
            // along with it.
            Block rest{trimmed.mid(eol + 1), block.line + 1, block.carried};
            readQuestion(rest, category, outcome.result);
            continue;
        }
        readQuestion(block, category, outcome.result);
    }
    return outcome;
}

QByteArray writeGift(const QList<Entry>& entries) {
    QString out;
    // Starts empty, so leading entries without a test get no category line. When such an entry
    // follows one with a test, the top category is written to end the earlier one.
    QString test;
    for (const Entry& entry : entries) {
        const Item& item = *entry.item;
        if (entry.test != test) {
            test = entry.test;
            out +=
                QStringLiteral("$CATEGORY: ") +
                (test.isEmpty() ? QStringLiteral("$course$/top") : detail::categoryOfTest(test)) +
                QStringLiteral("\n\n");
        }
        // No blank line may follow these comment lines, or paragraphs() would drop them instead of
        // handing them to the question below.
        for (const QString& field : detail::carriedFields(item, entry.test, false)) {
            // The name and its colon stay unescaped; only the value is escaped. With no colon the
            // sum is 0, so nothing is kept apart and the whole field is escaped.
            const qsizetype colon = field.indexOf(u':') + 1;
            out += QStringLiteral("// ") + field.left(colon) + escape(field.mid(colon)) + u'\n';
        }
        if (!item.refCode.isEmpty())
            out += QStringLiteral("::") + escape(item.refCode) + QStringLiteral("::");
        const QString text = escape(item.question);
        // A text that would read as a comment, a category or a format tag is
        // marked as plain text.
        if (text.startsWith(u'[') || text.startsWith(QLatin1String("//")) || text.startsWith(u'$'))
            out += QStringLiteral("[plain]");
        out += text;
        out += QStringLiteral(" {");
        if (item.qType == QLatin1String("tf")) {
            // Any value other than "A" or "a" is written as FALSE.
            out += item.correct.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("TRUE")
                       : QStringLiteral("FALSE");
        } else if (item.qType == QLatin1String("mc")) {
            // Each choice starts on a line of its own behind its marker. As escaped texts hold no
            // line ends, no blank line can arise inside the block and split the question.
            const detail::Choices c = detail::choicesOf(item);
            for (int k = 0; k < c.texts.size(); ++k)
                out += QStringLiteral("\n") + (k == c.right ? u'=' : u'~') + written(c.texts.at(k));
        } else if (detail::isShortAnswerWithAccepted(item)) {
            for (const QString& a : detail::acceptedAnswers(item.reqComp))
                out += QStringLiteral("\n=") + written(a);
        }
        if (!item.notes.isEmpty())
            out += QStringLiteral("\n####") + written(item.notes);
        // Moves the closing brace to its own line after a list of answers or notes. True/false
        // keeps it on the same line, as in "{TRUE}", and an open question without notes stays
        // "{}", which reads back as an empty block.
        if (item.qType != QLatin1String("tf") &&
            (item.qType != QLatin1String("sa") || detail::isShortAnswerWithAccepted(item) ||
             !item.notes.isEmpty()))
            out += u'\n';
        out += QStringLiteral("}\n\n");
    }
    return out.toUtf8();
}

} // namespace tobrin::interchange
