#pragma once

#include <QString>
#include <QStringList>

namespace tobrin {

// A small INI-style file: "[section]" lines and "key=value" lines. Blanks
// around section and key names do not count; section and key names match
// without regard to case. Writing keeps every other line as it was.
class IniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty one.
    static IniFile load(const QString& path);

    // The value, or `fallback` when the section or key is missing.
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    // Writes the file through a temporary file renamed into place. Throws DbError.
    void save(const QString& path) const;

    const QStringList& lines() const { return m_lines; }

private:
    int findSection(const QString& section) const; // index of the header line, -1 if none
    int findKey(int sectionLine, const QString& key) const;

    QStringList m_lines;
};

} // namespace tobrin
