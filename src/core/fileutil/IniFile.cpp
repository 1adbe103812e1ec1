/*
 * Holds an INI-style file as a plain list of lines and searches that list afresh for each lookup,
 * so there is no parsed copy to keep in step. Loading decodes and splits the text. Reads and edits
 * find the section header first and then look for the key from that line on. Saving joins the
 * lines again, so comments and unknown lines survive a load, an edit and a save.
 */
#include "fileutil/IniFile.h"

#include "data/DbError.h"
#include "fileutil/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tobrin {

namespace {

bool isSectionHeader(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool splitKey(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    // The first '=' divides the line: "a=b=c" gives the key "a" and the value "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

IniFile IniFile::load(const QString& path) {
    IniFile ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    QString text = text::decodeLegacy(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.m_lines = text.split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one empty last element. Kept, it would add a blank
    // line at each load and save, since save() ends every line with a newline.
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

int IniFile::findSection(const QString& section) const {
    // With a repeated header the first one wins; keys under the second are not found.
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionHeader(m_lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        // The next header ends the search, so a key of the same name in a later section does not
        // match.
        if (isSectionHeader(m_lines.at(i)))
            break;
        QString k;
        if (splitKey(m_lines.at(i), &k, nullptr) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const int s = findSection(section);
    if (s < 0)
        return fallback;
    const int k = findKey(s, key);
    if (k < 0)
        return fallback;
    QString name, value;
    splitKey(m_lines.at(k), &name, &value);
    return value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // The line is rebuilt whole: a replaced key takes the caller's spelling and loses the old
    // spacing.
    const QString line = key + QLatin1Char('=') + value;
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        m_lines[k] = line;
        return;
    }
    // After the last key line of the section, before any blank lines that end it.
    int insertAt = s + 1;
    // With the header at 3, keys at 4 and 5, a blank at 6 and the next header at 7, insertAt ends
    // as 6, ahead of the blank.
    for (int i = s + 1; i < m_lines.size() && !isSectionHeader(m_lines.at(i)); ++i)
        if (!m_lines.at(i).trimmed().isEmpty())
            insertAt = i + 1;
    m_lines.insert(insertAt, line);
}

void IniFile::save(const QString& path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
    QByteArray bytes;
    for (const QString& line : m_lines)
        bytes += line.toUtf8() + '\n';
    // Without a successful commit() QSaveFile drops its temporary file and the old file stays.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
}

} // namespace tobrin
