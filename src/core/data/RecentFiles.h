#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace tobrin {

// The five most recently used question-bank files; entry 0 is the newest.
// An empty entry means "no entry".
class RecentFiles {
public:
    static constexpr int kSize = 5;

    const QString& at(int i) const { return m_entries.at(static_cast<size_t>(i)); }
    void set(int i, const QString& path) { m_entries.at(static_cast<size_t>(i)) = path; }
    // Paths of the entries that hold one, newest first.
    QStringList paths() const;

    // Puts `path` at the head. The old entries 0 to 3, except one equal to
    // `path` (exact comparison), follow in order; entry 4 keeps its old path
    // when nothing moves into it.
    void promote(const QString& path);

    // Takes entry `i` out of the list; the entries after it move up one.
    void remove(int i);

    // A path with a line break cannot be kept in the settings file, whose
    // lines it would break: such a file is refused before it is opened.
    static bool canHold(const QString& path);

    // Reads section [filesec] of the settings file. A missing file, section or
    // key, the value "none" (or a blank one), or an unreadable file give empty
    // entries. A path keeps its leading and trailing blanks.
    static RecentFiles load(const QString& iniPath);
    // Writes every entry that holds a path (keys " 0" to " 4"), keeping the rest
    // of the file; a key of the file whose entry is now empty becomes "none".
    // No file is made for an empty list. Throws DbError with the system text,
    // also when the file is there but cannot be read, or a path cannot be held.
    void save(const QString& iniPath) const;

    bool operator==(const RecentFiles&) const = default;

private:
    std::array<QString, kSize> m_entries;
};

} // namespace tobrin
