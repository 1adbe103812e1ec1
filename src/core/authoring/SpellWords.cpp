#include "authoring/SpellWords.h"

namespace tobrin::spelling {

namespace {

bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

// The code point at `i` and how many UTF-16 units it takes.
char32_t codePointAt(QStringView text, qsizetype i, int* units) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

bool isWordPoint(char32_t cp) {
    return QChar::isLetterOrNumber(cp) || QChar::isMark(cp);
}

// An address or path written without blanks: checked as a whole, it would only
// bring false alarms.
bool looksLikeAddress(QStringView chunk) {
    // Brackets and quotes around it, and sentence punctuation after it, do not count.
    // (Not angle brackets: "</p>" is markup, not a path.)
    static const QString leading = QStringLiteral("([{\"'\u2018\u201c");
    static const QString trailing = QStringLiteral(")]}\"'\u2019\u201d.,;:!?");
    while (!chunk.isEmpty() && leading.contains(chunk.front()))
        chunk = chunk.mid(1);
    while (!chunk.isEmpty() && trailing.contains(chunk.back()))
        chunk.chop(1);
    if (chunk.size() < 2)
        return false;
    if (chunk.contains(QLatin1String("://")) ||
        chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
        chunk.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return true;
    // A path: /usr/share/doc, ~/notes, C:\data
    if (chunk.startsWith(u'/') || chunk.startsWith(QLatin1String("~/")) ||
        chunk.startsWith(QLatin1String("\\\\")) ||
        (chunk.size() > 2 && chunk[0].isLetter() && chunk[1] == u':' && chunk[2] == u'\\'))
        return true;
    // name@host.domain
    const qsizetype at = chunk.indexOf(u'@');
    if (at > 0 && at + 1 < chunk.size()) {
        const qsizetype dot = chunk.indexOf(u'.', at + 2);
        if (dot > at + 1 && dot + 1 < chunk.size())
            return true;
    }
    return false;
}

// Length of a tag starting at `i` ("<b>", "</p>", "<a href=...>", "<!-- ... -->"),
// or 0 when the '<' there starts none ("a < b").
qsizetype tagLength(QStringView text, qsizetype i) {
    if (i + 1 >= text.size())
        return 0;
    const QChar next = text[i + 1];
    if (!(next.isLetter() || next == u'/' || next == u'!' || next == u'?'))
        return 0;
    for (qsizetype j = i + 1; j < text.size(); ++j) {
        if (text[j] == u'>')
            return j - i + 1;
        if (text[j] == u'<')
            return 0;
    }
    return 0;
}

// Length of a character entity starting at `i` ("&amp;", "&#233;", "&#x00e9;"), or 0.
qsizetype entityLength(QStringView text, qsizetype i) {
    constexpr qsizetype kLongest = 32;
    qsizetype j = i + 1;
    if (j < text.size() && text[j] == u'#')
        ++j;
    const qsizetype nameStart = j;
    while (j < text.size() && j - i < kLongest && text[j].isLetterOrNumber() &&
           text[j].unicode() < 128)
        ++j;
    if (j > nameStart && j < text.size() && text[j] == u';')
        return j - i + 1;
    return 0;
}

} // namespace

QList<WordSpan> words(QStringView text) {
    QList<WordSpan> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (i == 0 || text[i - 1].isSpace()) {
            qsizetype end = i;
            while (end < n && !text[end].isSpace())
                ++end;
            if (looksLikeAddress(text.mid(i, end - i))) {
                i = end;
                continue;
            }
        }
        if (c == u'<') {
            if (const qsizetype len = tagLength(text, i)) {
                i += len;
                continue;
            }
        } else if (c == u'&') {
            if (const qsizetype len = entityLength(text, i)) {
                i += len;
                continue;
            }
        }
        int units = 1;
        if (!isWordPoint(codePointAt(text, i, &units))) {
            i += units;
            continue;
        }
        // A word: letters (and digits, which disqualify it), with apostrophes
        // inside it.
        const qsizetype start = i;
        bool digit = false;
        bool lower = false;
        while (i < n) {
            const char32_t cp = codePointAt(text, i, &units);
            if (isWordPoint(cp)) {
                digit = digit || QChar::isNumber(cp);
                lower = lower || QChar::isLower(cp);
                i += units;
            } else if (isApostrophe(text[i]) && i + 1 < n && text[i + 1].isLetter()) {
                ++i;
            } else {
                break;
            }
        }
        if (!digit && lower)
            out.append({static_cast<int>(start), static_cast<int>(i - start)});
    }
    return out;
}

WordSpan wordAt(QStringView text, int position) {
    for (const WordSpan& w : words(text)) {
        if (w.start > position)
            break;
        if (position <= w.start + w.length)
            return w;
    }
    return {};
}

} // namespace tobrin::spelling
