/*
 * Keeps a fixed array of paths, newest first, in which an empty string marks a free entry, and
 * carries it to and from numbered keys of an ini file. load() turns the word in kNone, a blank
 * value or an absent key into an empty string, and save() writes that word back over keys whose
 * entry has emptied. promote() and remove() change the array in memory, so a caller must run
 * save() for the change to last.
 */
#include "data/RecentFiles.h"

#include "formats/IniFile.h"

namespace tobrin {

namespace {
const QString kSection = QStringLiteral("filesec");
const QString kNone = QStringLiteral("none");

// Keys are the entry numbers with one leading blank.
QString keyFor(int i) {
    return QStringLiteral(" %1").arg(i);
}
} // namespace

QStringList RecentFiles::paths() const {
    QStringList out;
    for (const QString& p : m_entries)
        if (!p.isEmpty())
            out << p;
    return out;
}

void RecentFiles::promote(const QString& path) {
    std::array<QString, kSize> next = m_entries; // entry 4 keeps its path unless overwritten
    next[0] = path;
    int to = 1;
    // With A B C D E, promoting C copies A and B to 1 and 2, skips C and puts D at 3, so E stays
    // at 4. Promoting a new F moves D into 4, and E drops out.
    for (int from = 0; from < kSize - 1 && to < kSize; ++from) {
        if (m_entries[static_cast<size_t>(from)] == path)
            continue;
        next[static_cast<size_t>(to++)] = m_entries[static_cast<size_t>(from)];
    }
    m_entries = next;
}

void RecentFiles::remove(int i) {
    for (int j = i; j < kSize - 1; ++j)
        m_entries.at(static_cast<size_t>(j)) = m_entries.at(static_cast<size_t>(j + 1));
    m_entries.at(kSize - 1).clear();
}

bool RecentFiles::canHold(const QString& path) {
    return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

RecentFiles RecentFiles::load(const QString& iniPath) {
    const IniFile ini = IniFile::load(iniPath);
    RecentFiles r;
    for (int i = 0; i < kSize; ++i) {
        const QString v = ini.value(kSection, keyFor(i), kNone);
        const bool none = v.trimmed().isEmpty() || v == kNone;
        r.m_entries[static_cast<size_t>(i)] = none ? QString() : v;
    }
    return r;
}

void RecentFiles::save(const QString& iniPath) const {
    IniFile ini = IniFile::loadForUpdate(iniPath);
    bool any = false;
    for (int i = 0; i < kSize; ++i) {
        const QString& p = m_entries[static_cast<size_t>(i)];
        if (!p.isEmpty())
            ini.setValue(kSection, keyFor(i), p);
        else if (ini.contains(kSection, keyFor(i))) // the file names an entry that is gone
            ini.setValue(kSection, keyFor(i), kNone);
        else
            continue;
        any = true;
    }
    if (any)
        ini.save(iniPath);
}

} // namespace tobrin
