/*
 * Grades typed short answers, works out percentage scores and builds the names stored in a history
 * row. The functions keep no state and reach no database; gradeShortAnswer's callback is their one
 * question to the outside. Grading passes the answer through trimBlanks and answerKey and compares
 * the result with the bracketed items in turn.
 */
#include "testing/Grading.h"

#include <QLocale>

#include <cmath>

namespace tobrin::testing {

namespace {

bool hasValue(const QVariant& v) {
    return !v.isNull() && !v.toString().isEmpty();
}

// Catches tabs and line breaks, which trimBlanks leaves alone; a blank is 32 and passes.
bool hasControl(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 32)
            return true;
    return false;
}

} // namespace

QString trimBlanks(const QString& s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from);
}

QString answerKey(const QString& typed) {
    return trimBlanks(typed).toCaseFolded();
}

QString studentName(const QVariant& lastname, const QVariant& firstname, const QVariant& mi) {
    QString name = hasValue(lastname) ? lastname.toString().left(15) : QStringLiteral("Nolastname");
    name += QStringLiteral(", ");
    // Long names are cut without a mark: "Alexander" is kept as "Alexan".
    name += hasValue(firstname) ? firstname.toString().left(6) : QStringLiteral("Nofirst");
    if (hasValue(mi))
        name += QLatin1Char(' ') + mi.toString().left(1);
    return name;
}

QString recordedTestName(const QString& randomMode, const QString& randomTestName,
                         const QString& selectedEntry) {
    if (randomMode == QLatin1String("f"))
        return randomTestName.isEmpty() ? QStringLiteral("Random Selection from File")
                                        : randomTestName;
    if (randomMode == QLatin1String("e"))
        return randomTestName.isEmpty() ? QStringLiteral("Random From Each Test") : randomTestName;
    return selectedEntry;
}

bool isGradedAutomatically(const QVariant& reqComp) {
    // Nothing is trimmed first, so a blank before the bracket makes the question an essay.
    return !reqComp.isNull() && reqComp.toString().startsWith(u'[');
}

ShortAnswerGrade gradeShortAnswer(const QVariant& reqComp, const QString& answer,
                                  const std::function<bool()>& removeControls) {
    ShortAnswerGrade g{answer, std::nullopt};
    if (!isGradedAutomatically(reqComp))
        return g;
    const QString r = reqComp.toString();

    g.answer = trimBlanks(g.answer);
    if (hasControl(g.answer) && removeControls && removeControls()) {
        for (QChar& c : g.answer)
            if (c.unicode() < 32)
                c = u' ';
        // A line break at the end has just become a blank: "Paris\n" is now "Paris ", which must
        // be trimmed again to match.
        g.answer = trimBlanks(g.answer);
    }

    const QString key = answerKey(g.answer);
    // Positions below count from 0; the walk is the one over 1-based positions
    // with start = open + 1.
    qsizetype open = r.indexOf(u'[');
    qsizetype start = 0;
    while (open >= 0 && start + 1 < r.size()) {
        const qsizetype close = r.indexOf(u']', start);
        if (close < 0)
            break; // an opening bracket that is never closed holds no item
        const QString item = r.mid(open + 1, close - open - 1);
        // The item keeps its blanks: only the letter case is folded.
        if (key == item.toCaseFolded()) {
            g.isRight = QStringLiteral("Y");
            return g;
        }
        // Provisional until a later item matches. For "[Paris][paris, france]" and the answer
        // "Paris, France", the first item gives N, the search moves on to the bracket at position
        // 7, and the second item gives Y. With no closed item isRight stays unset.
        g.isRight = QStringLiteral("N");
        open = r.indexOf(u'[', close);
        start = open + 1;
    }
    return g;
}

std::optional<double> score(int right, int total) {
    if (total == 0)
        return std::nullopt;
    // 7 of 9 gives about 77.7778, then 7777.78 hundredths, which round to 7778 and come back as
    // 77.78.
    const float percent = static_cast<float>(right) / static_cast<float>(total) * 100.0f;
    // A float times 100 is exact in double; the rounding is that of "###.00".
    const double hundredths = static_cast<double>(percent) * 100.0;
    const double rounded =
        hundredths < 0 ? -std::floor(-hundredths + 0.5) : std::floor(hundredths + 0.5);
    // The stored number is the two-decimal value itself, not its float neighbour.
    return QString::number(rounded / 100.0, 'f', 2).toDouble();
}

QString scoreText(double score) {
    return QString::number(score, 'g', QLocale::FloatingPointShortest);
}

} // namespace tobrin::testing
