/*
 * Keeps settings text as a list of lines, looks values up by scanning that list, and writes it
 * back. Each line carries its decoded text and, until it is replaced, the bytes it was read from;
 * lookups use the text, while save prefers the bytes. There is no index: a lookup finds the
 * section's header line and then scans the lines below it, so a position found earlier goes stale
 * once a line is inserted. A change runs through loadForUpdate, setValue and save in that order,
 * since load turns a read error into an empty list.
 */
#include "formats/IniFile.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/RegularFile.h"
#include "formats/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace tobrin {

namespace {

// Both brackets must be the outermost characters once blanks are trimmed: "[ Main ]" gives "Main",
// but "[Main] ; note" is not a header.
bool isSectionHeader(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// The key is trimmed, but the value is cut from the untrimmed line: " Path = x" gives "Path" and "
// x". On false neither output is touched. Only value may be null.
bool splitKey(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1); // blanks belong to the value: a path may begin or end with one
    return true;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

// A break ends a line and does not start another, so "a\n" gives one line and "a\n\n" gives "a"
// and an empty one.
IniFile IniFile::parse(const QByteArray& bytes) {
    IniFile ini;
    static const QByteArray bom("\xEF\xBB\xBF");
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArray raw = bytes.mid(start, end - start);
        // A byte-order mark before the first line is not part of its text.
        const QByteArray content = (start == 0 && raw.startsWith(bom)) ? raw.mid(bom.size()) : raw;
        // The raw bytes keep the byte-order mark, so an unchanged first line is written back with
        // it, while a header behind the mark is still recognised in the text.
        ini.m_lines.append({text::decodeLegacy(content), raw});
        // CR and LF together are one break; without this step each CRLF would add an empty line.
        if (end + 1 < n && bytes[end] == '\r' && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return ini;
}

IniFile IniFile::load(const QString& path) {
    try {
        return loadForUpdate(path);
    } catch (const DbError&) {
        return {};
    }
}

IniFile IniFile::loadForUpdate(const QString& path) {
    const auto file = RegularFile::open(path, RegularFile::Mode::Read);
    if (!file)
        return {};
    // Checked before reading, because readHead is given the same limit and a longer file must not
    // be parsed as if its head were the whole.
    if (file->size() > kMaxBytes)
        throw DbError(
            QStringLiteral("Cannot use \"%1\": it is too large for a settings file.").arg(path));
    return parse(file->readHead(kMaxBytes));
}

QStringList IniFile::lines() const {
    QStringList out;
    out.reserve(m_lines.size());
    for (const Line& l : m_lines)
        out << l.text;
    return out;
}

// The first header with the name wins; a later section of the same name is not searched. The name
// is compared as passed, so it must come without blanks around it.
int IniFile::findSection(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionHeader(m_lines.at(i).text, &name) &&
            name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The search ends at the next header, so a key of a later section is never returned. Of duplicate
// keys the first counts.
int IniFile::findKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (isSectionHeader(m_lines.at(i).text))
            break;
        QString k;
        if (splitKey(m_lines.at(i).text, &k, nullptr) &&
            k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

// A key line with nothing after "=" gives an empty string, not the fallback.
QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const int s = findSection(section);
    if (s < 0)
        return fallback;
    const int k = findKey(s, key);
    if (k < 0)
        return fallback;
    QString name, value;
    splitKey(m_lines.at(k).text, &name, &value);
    return value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // Tested before anything changes, so a throw leaves the lines as they were.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw DbError(QStringLiteral("A line break cannot be written to the settings file: \"%1\"")
                          .arg(value));
    const Line line{key + QLatin1Char('=') + value, std::nullopt};
    const int s = findSection(section);
    if (s < 0) {
        // A blank line sets the new section apart, unless the list is empty or already ends in
        // one.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append({QString(), std::nullopt});
        m_lines.append({QLatin1Char('[') + section + QLatin1Char(']'), std::nullopt});
        m_lines.append(line);
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        QString name, old;
        splitKey(m_lines.at(k).text, &name, &old);
        if (old != value) // an unchanged value keeps its line byte for byte
            m_lines[k] = line;
        return;
    }
    // After the last key line of the section, before any blank lines that end it.
    int insertAt = s + 1;
    // With the header at 4, keys at 5 and 6 and a blank line at 7, the new line goes in at 7.
    // Comment lines count as text here, and an empty section takes the line right below its
    // header.
    for (int i = s + 1; i < m_lines.size() && !isSectionHeader(m_lines.at(i).text); ++i)
        if (!m_lines.at(i).text.trimmed().isEmpty())
            insertAt = i + 1;
    m_lines.insert(insertAt, line);
}

void IniFile::save(const QString& path) const {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    QByteArray bytes;
    // A line with raw bytes is not encoded again, so an old 8-bit line stays in its own encoding.
    for (const Line& line : m_lines)
        bytes += line.raw.value_or(line.text.toUtf8()) + '\n';
    writeFileAtomically(path, bytes, AtomicFile::Target::ProgramFile);
}

} // namespace tobrin
