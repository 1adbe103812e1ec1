/*
 * Maps between a question's stored type and answer codes and the letters used on paper. paperKind
 * sorts the type code into a kind, and the other functions work from that kind: storedCode goes
 * from a written letter to a code, paperLetter goes back, and keyLine builds a line of the key on
 * paperLetter.
 */
#include "exams/AnswerKey.h"

namespace tobrin::answerkey {

PaperKind paperKind(const QString& qtype) {
    if (qtype.compare(QLatin1String("mc"), Qt::CaseInsensitive) == 0)
        return PaperKind::Choice;
    if (qtype.compare(QLatin1String("tf"), Qt::CaseInsensitive) == 0)
        return PaperKind::TrueFalse;
    // Every other type code, an empty one included, is treated as answered in words, so it never
    // yields a stored code.
    return PaperKind::Words;
}

std::optional<QString> storedCode(PaperKind kind, int offered, QChar letter) {
    const QChar upper = letter.toUpper();
    switch (kind) {
    case PaperKind::Choice:
        // With 3 choices offered, A to C pass and D gives nothing. The cap of 5 stops at E however
        // many are offered.
        if (upper >= u'A' && upper.unicode() < u'A' + std::min(offered, 5))
            return QString(upper);
        return std::nullopt;
    case PaperKind::TrueFalse:
        if (upper == u'T')
            return QStringLiteral("A");
        if (upper == u'F')
            return QStringLiteral("B");
        return std::nullopt;
    case PaperKind::Words:
        break;
    }
    return std::nullopt;
}

QString paperLetter(PaperKind kind, const QString& code) {
    switch (kind) {
    case PaperKind::Choice:
        return code.trimmed().toUpper();
    case PaperKind::TrueFalse:
        if (code.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("T");
        if (code.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("F");
        return code;
    case PaperKind::Words:
        break;
    }
    return QString(kNoLetter);
}

QString keyLine(int number, const PrintQuestion& q) {
    const PaperKind kind = paperKind(q.qtype);
    QString line = QString::number(number) + QStringLiteral(".  ") + paperLetter(kind, q.correct);
    if (kind == PaperKind::Words && q.reqComp && !q.reqComp->trimmed().isEmpty())
        line += QStringLiteral("   ") + *q.reqComp;
    return line;
}

} // namespace tobrin::answerkey
