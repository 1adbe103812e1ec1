// Aiken: multiple-choice questions as plain text.
//   What is the capital of France?
//   A. Berlin
//   B) Paris
//   ANSWER: B
// Blank lines between questions are ignored.
#include "formats/Interchange.h"
#include "formats/InterchangeText.h"

#include <QRegularExpression>

namespace tobrin::interchange {

namespace {

// The question being gathered from the lines read so far. `letters` and `answers` grow together,
// so one index serves both; `line` is that of the first text line, by which a skipped question is
// reported.
struct Pending {
    QStringList text;
    QList<QChar> letters;
    QStringList answers;
    qint64 line = 0;
    bool broken = false; // a reason to skip was found; the rest is read past
    QString reason;
    bool empty() const { return text.isEmpty() && answers.isEmpty(); }
};

} // namespace

// Goes through the text once, testing each non-blank line first as an ANSWER line, then as an
// answer, and otherwise taking it as question text. Only an ANSWER line can complete a question;
// one without it is skipped when new text follows its answers or the input ends.
ReadOutcome readAiken(const QByteArray& bytes) {
    ReadOutcome outcome;
    outcome.refusal = detail::sizeRefusal(bytes);
    if (outcome.refusal)
        return outcome;
    ReadResult& result = outcome.result;
    static const QRegularExpression answerLine(QStringLiteral("^([A-Z])[.)][ \\t]+(.*)$"));
    static const QRegularExpression keyLine(QStringLiteral("^ANSWER:\\s*(.*)$"));
    const QString text = detail::decodeText(bytes);
    Pending q;
    auto skip = [&](const Pending& p, const QString& reason) {
        result.skipped.append({p.line, reason});
    };
    qint64 lineNo = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // `pos` may equal `n` here, which gives one last empty line after a final line break; n + 1
    // ends the loop.
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        ++lineNo;
        if (end < n) {
            pos = end + 1;
            // CR LF counts as one line end; otherwise the reported line numbers would run ahead.
            if (text.at(end) == u'\r' && pos < n && text.at(pos) == u'\n')
                ++pos;
        } else {
            pos = n + 1;
        }
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch key = keyLine.match(line);
        if (key.hasMatch()) {
            if (q.empty()) {
                result.skipped.append(
                    {lineNo, QStringLiteral("An ANSWER line without a question.")});
                continue;
            }
            // Upper-casing accepts "ANSWER: b", though the answer lines themselves need a capital
            // letter.
            const QString letter = key.captured(1).trimmed().toUpper();
            if (q.broken) {
                skip(q, q.reason);
            } else if (q.answers.isEmpty()) {
                skip(q, QStringLiteral("It has no answers."));
            } else if (q.answers.size() > 5) {
                // The loop that fills item.answers relies on this bound.
                skip(q, QStringLiteral("More than five answers cannot be held."));
            } else if (letter.size() != 1) {
                skip(q, letter.isEmpty() ? QStringLiteral("No answer is marked right.")
                                         : QStringLiteral("Several right answers cannot be held."));
            } else if (!q.letters.contains(letter.at(0))) {
                skip(q, QStringLiteral("The ANSWER line names no answer of the question."));
            } else {
                Item item;
                item.line = q.line;
                item.question = q.text.join(u'\n');
                item.qType = QStringLiteral("mc");
                for (int k = 0; k < q.answers.size(); ++k)
                    item.answers[size_t(k)] = q.answers.at(k);
                // The right answer is stored by position, not by its letter in the file: with
                // answers lettered A, C, D, "ANSWER: C" has index 1 and gives "B".
                item.correct = QString(QChar(char16_t(u'A' + q.letters.indexOf(letter.at(0)))));
                detail::accept(result, std::move(item));
            }
            q = Pending();
            continue;
        }
        const QRegularExpressionMatch answer = answerLine.match(line);
        // Before any question text, a line such as "A. Smith wrote which book?" opens the question
        // instead of being an answer.
        if (answer.hasMatch() && !q.text.isEmpty()) {
            const QChar letter = answer.captured(1).at(0);
            if (q.letters.contains(letter) && !q.broken) {
                q.broken = true;
                q.reason = QStringLiteral("An answer letter stands twice.");
            }
            if (answer.captured(2).trimmed().isEmpty() && !q.broken) {
                q.broken = true;
                q.reason = QStringLiteral("An answer is empty.");
            }
            q.letters << letter;
            q.answers << answer.captured(2).trimmed();
            continue;
        }
        if (!q.answers.isEmpty()) {
            // Text after the answers: the question had no ANSWER line.
            skip(q, QStringLiteral("It has no ANSWER line."));
            // The current line is not lost: it falls through and becomes the first text of the
            // next question.
            q = Pending();
        }
        if (q.text.isEmpty())
            q.line = lineNo;
        q.text << line;
    }
    if (!q.empty())
        skip(q, QStringLiteral("It has no ANSWER line."));
    return outcome;
}

// Letters the answers afresh from A in the order choicesOf gives them; c.right counts from 0, so 1
// writes "ANSWER: B". An empty list gives no bytes.
QByteArray writeAiken(const QList<Entry>& entries) {
    QString out;
    for (const Entry& entry : entries) {
        const Item& item = *entry.item;
        const detail::Choices c = detail::choicesOf(item);
        out += item.question.trimmed() + u'\n';
        for (int k = 0; k < c.texts.size(); ++k)
            out += QChar(u'A' + k) + QStringLiteral(". ") + c.texts.at(k).trimmed() + u'\n';
        out += QStringLiteral("ANSWER: ") + QChar(u'A' + c.right) + QStringLiteral("\n\n");
    }
    return out.toUtf8();
}

} // namespace tobrin::interchange
