#include "formats/CsvReader.h"

#include "formats/TextCodec.h"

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
    static const QByteArray bom("\xEF\xBB\xBF");
    if (text::isValidUtf8(bytes))
        return QString::fromUtf8(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes);
    return text::decodeWindows1252(bytes);
}

NotText whyNotText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return NotText::Utf16;
    if (bytes.contains('\0'))
        return NotText::NulBytes;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        if (c >= 0x20 || (c >= '\t' && c <= '\r'))
            continue;
        if (c == 0x1A && i == n - 1)
            continue;
        return NotText::ControlCharacters;
    }
    return NotText::None;
}

CsvReader::CsvReader(QString text) : m_text(std::move(text)) {}

void CsvReader::skipBlanks() {
    while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
        ++m_pos;
}

bool CsvReader::atEnd() {
    if (m_valueDue)
        return false;
    // A value starts at the beginning of a line: empty lines before it are skipped.
    while (m_pos < m_text.size() && (isBlank(m_text.at(m_pos)) || isLineEnd(m_text.at(m_pos))))
        ++m_pos;
    return m_pos >= m_text.size();
}

QString CsvReader::nextValue() {
    if (atEnd())
        return {};
    m_valueDue = false;
    skipBlanks();
    const qsizetype n = m_text.size();
    QString value;
    auto append = [&](QStringView part) {
        if (value.size() < kMaxValueChars)
            value += part.left(kMaxValueChars - value.size());
    };
    bool quoted = false;
    if (m_pos < n && m_text.at(m_pos) == u'"') {
        quoted = true;
        ++m_pos;
        for (;;) {
            const qsizetype q = m_text.indexOf(u'"', m_pos);
            if (q < 0) { // unclosed: the value runs to the end
                append(QStringView(m_text).mid(m_pos));
                m_pos = n;
                break;
            }
            append(QStringView(m_text).mid(m_pos, q - m_pos));
            m_pos = q + 1;
            if (m_pos < n && m_text.at(m_pos) == u'"') {
                append(u"\"");
                ++m_pos;
                continue;
            }
            break;
        }
    }
    // Up to the separator: the value itself, or what follows a closing quote.
    const qsizetype start = m_pos;
    while (m_pos < n && m_text.at(m_pos) != u',' && !isLineEnd(m_text.at(m_pos)))
        ++m_pos;
    if (!quoted) {
        qsizetype end = m_pos;
        while (end > start && isBlank(m_text.at(end - 1)))
            --end;
        append(QStringView(m_text).mid(start, end - start));
    }
    if (m_pos < n) {
        const QChar sep = m_text.at(m_pos++);
        if (sep == u',')
            m_valueDue = true;
        else if (sep == u'\r' && m_pos < n && m_text.at(m_pos) == u'\n')
            ++m_pos;
    }
    return value;
}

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

QList<QStringList> readQuestions(const QByteArray& bytes) {
    CsvReader reader(decode(bytes));
    QList<QStringList> questions;
    QStringList values;
    while (reader.nextQuestion(values))
        questions << values;
    return questions;
}

} // namespace tobrin::csv
