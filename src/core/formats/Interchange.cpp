/*
 * Holds the pieces that reading and writing questions in several formats have in common. For
 * reading, read() turns away bytes that are plainly not text and passes the rest to the reader of
 * the chosen format; the helpers in detail decode text, split it into answers and categories, and
 * sort each item into the result's items or its skipped list. For writing, cannotWrite gives the
 * reason an item has to be left out, and partsNotWritten lists what an item loses in a format.
 * Several functions are pairs that must change together: carriedFields with takeCarriedField,
 * categoryOfTest with testOfCategory, and plainTextToHtml with htmlToPlainText.
 */
#include "formats/Interchange.h"

#include "data/QuestionBank.h"
#include "formats/CsvReader.h"
#include "formats/InterchangeText.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <utility>

namespace tobrin::interchange {

// A format without an entry gets the first one, so the reference is valid as long as the table is
// not empty.
const FormatInfo& info(Format format) {
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return f;
    return kFormats.front();
}

// The match is exact, upper and lower case included, unlike the file suffix in formatOfPath.
std::optional<Format> formatFromKey(const QString& key) {
    for (const FormatInfo& f : kFormats)
        if (key == QLatin1String(f.key))
            return f.format;
    return std::nullopt;
}

std::optional<Format> formatOfPath(const QString& path) {
    // Only the part after the last dot counts, in lower case: "quiz.final.XML" is looked up as
    // "xml". The extensions in the table must therefore be lower case, or they would never match.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatInfo& f : kFormats)
        if (suffix == QLatin1String(f.extension))
            return f.format;
    return std::nullopt;
}

QString fileFilter(Format format) {
    const FormatInfo& f = info(format);
    // GIFT and Aiken files are often plain .txt files.
    const bool text = format == Format::Gift || format == Format::Aiken;
    return QStringLiteral("%1 files (*.%2%3)")
        .arg(QLatin1String(f.name), QLatin1String(f.extension),
             text ? QStringLiteral(" *.txt") : QString());
}

} // namespace tobrin::interchange

// ---------------------------------------------------------------------------
// Shared pieces

namespace tobrin::interchange {

namespace detail {

std::optional<Refusal> sizeRefusal(const QByteArray& bytes) {
    // The limit itself is still accepted.
    if (bytes.size() <= kMaxInputBytes)
        return std::nullopt;
    return Refusal{0, QStringLiteral("The file is too large.")};
}

QString decodeText(const QByteArray& bytes) {
    // Text saved as UTF-16 is known by its byte-order mark, which is not kept.
    for (const auto& [bom, encoding] :
         {std::pair{QByteArrayView("\xFF\xFE"), QStringConverter::Utf16LE},
          std::pair{QByteArrayView("\xFE\xFF"), QStringConverter::Utf16BE}})
        if (bytes.startsWith(bom))
            return QStringDecoder(encoding).decode(QByteArrayView(bytes).sliced(2));
    return csv::decode(bytes);
}

// "[Paris] or [Rome" gives the one item "Paris" and sets outside, both for the "or" and for the
// open bracket. Items are not trimmed, "[]" gives an empty item, and "[a[b]" gives "a[b".
QStringList acceptedAnswers(const QString& reqComp, bool* outside) {
    // As grading reads them: an item runs from "[" to the next "]"; an
    // opening bracket that is never closed ends the list.
    QStringList items;
    bool extra = false;
    qsizetype pos = 0;
    while (pos < reqComp.size()) {
        const qsizetype open = reqComp.indexOf(u'[', pos);
        if (open < 0) {
            extra = extra || !reqComp.mid(pos).trimmed().isEmpty();
            break;
        }
        // Blanks between items do not count as outside text, so "[a] [b]" reports nothing.
        extra = extra || !QStringView(reqComp).mid(pos, open - pos).trimmed().isEmpty();
        const qsizetype close = reqComp.indexOf(u']', open + 1);
        if (close < 0) {
            extra = true;
            break;
        }
        items << reqComp.mid(open + 1, close - open - 1);
        pos = close + 1;
    }
    if (outside)
        *outside = extra;
    return items;
}

// Undoes acceptedAnswers for items without a "]"; an item holding one would end early when read
// again.
QString joinAccepted(const QStringList& answers) {
    QString s;
    for (const QString& a : answers)
        s += u'[' + a + u']';
    return s;
}

// The first character alone decides: text with a blank before the bracket is treated as required
// concepts, not as accepted answers.
bool isShortAnswerWithAccepted(const Item& item) {
    return item.qType == QLatin1String("sa") && item.reqComp.startsWith(u'[');
}

// Closes up the five answer slots and moves the right answer's index along. With A "x", B empty, C
// "y" and the key "C", texts is "x", "y", right is 1 and gaps is set. If the key names an empty
// slot, right is not set.
Choices choicesOf(const Item& item) {
    Choices c;
    // "b" and "B" both give 1. A key that is empty or longer than one character gives -1, which
    // matches no slot, as does a character outside A to E.
    const int key = item.correct.size() == 1 ? item.correct.at(0).toUpper().unicode() - 'A' : -1;
    bool seenEmpty = false;
    for (int i = 0; i < 5; ++i) {
        const QString& a = item.answers[size_t(i)];
        if (a.isEmpty()) {
            seenEmpty = true;
            continue;
        }
        // Set only when an answer follows an empty slot; empty slots at the end are no gap.
        if (seenEmpty)
            c.gaps = true;
        // Must come before the append: the size at this moment is the index this answer is about
        // to get.
        if (i == key)
            c.right = int(c.texts.size());
        c.texts << a;
    }
    return c;
}

// Turns a category path into a test name: "$course$/top/Unit 1//2/Quiz" splits into "$course$",
// "top", "Unit 1/2" and "Quiz", and gives "Unit 1/2/Quiz". A path of nothing but these prefixes
// gives an empty name.
QString testOfCategory(const QString& path) {
    QStringList segments;
    QString current;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar ch = path.at(i);
        if (ch == u'/') {
            // A doubled slash stands for a slash within a name; both are consumed here so that the
            // second does not split the segment.
            if (i + 1 < path.size() && path.at(i + 1) == u'/') {
                current += u'/';
                ++i;
                continue;
            }
            segments << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    segments << current.trimmed();
    // Empty segments go first, so that a leading slash does not hide the "$...$" prefix from the
    // test below.
    segments.removeAll(QString());
    if (!segments.isEmpty() && segments.first().size() > 1 && segments.first().startsWith(u'$') &&
        segments.first().endsWith(u'$'))
        segments.removeFirst();
    // Removed once only, so a test that is itself named "top" comes back from "$course$/top/top".
    if (!segments.isEmpty() && segments.first() == QLatin1String("top"))
        segments.removeFirst();
    return segments.join(u'/');
}

// Slashes are doubled so that the whole name stays one segment: "Unit 1/2" becomes
// "$course$/top/Unit 1//2", which testOfCategory turns back into "Unit 1/2".
QString categoryOfTest(const QString& test) {
    return QStringLiteral("$course$/top/") + QString(test).replace(u'/', QStringLiteral("//"));
}

// Counted in characters, as the file counts them.
static qsizetype characters(const QString& s) {
    qsizetype n = s.size();
    // A character beyond 0xFFFF takes two units in a QString; leaving out the low half counts it
    // once.
    for (const QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// An item with an overlong field is skipped whole, never shortened. The first such field in the
// order of the table is the one reported.
void accept(ReadResult& result, Item item) {
    struct Check {
        const QString* text;
        qsizetype max;
        const char* what;
    };
    // The table points into item, so item may be moved only after the loop is done with it.
    const Check checks[] = {
        {&item.question, questionbank::kQuestionTextMax, "The question text"},
        {&item.answers[0], questionbank::kAnswerTextMax, "Answer A"},
        {&item.answers[1], questionbank::kAnswerTextMax, "Answer B"},
        {&item.answers[2], questionbank::kAnswerTextMax, "Answer C"},
        {&item.answers[3], questionbank::kAnswerTextMax, "Answer D"},
        {&item.answers[4], questionbank::kAnswerTextMax, "Answer E"},
        {&item.reqComp, 31000, "The accepted answers or required concepts"},
        {&item.notes, 31000, "The notes (general feedback)"},
        {&item.refCode, 31000, "The reference (question name)"},
    };
    for (const Check& c : checks) {
        // The number of units is never below the number of characters, so the slower count runs
        // only when the size is over the limit.
        if (c.text->size() > c.max && characters(*c.text) > c.max) {
            result.skipped.append({item.line, QStringLiteral("%1 is longer than %2 characters.")
                                                  .arg(QLatin1String(c.what))
                                                  .arg(c.max)});
            return;
        }
    }
    result.items.append(std::move(item));
}

namespace {

constexpr QLatin1String kCarriedTest("tobrin-test:");
constexpr QLatin1String kCarriedSpace("tobrin-spaceans:");
constexpr QLatin1String kCarriedHeight("tobrin-picheight:");
constexpr QLatin1String kCarriedWidth("tobrin-picwidth:");

QString inches(double value) {
    // The shortest digits that read back as the same double, so a size survives writing and
    // reading without drift: 0.1 is written as "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Lists what a format has no place of its own for. The test equal to category is left out because
// the category already names it. A size of zero or less means none is set and writes no field.
QStringList carriedFields(const Item& item, const QString& category, bool withPicture) {
    QStringList fields;
    for (const QString& test : item.tests)
        if (test != category)
            fields << kCarriedTest + test;
    if (item.spaceAns > 0)
        fields << kCarriedSpace + inches(item.spaceAns);
    if (withPicture && item.picHeight > 0)
        fields << kCarriedHeight + inches(item.picHeight);
    if (withPicture && item.picWidth > 0)
        fields << kCarriedWidth + inches(item.picWidth);
    return fields;
}

// True means the field has been dealt with, even when its content was refused and a note added;
// false means the text is not one of these fields and is still the caller's to use.
bool takeCarriedField(const QString& text, Item& item, ReadResult& result) {
    const QString field = text.trimmed();
    if (!field.startsWith(QLatin1String("tobrin-"), Qt::CaseInsensitive))
        return false;
    if (field.startsWith(kCarriedTest, Qt::CaseInsensitive)) {
        const QString test = field.mid(kCarriedTest.size()).trimmed();
        // An empty name counts as known and so adds nothing. A test already on the item in other
        // upper or lower case is not added again.
        bool known = test.isEmpty();
        for (const QString& t : std::as_const(item.tests))
            known = known || t.compare(test, Qt::CaseInsensitive) == 0;
        if (!known)
            item.tests << test;
        return true;
    }
    struct Number {
        QLatin1String key;
        // A pointer to the member lets one loop fill three different fields of the item.
        double Item::*field;
        const char* what;
    };
    static const Number numbers[] = {
        {kCarriedSpace, &Item::spaceAns, "The answer space"},
        {kCarriedHeight, &Item::picHeight, "The picture's printed height"},
        {kCarriedWidth, &Item::picWidth, "The picture's printed width"},
    };
    for (const Number& n : numbers) {
        if (!field.startsWith(n.key, Qt::CaseInsensitive))
            continue;
        const QString value = field.mid(n.key.size()).trimmed();
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok && std::isfinite(v) && v >= 0)
            item.*n.field = v;
        else
            result.notes.append({item.line, QStringLiteral("%1 \"%2\" is not a number of inches; "
                                                           "it was left out.")
                                                .arg(QLatin1String(n.what), value)});
        return true;
    }
    // Anything else with the prefix is still taken, so that it does not end up among the item's
    // ordinary data.
    result.notes.append(
        {item.line,
         QStringLiteral("\"%1\" is not a field this program knows; it was left out.").arg(field)});
    return true;
}

bool hasXmlForbidden(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Of the characters below 0x20, XML 1.0 allows only tab, line feed and carriage return.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return true;
    }
    // Lone surrogates cannot be written either.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Steps over the low half of a good pair, which the next round would otherwise take
            // for a lone one.
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

} // namespace detail

// ---------------------------------------------------------------------------
// HTML and plain text

namespace {

// Tags that put their text on a line of its own. "br" is not among them because htmlToPlainText
// writes its break at once instead of holding it back.
bool isBlockTag(QStringView name) {
    static const char* const kBlocks[] = {
        "p",  "div", "li",         "ul",      "ol",      "tr",     "table",  "h1",    "h2",
        "h3", "h4",  "h5",         "h6",      "hr",      "pre",    "dd",     "dt",    "dl",
        "td", "th",  "blockquote", "section", "article", "header", "footer", "tbody", "thead"};
    for (const char* b : kBlocks)
        if (name.compare(QLatin1String(b), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QHash<QString, char32_t>& namedEntities() {
    // Names differ by case, as "auml" and "Auml" do, so the lookup must stay exact. The table is
    // built on the first call and then shared.
    static const QHash<QString, char32_t> table = {
        {QStringLiteral("amp"), U'&'},    {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},     {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''},  {QStringLiteral("nbsp"), U' '},
        {QStringLiteral("copy"), U'©'},   {QStringLiteral("reg"), U'®'},
        {QStringLiteral("deg"), U'°'},    {QStringLiteral("hellip"), U'…'},
        {QStringLiteral("ndash"), U'–'},  {QStringLiteral("mdash"), U'—'},
        {QStringLiteral("lsquo"), U'‘'},  {QStringLiteral("rsquo"), U'’'},
        {QStringLiteral("ldquo"), U'“'},  {QStringLiteral("rdquo"), U'”'},
        {QStringLiteral("laquo"), U'«'},  {QStringLiteral("raquo"), U'»'},
        {QStringLiteral("times"), U'×'},  {QStringLiteral("divide"), U'÷'},
        {QStringLiteral("plusmn"), U'±'}, {QStringLiteral("middot"), U'·'},
        {QStringLiteral("euro"), U'€'},   {QStringLiteral("pound"), U'£'},
        {QStringLiteral("sup2"), U'²'},   {QStringLiteral("sup3"), U'³'},
        {QStringLiteral("frac12"), U'½'}, {QStringLiteral("micro"), U'µ'},
        {QStringLiteral("eacute"), U'é'}, {QStringLiteral("egrave"), U'è'},
        {QStringLiteral("agrave"), U'à'}, {QStringLiteral("auml"), U'ä'},
        {QStringLiteral("ouml"), U'ö'},   {QStringLiteral("uuml"), U'ü'},
        {QStringLiteral("Auml"), U'Ä'},   {QStringLiteral("Ouml"), U'Ö'},
        {QStringLiteral("Uuml"), U'Ü'},   {QStringLiteral("szlig"), U'ß'},
        {QStringLiteral("ccedil"), U'ç'}, {QStringLiteral("ntilde"), U'ñ'},
    };
    return table;
}

// Decodes the entity at `pos` (which holds '&'); appends it and returns the
// position after it, or appends '&' alone when no entity stands there.
qsizetype decodeEntity(const QString& s, qsizetype pos, QString& out) {
    // An entity is short: look no further than its longest form.
    qsizetype semi = -1;
    // The bound keeps a bare "&" in long text from being paired with a far semicolon. The longest
    // number needed, "&#x10FFFF;", has its semicolon 9 places on and fits.
    for (qsizetype k = pos + 1; k < s.size() && k - pos <= 12; ++k)
        if (s.at(k) == u';') {
            semi = k;
            break;
        }
    // "&;" has no body and is left as text.
    if (semi > pos + 1) {
        const QStringView body = QStringView(s).mid(pos + 1, semi - pos - 1);
        char32_t code = 0;
        bool ok = false;
        if (body.startsWith(u'#')) {
            const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
            // "&#x41;" has the body "#x41": two characters are dropped and "41" is read in base
            // 16, giving 65, "A". "&#65;" drops one and reads base 10.
            const uint v = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, the surrogate range and anything above 0x10FFFF are not characters, so such an
            // entity stays as it was written.
            ok = ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
            code = v;
        } else {
            const auto it = namedEntities().constFind(body.toString());
            ok = it != namedEntities().constEnd();
            if (ok)
                code = it.value();
        }
        if (ok) {
            out += QString::fromUcs4(&code, 1);
            return semi + 1;
        }
    }
    // Only the "&" is consumed, so the caller copies the rest as ordinary text and an unknown
    // "&foo;" comes out unchanged.
    out += u'&';
    return pos + 1;
}

// The value of attribute `name` in the inside of a tag ("img src=... alt=...").
QString attributeOf(QStringView tag, QLatin1String name) {
    // Goes through the attributes one by one instead of searching for the name, so that a "src="
    // inside a quoted alt text is not mistaken for the attribute. The first attribute with the
    // name wins; a missing one and one without a value both give an empty string.
    qsizetype i = 0;
    const qsizetype n = tag.size();
    while (i < n && !tag.at(i).isSpace())
        ++i; // the tag's name
    while (i < n) {
        while (i < n && (tag.at(i).isSpace() || tag.at(i) == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !tag.at(i).isSpace() && tag.at(i) != u'=' && tag.at(i) != u'/')
            ++i;
        const QStringView attr = tag.mid(nameStart, i - nameStart);
        while (i < n && tag.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && tag.at(i) == u'=') {
            ++i;
            while (i < n && tag.at(i).isSpace())
                ++i;
            if (i < n && (tag.at(i) == u'"' || tag.at(i) == u'\'')) {
                const QChar quote = tag.at(i++);
                const qsizetype start = i;
                while (i < n && tag.at(i) != quote)
                    ++i;
                value = tag.mid(start, i - start).toString();
                // Steps past the closing quote. When there is none, i ends up beyond n, which the
                // tests for i < n take as the end.
                ++i;
            } else {
                const qsizetype start = i;
                // An unquoted value runs to the next blank, so the slashes of a path stay part of
                // it.
                while (i < n && !tag.at(i).isSpace())
                    ++i;
                value = tag.mid(start, i - start).toString();
            }
        }
        if (attr.compare(name, Qt::CaseInsensitive) == 0) {
            QString decoded;
            // Entities are decoded only once the value has been cut out, so a "&quot;" in it
            // cannot end it early.
            for (qsizetype k = 0; k < value.size();) {
                if (value.at(k) == u'&')
                    k = decodeEntity(value, k, decoded);
                else
                    decoded += value.at(k++);
            }
            return decoded;
        }
        if (attr.isEmpty() && i < n)
            ++i;
    }
    return {};
}

} // namespace

// Blanks and block breaks are only remembered, and are written just before the next visible
// character, so none appear at the start or end. "<p>One</p> <p>Two</p>" gives "One", a line break
// and "Two". Picture sources are appended in document order to what the list already holds; the
// pointer may be null.
QString htmlToPlainText(const QString& html, QStringList* pictureSources) {
    QString out;
    out.reserve(html.size());
    bool pendingSpace = false;
    bool pendingBreak = false;
    // A break outranks a blank, and nothing is added after a line break, so nested or neighbouring
    // blocks do not make empty lines.
    auto emitPending = [&] {
        if (pendingBreak && !out.isEmpty() && !out.endsWith(u'\n'))
            out += u'\n';
        else if (pendingSpace && !pendingBreak && !out.isEmpty() && !out.endsWith(u'\n'))
            out += u' ';
        pendingBreak = false;
        pendingSpace = false;
    };
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html.at(i);
        // A "<" before anything else is text, so "a < b" and "x<5" keep theirs.
        if (c == u'<' && i + 1 < n &&
            (html.at(i + 1).isLetter() || html.at(i + 1) == u'/' || html.at(i + 1) == u'!' ||
             html.at(i + 1) == u'?')) {
            if (QStringView(html).mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                // A comment that is never closed takes the rest of the text with it.
                i = end < 0 ? n : end + 3;
                continue;
            }
            // The tag's end: the next '>' outside quotes.
            qsizetype j = i + 1;
            QChar quote;
            // Quotes are tracked so that the ">" in alt="a>b" does not end the tag. If no end is
            // found, the rest of the text counts as inside the tag and is dropped.
            while (j < n) {
                const QChar t = html.at(j);
                if (!quote.isNull()) {
                    if (t == quote)
                        quote = QChar();
                } else if (t == u'"' || t == u'\'') {
                    quote = t;
                } else if (t == u'>') {
                    break;
                }
                ++j;
            }
            const QStringView inside = QStringView(html).mid(i + 1, j - i - 1);
            i = j < n ? j + 1 : n;
            const bool closing = inside.startsWith(u'/');
            QStringView name = closing ? inside.mid(1) : inside;
            qsizetype k = 0;
            // Stopping at the first other character turns "br/" into "br". A declaration such as
            // "!DOCTYPE" gives an empty name, matches nothing below and is dropped.
            while (k < name.size() && (name.at(k).isLetterOrNumber()))
                ++k;
            name = name.left(k);
            // What these two hold is code, not text, so everything up to the end of the closing
            // tag is skipped, or the whole rest when there is no closing tag.
            if (!closing && (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 ||
                             name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)) {
                const QString end = QStringLiteral("</") + name.toString();
                const qsizetype e = html.indexOf(end, i, Qt::CaseInsensitive);
                const qsizetype gt = e < 0 ? -1 : html.indexOf(u'>', e);
                i = gt < 0 ? n : gt + 1;
                continue;
            }
            if (name.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0) {
                // A held block break is written first, so "<p>a</p><br>b" keeps its empty line:
                // one break for the paragraph and one for the "br". Unlike block breaks, repeated
                // "br" tags add up.
                if (pendingBreak && !out.isEmpty() && !out.endsWith(u'\n'))
                    out += u'\n';
                pendingBreak = false;
                pendingSpace = false;
                out += u'\n';
            } else if (isBlockTag(name)) {
                // Opening and closing tags both count; any number of them before the next text
                // still makes one break.
                pendingBreak = true;
            } else if (!closing && name.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0) {
                if (pictureSources)
                    *pictureSources << attributeOf(inside, QLatin1String("src"));
            }
            continue;
        }
        // Only blanks that stand literally in the source are folded. One written as an entity goes
        // through decodeEntity straight to the output, which plainTextToHtml relies on.
        if (c.isSpace()) {
            pendingSpace = true;
            ++i;
            continue;
        }
        emitPending();
        if (c == u'&')
            i = decodeEntity(html, i, out);
        else
            out += html.at(i++);
    }
    return out;
}

// Writes text so that htmlToPlainText gives the same blanks and breaks back. "a b" stays as it is,
// but two blanks between "a" and "b" become "a&#32;&#32;b", because each has a blank beside it.
QString plainTextToHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    // Positions before the start and past the end count as blank, so a leading or trailing blank
    // is also written as a number.
    auto isBlank = [&](qsizetype k) { return k < 0 || k >= n || text.at(k).isSpace(); };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'\n':
            out += QLatin1String("<br>");
            break;
        default:
            if (c.isSpace()) {
                // A blank between two other characters stays as it is; any
                // other blank is written as its number so that it survives
                // the folding of blanks.
                if (c == u' ' && !isBlank(i - 1) && !isBlank(i + 1))
                    out += c;
                else
                    out += QStringLiteral("&#%1;").arg(c.unicode());
            } else {
                out += c;
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// What each format can write

QString cannotWrite(Format format, const Item& item) {
    // The checks run from general to format-specific and the first reason found is returned; an
    // empty string means the item can be written. Later checks lean on earlier ones, so their
    // order matters.
    const QString& type = item.qType;
    if (type != QLatin1String("mc") && type != QLatin1String("tf") && type != QLatin1String("sa"))
        return QStringLiteral("No question type is chosen.");
    if (format == Format::Aiken && type != QLatin1String("mc"))
        return QStringLiteral("Aiken holds only multiple-choice questions.");
    if (type == QLatin1String("mc")) {
        const detail::Choices c = detail::choicesOf(item);
        if (c.texts.size() < 2)
            return QStringLiteral("A multiple-choice question needs at least two answers.");
        if (c.right < 0)
            return QStringLiteral("No right answer is marked.");
    } else if (type == QLatin1String("tf")) {
        if (item.correct.compare(QLatin1String("A"), Qt::CaseInsensitive) != 0 &&
            item.correct.compare(QLatin1String("B"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("No right answer is marked.");
    } else if (detail::isShortAnswerWithAccepted(item)) {
        // Qt treats a null and an empty string as equal, so this finds the second item of
        // "[Paris][]". An item of blanks, as in "[ ]", is not empty.
        if (detail::acceptedAnswers(item.reqComp).contains(QString()))
            return QStringLiteral("An accepted answer is empty.");
    }
    if (format == Format::Gift) {
        // Matches "%50%" and "%-33.3% Rome" at the start of the trimmed answer; "50%" has no
        // leading percent sign and passes.
        static const QRegularExpression weight(QStringLiteral("^%-?[0-9.]+%"));
        QStringList answers;
        QStringList right;
        if (type == QLatin1String("mc")) {
            const detail::Choices c = detail::choicesOf(item);
            answers = c.texts;
            // The index is valid only because an item without a marked answer has already been
            // returned above.
            right << c.texts.at(c.right);
        } else if (detail::isShortAnswerWithAccepted(item)) {
            // For an essay or a true/false question both lists stay empty, so the two loops below
            // pass it.
            answers = right = detail::acceptedAnswers(item.reqComp);
        }
        for (const QString& a : answers)
            if (weight.match(a.trimmed()).hasMatch())
                return QStringLiteral("An answer begins with a weight such as %50%, which GIFT "
                                      "reads as partial credit.");
        for (const QString& a : right)
            if (a.contains(QLatin1String("->")))
                return QStringLiteral("A right answer holds \"->\", which GIFT reads as a "
                                      "matching pair.");
    }
    if (format == Format::MoodleXml) {
        // Every text field is checked whatever the question type, so a stray character in an
        // answer slot that the type does not use also keeps the item out.
        const QString* texts[] = {&item.question,   &item.answers[0], &item.answers[1],
                                  &item.answers[2], &item.answers[3], &item.answers[4],
                                  &item.reqComp,    &item.notes,      &item.refCode};
        for (const QString* t : texts)
            if (detail::hasXmlForbidden(*t))
                return QStringLiteral("A text holds a control character that XML cannot carry.");
        for (const QString& t : item.tests)
            if (detail::hasXmlForbidden(t))
                return QStringLiteral("The name of one of its tests holds a control character "
                                      "that XML cannot carry.");
    }
    if (format == Format::Aiken) {
        if (item.question.trimmed().isEmpty())
            return QStringLiteral("The question has no text.");
        const detail::Choices c = detail::choicesOf(item);
        // By now the item is multiple choice with at least two answers; the question joins them
        // because the same one-line rule holds for it.
        QStringList lines = c.texts;
        lines << item.question;
        for (const QString& l : lines)
            if (l.contains(u'\n') || l.contains(u'\r'))
                return QStringLiteral("Aiken holds the question and each answer on one line.");
        // "A. Rome" and "B) Rome" match, but "A.Rome" does not, as a blank or tab must follow the
        // mark. "ANSWER:" is looked for in capitals only.
        static const QRegularExpression answerLine(QStringLiteral("^[A-Z][.)][ \\t]"));
        const QString q = item.question.trimmed();
        if (answerLine.match(q).hasMatch() || q.startsWith(QLatin1String("ANSWER:")))
            return QStringLiteral("The question text would be read as an answer line.");
    }
    return {};
}

// Describes losses, not obstacles: an item can have entries here and still pass cannotWrite. An
// empty list means nothing to report.
QStringList partsNotWritten(Format format, const Item& item) {
    QStringList parts;
    const bool mc = item.qType == QLatin1String("mc");
    const bool tf = item.qType == QLatin1String("tf");
    if (format == Format::Gift && !item.picName.isEmpty())
        parts << QStringLiteral("the picture");
    if (mc && detail::choicesOf(item).gaps)
        parts << QStringLiteral("empty answers between answers (the later answers move up)");
    // The comparison is exact, so "TRUE" or a translated word is reported too.
    if (tf &&
        (item.answers[0] != QLatin1String("True") || item.answers[1] != QLatin1String("False")))
        parts << QStringLiteral("the texts of the true/false answers");
    if (format == Format::Aiken) {
        if (!item.picName.isEmpty())
            parts << QStringLiteral("the picture");
        if (!item.notes.isEmpty())
            parts << QStringLiteral("the notes");
        if (!item.refCode.isEmpty())
            parts << QStringLiteral("the reference");
        if (item.spaceAns > 0)
            parts << QStringLiteral("the answer space");
        if (!item.tests.isEmpty())
            parts << (item.tests.size() == 1 ? QStringLiteral("its test")
                                             : QStringLiteral("its tests"));
        // Returned here because the rest concerns short answers, which Aiken cannot hold.
        return parts;
    }
    if (item.qType == QLatin1String("sa")) {
        if (detail::isShortAnswerWithAccepted(item)) {
            bool outside = false;
            // Called for the flag alone; the items themselves are not needed.
            detail::acceptedAnswers(item.reqComp, &outside);
            if (outside)
                parts << QStringLiteral("text outside the brackets of the accepted answers");
        } else if (format == Format::Gift && !item.reqComp.isEmpty()) {
            parts << QStringLiteral("the required concepts of an essay");
        }
    }
    return parts;
}

ReadOutcome read(Format format, const QByteArray& bytes) {
    // A picture or a program read as GIFT or Aiken would give questions of
    // garbage; an XML parser refuses such bytes itself.
    if (format == Format::Gift || format == Format::Aiken) {
        const csv::NotText why = csv::whyNotText(bytes);
        // Only these two findings refuse the file; any other answer from whyNotText still goes on
        // to the reader.
        if (why == csv::NotText::NulBytes || why == csv::NotText::ControlCharacters) {
            ReadOutcome o;
            o.refusal = Refusal{0, QStringLiteral("It is not a text file (it holds %1, as "
                                                  "pictures, documents and programs do).")
                                       .arg(csv::whatItHolds(why))};
            return o;
        }
    }
    // There is no default case, so a compiler that checks enum switches can point out a format
    // added without a reader. CSV leaves the switch and meets the refusal below.
    switch (format) {
    case Format::Gift:
        return readGift(bytes);
    case Format::MoodleXml:
        return readMoodleXml(bytes);
    case Format::Aiken:
        return readAiken(bytes);
    case Format::Csv:
        break;
    }
    ReadOutcome o;
    o.refusal = Refusal{0, QStringLiteral("CSV files are read by the CSV import.")};
    return o;
}

} // namespace tobrin::interchange
