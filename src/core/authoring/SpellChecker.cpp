/*
 * Checks words with Hunspell and keeps the user's own word list. open() picks a dictionary by
 * language and folder, prepares conversion when the dictionary is not in UTF-8, and loads the
 * personal words into the engine. From then on each word passes through Engine::encode() on its
 * way to Hunspell, and suggestions come back through decode(). Verdicts are cached, so whatever
 * teaches Hunspell a word must also clear that cache, which accept() does for both ignored and
 * added words.
 */
#include "authoring/SpellChecker.h"

#include "data/AppPaths.h"
#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/RegularFile.h"
#include "formats/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <hunspell/hunspell.hxx>

#include <cerrno>
#include <iconv.h>
#include <string>

namespace tobrin {

namespace spelling {

Setup Setup::standard(const AppPaths& paths) {
    Setup s;
    s.folders = systemDictionaryFolders();
    s.languages = languagesOf(QLocale::system());
    s.personalWordList = paths.personalWordList();
    return s;
}

// The order matters: for a given name the search takes the dictionary in the earliest folder.
QStringList systemDictionaryFolders() {
    QStringList folders;
    // The user's own dictionaries (~/.local/share/hunspell) come first.
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/hunspell");
    for (const char* f : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts",
                          "/usr/local/share/hunspell", "/usr/local/share/myspell"}) {
        const QString folder = QString::fromLatin1(f);
        // The standard data locations often include /usr/share and /usr/local/share already, so
        // those folders are not listed twice.
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// Lists dictionary names to try, best first and without repeats, from the locale and the user's
// interface languages.
QStringList languagesOf(const QLocale& locale) {
    QStringList out;
    auto add = [&out](QString name) {
        // Qt writes interface languages as "pt-BR", while dictionary files are named "pt_BR".
        name.replace(u'-', u'_');
        if (name.isEmpty() || name == QLatin1String("C") || out.contains(name))
            return;
        out << name;
    };
    add(locale.name());
    for (const QString& ui : locale.uiLanguages())
        add(ui);
    // The bare language after the regional ones: "pt_BR" before "pt".
    const QStringList regional = out;
    // The loop runs over a copy because add() appends to the list. The part before the first
    // underscore is taken, so "zh_Hant_TW" adds "zh".
    for (const QString& name : regional)
        add(name.section(u'_', 0, 0));
    return out;
}

namespace {

// A dictionary counts only when both its affix file and its word file can be read; half a pair is
// passed over.
std::optional<Dictionary> inFolder(const QString& folder, const QString& name) {
    const QString base = folder + u'/' + name;
    const QFileInfo aff(base + QStringLiteral(".aff"));
    const QFileInfo dic(base + QStringLiteral(".dic"));
    if (aff.isFile() && aff.isReadable() && dic.isFile() && dic.isReadable())
        return Dictionary{name, aff.absoluteFilePath(), dic.absoluteFilePath()};
    return std::nullopt;
}

std::optional<Dictionary> exactly(const QStringList& folders, const QString& name) {
    for (const QString& folder : folders)
        if (auto d = inFolder(folder, name))
            return d;
    return std::nullopt;
}

// Any dictionary of `language` ("de" finds de_AT, de_CH, de_DE: the first by name).
std::optional<Dictionary> ofLanguage(const QStringList& folders, const QString& language) {
    // The folder order outweighs the name order: de_DE in the first folder wins over de_AT in the
    // second.
    for (const QString& folder : folders) {
        const QStringList affixes =
            QDir(folder).entryList({language + QStringLiteral("_*.aff")}, QDir::Files, QDir::Name);
        // Removing the four characters of ".aff" gives the name. An affix file without a readable
        // word file does not end the search.
        for (const QString& aff : affixes)
            if (auto d = inFolder(folder, aff.chopped(4)))
                return d;
    }
    return std::nullopt;
}

} // namespace

// Each language is tried exactly and then in any regional form before the next language has its
// turn, so pt_PT settles for an installed pt_BR rather than moving on. English is the last resort:
// US, British, any other regional form, then plain "en". Nothing is returned when none of these is
// installed.
std::optional<Dictionary> findDictionary(const QStringList& folders, const QStringList& languages) {
    for (const QString& language : languages) {
        if (auto d = exactly(folders, language))
            return d;
        if (auto d = ofLanguage(folders, language.section(u'_', 0, 0)))
            return d;
    }
    for (const char* english : {"en_US", "en_GB"})
        if (auto d = exactly(folders, QString::fromLatin1(english)))
            return d;
    if (auto d = ofLanguage(folders, QStringLiteral("en")))
        return d;
    return exactly(folders, QStringLiteral("en"));
}

// Only a stored "0" switches checking off; an empty or unknown value leaves it on.
bool checksAsYouType(const QString& iniPath) {
    return IniFile::load(iniPath)
               .value(QStringLiteral("spelling"), QStringLiteral("asyoutype"))
               .trimmed() != QLatin1String("0");
}

void setChecksAsYouType(const QString& iniPath, bool on) {
    IniFile ini = IniFile::loadForUpdate(iniPath);
    const QString value = on ? QStringLiteral("1") : QStringLiteral("0");
    // An unchanged setting returns here, so the file is not rewritten.
    if (ini.value(QStringLiteral("spelling"), QStringLiteral("asyoutype")) == value)
        return;
    ini.setValue(QStringLiteral("spelling"), QStringLiteral("asyoutype"), value);
    ini.save(iniPath);
}

} // namespace spelling

namespace {

// Hunspell's names for some 8-bit sets, as the C library's converter knows them.
QByteArray iconvName(const std::string& hunspellName) {
    QByteArray name = QByteArray::fromStdString(hunspellName).trimmed();
    const QByteArray upper = name.toUpper();
    // The prefix has 12 characters, so "microsoft-cp1251" becomes "CP1251". The test uses the
    // upper-case copy and therefore accepts any case.
    if (upper.startsWith("MICROSOFT-CP"))
        return "CP" + name.mid(12);
    if (upper == "TIS620-2533")
        return "TIS-620";
    return name;
}

bool isUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "UTF-8" || n == "UTF8";
}

// One direction of conversion between UTF-8 and the dictionary's set.
class Converter {
public:
    // iconv_open() takes the target set before the source set. It reports an unknown set through
    // its result, so valid() has to be checked before convert() is called.
    Converter(const QByteArray& to, const QByteArray& from) {
        m_cd = iconv_open(to.constData(), from.constData());
    }
    ~Converter() {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Nothing when a character has no place in the target set.
    std::optional<std::string> convert(const std::string& in) const {
        // Puts the descriptor back in its initial state, since it is reused and an earlier
        // conversion may have stopped midway.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // The output gets four bytes for each input byte and 8 to spare, so a 5-byte word has room
        // for 28. That suffices for an 8-bit character that grows into a longer UTF-8 sequence.
        std::string out(in.size() * 4 + 8, '\0');
        // The interface of iconv() wants a non-const pointer, but it does not write to the input.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        // Cuts the unused end off the buffer: if 23 of 28 bytes are left over, 5 remain.
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t m_cd;
};

// 4 << 20 is 4194304 bytes, or 4 MiB.
constexpr qint64 kMaxPersonalBytes = 4 << 20;

// Reads one word per line in UTF-8. A file that cannot be opened gives an empty list, so a user
// without personal words needs no special case.
QStringList readWordList(const QString& path) {
    QStringList words;
    const auto file = RegularFile::open(path, RegularFile::Mode::Read);
    if (!file)
        return words;
    const QString text = QString::fromUtf8(file->readHead(kMaxPersonalBytes));
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes the carriage return of a file with Windows line ends.
        const QString word = line.trimmed().toString();
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words;
}

// Replaces the whole list, so the caller must pass the words already in the file as well. The
// folder is created when needed, and DbError is thrown when that fails.
void writeWordList(const QString& path, const QStringList& words) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(info.absolutePath()));
    QByteArray bytes;
    for (const QString& w : words)
        bytes += w.toUtf8() + '\n';
    writeFileAtomically(path, bytes, AtomicFile::Target::ProgramFile);
}

} // namespace

// The dictionary together with its conversions. The two converters exist only when utf8 is false,
// and encode() and decode() use them without a further check.
struct SpellChecker::Engine {
    std::unique_ptr<Hunspell> hunspell;
    bool utf8 = true;
    std::unique_ptr<Converter> toDictionary;
    std::unique_ptr<Converter> fromDictionary;

    // Gives the word in the dictionary's character set, or nothing when one of its characters does
    // not exist there.
    std::optional<std::string> encode(const QString& word) const {
        if (utf8)
            return word.toStdString();
        // An 8-bit set has no typographic apostrophe.
        QString plain = word;
        plain.replace(u'\u2019', u'\'');
        return toDictionary->convert(plain.toStdString());
    }
    // Gives an empty text when the bytes cannot be converted; suggestions() leaves such entries
    // out.
    QString decode(const std::string& bytes) const {
        if (utf8)
            return QString::fromStdString(bytes);
        const auto converted = fromDictionary->convert(bytes);
        return converted ? QString::fromStdString(*converted) : QString();
    }
};

// Returns null when no dictionary is installed, which callers must expect. A dictionary whose
// character set cannot be converted throws DbError instead.
std::unique_ptr<SpellChecker> SpellChecker::open(const spelling::Setup& setup) {
    const auto dictionary = spelling::findDictionary(setup.folders, setup.languages);
    if (!dictionary)
        return nullptr;
    auto engine = std::make_unique<Engine>();
    engine->hunspell = std::make_unique<Hunspell>(QFile::encodeName(dictionary->affix).constData(),
                                                  QFile::encodeName(dictionary->words).constData());
    // The encoding is known only once Hunspell has read the affix file, so the converters are set
    // up after it.
    const QByteArray encoding = iconvName(engine->hunspell->get_dict_encoding());
    engine->utf8 = isUtf8Name(encoding);
    if (!engine->utf8) {
        engine->toDictionary = std::make_unique<Converter>(encoding, "UTF-8");
        engine->fromDictionary = std::make_unique<Converter>("UTF-8", encoding);
        if (!engine->toDictionary->valid() || !engine->fromDictionary->valid())
            throw DbError(QStringLiteral("The spelling dictionary \"%1\" uses the character set "
                                         "\"%2\", which cannot be read.")
                              .arg(dictionary->words, QString::fromLatin1(encoding)));
    }
    std::unique_ptr<SpellChecker> checker(
        new SpellChecker(std::move(engine), dictionary->name, setup.personalWordList));
    if (!setup.personalWordList.isEmpty()) {
        // Hunspell keeps added words in memory only, so they are given to it again each time a
        // checker is opened. A word the dictionary's set cannot express stays in the list but is
        // not passed on.
        checker->m_personal = readWordList(setup.personalWordList);
        for (const QString& word : std::as_const(checker->m_personal))
            if (const auto bytes = checker->m_engine->encode(word))
                checker->m_engine->hunspell->add(*bytes);
    }
    return checker;
}

SpellChecker::SpellChecker(std::unique_ptr<Engine> engine, QString name, QString personalPath)
    : m_engine(std::move(engine)), m_name(std::move(name)),
      m_personalPath(std::move(personalPath)) {}

// Defined here because destroying the unique_ptr needs the complete Engine type.
SpellChecker::~SpellChecker() = default;

// An empty word counts as correct. Other words are looked up in the cache first and reach Hunspell
// only when they are not there.
bool SpellChecker::isCorrect(const QString& word) {
    if (word.isEmpty())
        return true;
    const auto known = m_verdicts.constFind(word);
    if (known != m_verdicts.constEnd())
        return *known;
    // The cache only grows with the distinct words met; start again past a bound.
    constexpr qsizetype kMaxVerdicts = 200000;
    // The whole cache is dropped at the bound rather than single entries; this costs only new
    // lookups.
    if (m_verdicts.size() >= kMaxVerdicts)
        m_verdicts.clear();
    const auto bytes = m_engine->encode(word);
    // A word that cannot be written in the dictionary's set counts as misspelt, since the
    // dictionary cannot contain it.
    const bool correct = bytes && m_engine->hunspell->spell(*bytes);
    m_verdicts.insert(word, correct);
    return correct;
}

// Keeps Hunspell's order and drops repeats. A word that cannot be encoded has no suggestions.
QStringList SpellChecker::suggestions(const QString& word) {
    QStringList out;
    const auto bytes = m_engine->encode(word);
    if (!bytes)
        return out;
    for (const std::string& s : m_engine->hunspell->suggest(*bytes)) {
        const QString decoded = m_engine->decode(s);
        if (!decoded.isEmpty() && !out.contains(decoded))
            out << decoded;
    }
    return out;
}

void SpellChecker::accept(const QString& word) {
    if (const auto bytes = m_engine->encode(word))
        m_engine->hunspell->add(*bytes);
    // Cased forms Hunspell now takes ("Word" for "word") are looked up afresh.
    m_verdicts.clear();
    m_verdicts.insert(word, true);
    // Sent after the cache is renewed, so a listener that checks its text again at once gets the
    // new verdicts.
    emit wordsAccepted();
}

// The word goes to the engine in memory but not to m_personal or the file, so it is forgotten with
// this checker.
void SpellChecker::ignoreForSession(const QString& word) {
    if (word.isEmpty())
        return;
    accept(word);
}

void SpellChecker::addToPersonal(const QString& word) {
    if (word.isEmpty())
        return;
    // Accepting comes before the file is written, so the word is accepted for this session even
    // when writing throws.
    accept(word);
    if (m_personal.contains(word))
        return;
    // Works on a copy, so m_personal stays as it was when writeWordList() throws, and adding the
    // word again makes another attempt to write it. With "a" in memory and "a" and "b" in the
    // file, adding "c" writes a, b, c.
    QStringList words = m_personal;
    if (!m_personalPath.isEmpty()) {
        // Words another copy of the program added meanwhile are kept.
        for (const QString& w : readWordList(m_personalPath))
            if (!words.contains(w))
                words << w;
        words << word;
        writeWordList(m_personalPath, words);
    } else {
        // Without a path the list lives in memory only.
        words << word;
    }
    m_personal = words;
}

} // namespace tobrin
