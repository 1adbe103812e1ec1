#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tobrin {

// A small INI-style file: "[section]" lines and "key=value" lines. Blanks
// around section and key names do not count; section and key names match
// without regard to case. A value is everything after the first "=", blanks
// included. Lines end in LF, CR or CRLF; each line is decoded on its own (UTF-8
// when valid, else Windows-1252), so one old 8-bit line leaves the others as
// they are. Writing keeps every line it did not change byte for byte and ends
// each line with LF; changed and new lines are UTF-8.
class IniFile {
public:
    // Nothing past this many bytes is a settings file of the program's.
    static constexpr qint64 kMaxBytes = 1 << 20;

    // Reads the file; a missing or unreadable file, one that is not an ordinary
    // file, or one too large gives an empty one.
    static IniFile load(const QString& path);
    // Reads the file in order to change it. A missing file gives an empty one;
    // one that is there but cannot be read throws DbError, so that a write never
    // replaces what could not be read.
    static IniFile loadForUpdate(const QString& path);

    bool contains(const QString& section, const QString& key) const;
    // The value, or `fallback` when the section or key is missing.
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A key that already holds `value` is left as it is. Throws DbError when
    // any of the three holds a line break, which would end the line early.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Writes the whole file through an AtomicFile; a settings file that is a
    // link is written where the link leads. Throws DbError naming the file.
    void save(const QString& path) const;

    QStringList lines() const;

private:
    struct Line {
        QString text;
        std::optional<QByteArray> raw; // the bytes as read, while the line is unchanged
    };
    static IniFile parse(const QByteArray& bytes);
    int findSection(const QString& section) const; // index of the header line, -1 if none
    int findKey(int sectionLine, const QString& key) const;

    QList<Line> m_lines;
};

} // namespace tobrin
