/*
 * Turns the bytes of a comma-separated file into text and the text into groups of
 * kValuesPerQuestion values. TextCheck goes over the bytes first, because the choice between UTF-8
 * and Windows-1252 holds for the whole input; PieceDecoder then decodes by that choice. CsvReader
 * walks the text, given whole or pulled piece by piece from a callback, and keeps its position and
 * a pending value between calls.
 */
#include "formats/CsvReader.h"

#include "formats/TextCodec.h"

#include <algorithm>

namespace tobrin::csv {

namespace {
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}
} // namespace

QString decode(const QByteArray& bytes) {
    TextCheck check;
    check.add(bytes);
    return PieceDecoder(check.isUtf8())(bytes);
}

NotText whyNotText(const QByteArray& bytes) {
    TextCheck check;
    check.add(bytes);
    return check.verdict();
}

// Every value but NulBytes gets the second wording, Utf16 and None included, so a caller has to
// deal with those two first.
QString whatItHolds(NotText why) {
    return why == NotText::NulBytes ? QStringLiteral("NUL bytes")
                                    : QStringLiteral("control characters that text does not use");
}

// The state lives in members, so a multi-byte sequence or the two-byte head may be split between
// pieces. Pieces must come in file order.
void TextCheck::add(QByteArrayView piece) {
    if (m_head.size() < 2)
        m_head += piece.first(std::min<qsizetype>(2 - m_head.size(), piece.size()));
    for (const char ch : piece) {
        const auto c = static_cast<unsigned char>(ch);
        // Not taken inside a multi-byte sequence, where an ASCII byte is an error, nor after a
        // Ctrl-Z, which any further byte makes a control character.
        if (c >= 0x20 && c < 0x80 && m_need == 0 && !m_ctrlZLast)
            continue; // printable ASCII, the most of any file
        // Ctrl-Z is allowed as the very last byte only.
        if (m_ctrlZLast)
            m_control = true;
        m_ctrlZLast = false;
        if (c < 0x20 && (c < '\t' || c > '\r')) {
            if (c == 0)
                m_nul = true;
            else if (c == 0x1A)
                m_ctrlZLast = true;
            else
                m_control = true;
        }
        // Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
        if (m_need > 0) {
            // m_low and m_high bound the next byte. A lead byte may narrow them for the first
            // continuation byte only: E0 80 fails because E0 raises m_low to A0.
            if (c < m_low || c > m_high)
                m_badUtf8 = true;
            --m_need;
            m_low = 0x80;
            m_high = 0xBF;
        } else if (c >= 0x80) {
            if (c >= 0xC2 && c <= 0xDF) {
                m_need = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_need = 2;
                if (c == 0xE0)
                    m_low = 0xA0;
                else if (c == 0xED)
                    m_high = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_need = 3;
                if (c == 0xF0)
                    m_low = 0x90;
                else if (c == 0xF4)
                    m_high = 0x8F;
            } else {
                m_badUtf8 = true;
            }
        }
    }
}

// The UTF-16 marks are tested first, since Latin text in UTF-16 is full of NUL bytes and would be
// reported as those. Malformed UTF-8 is no reason here; it only affects the choice of decoder.
NotText TextCheck::verdict() const {
    if (m_head == "\xFF\xFE" || m_head == "\xFE\xFF")
        return NotText::Utf16;
    if (m_nul)
        return NotText::NulBytes;
    if (m_control)
        return NotText::ControlCharacters;
    return NotText::None;
}

PieceDecoder::PieceDecoder(bool utf8) : m_utf8(utf8), m_decoder(QStringDecoder::Utf8) {}

// The UTF-8 decoder keeps an incomplete sequence for the next call, so one object must decode all
// pieces in order.
QString PieceDecoder::operator()(QByteArrayView piece) {
    // The UTF-8 decoder skips a byte-order mark at the start.
    return m_utf8 ? m_decoder.decode(piece) : text::decodeWindows1252(piece.toByteArray());
}

CsvReader::CsvReader(QString text) : m_text(std::move(text)) {}

CsvReader::CsvReader(std::function<QString()> more) : m_more(std::move(more)) {}

// On true, m_pos stands on a character of m_text. An empty piece means the end and drops the
// callback, so the callback must not return one earlier.
bool CsvReader::takeNextPiece() {
    while (m_pos >= m_text.size()) {
        if (!m_more)
            return false;
        QString next = m_more();
        if (next.isEmpty()) {
            m_more = nullptr;
            return false;
        }
        m_passed += m_text.size();
        m_text = std::move(next);
        m_pos = 0;
    }
    return true;
}

void CsvReader::skipBlanks() {
    while (more()) {
        const qsizetype n = m_text.size();
        while (m_pos < n && isBlank(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos < n)
            return;
    }
}

bool CsvReader::atEnd() {
    // After a comma a value is owed even if nothing follows: "a," holds two values, the second
    // empty.
    if (m_valueDue)
        return false;
    // A value starts at the beginning of a line: empty lines before it are skipped.
    while (more()) {
        const qsizetype n = m_text.size();
        while (m_pos < n && (isBlank(m_text.at(m_pos)) || isLineEnd(m_text.at(m_pos))))
            ++m_pos;
        if (m_pos < n)
            return false;
    }
    return true;
}

// Reads one value and its separator. A quote opens a quoted value only as the first non-blank
// character; commas and line ends inside it are kept.
QString CsvReader::nextValue() {
    if (atEnd())
        return {};
    m_valueDue = false;
    skipBlanks();
    QString value;
    // Whether characters past kMaxValueChars, read past and dropped, were
    // other than blanks: then the blanks at the end of what is kept are not
    // the value's last characters.
    bool cutInside = false;
    auto append = [&](QStringView part) {
        const qsizetype room = kMaxValueChars - value.size();
        if (room > 0)
            value += part.left(room);
        if (part.size() > room && !cutInside)
            for (const QChar c : part.mid(std::max<qsizetype>(room, 0)))
                if (!isBlank(c)) {
                    cutInside = true;
                    break;
                }
    };
    bool quoted = false;
    if (more() && m_text.at(m_pos) == u'"') {
        quoted = true;
        ++m_pos;
        while (more()) { // unclosed: the value runs to the end
            const qsizetype q = m_text.indexOf(u'"', m_pos);
            if (q < 0) {
                append(QStringView(m_text).mid(m_pos));
                m_pos = m_text.size();
                continue;
            }
            append(QStringView(m_text).mid(m_pos, q - m_pos));
            m_pos = q + 1;
            // The next piece is fetched if needed, so a doubled quote is recognised across a
            // boundary: "a""b" gives a"b.
            if (more() && m_text.at(m_pos) == u'"') {
                append(u"\"");
                ++m_pos;
                continue;
            }
            break;
        }
    }
    // Up to the separator: the value itself, or what follows a closing quote.
    while (more()) {
        const qsizetype start = m_pos;
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text.at(m_pos) != u',' && !isLineEnd(m_text.at(m_pos)))
            ++m_pos;
        // Text between a closing quote and the separator is dropped.
        if (!quoted)
            append(QStringView(m_text).mid(start, m_pos - start));
        if (m_pos < n)
            break;
    }
    if (!quoted && !cutInside) {
        qsizetype end = value.size();
        while (end > 0 && isBlank(value.at(end - 1)))
            --end;
        value.truncate(end);
    }
    if (more()) {
        const QChar sep = m_text.at(m_pos++);
        if (sep == u',')
            m_valueDue = true;
        else if (sep == u'\r' && more() && m_text.at(m_pos) == u'\n')
            ++m_pos;
    }
    return value;
}

// Groups by count, not by line: a question may span lines, or share one. A last group that runs
// out is padded with null strings, and m_short tells this from values that were really empty.
bool CsvReader::nextQuestion(QStringList& values) {
    values.clear();
    if (atEnd())
        return false;
    while (values.size() < kValuesPerQuestion && !atEnd())
        values << nextValue();
    m_short = values.size() < kValuesPerQuestion;
    while (values.size() < kValuesPerQuestion)
        values << QString();
    return true;
}

// A short last group is returned padded like the others, with no sign of it in the list.
QList<QStringList> readQuestions(const QByteArray& bytes) {
    CsvReader reader(decode(bytes));
    QList<QStringList> questions;
    QStringList values;
    while (reader.nextQuestion(values))
        questions << values;
    return questions;
}

} // namespace tobrin::csv
