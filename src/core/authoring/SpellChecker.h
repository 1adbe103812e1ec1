#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tobrin {

struct AppPaths;

namespace spelling {

inline constexpr const char* kNoDictionary = "No spelling dictionary is installed.";

// Where dictionaries are looked for, which one is wanted, and where the words
// the user added are kept.
struct Setup {
    QStringList folders;      // searched in this order
    QStringList languages;    // dictionary names wanted, best first ("de_DE", "de")
    QString personalWordList; // one word a line, UTF-8

    // The system's dictionary folders, the user's languages, and the personal
    // word list in the application directory.
    static Setup standard(const AppPaths& paths);
};

// The folders where dictionaries are installed: the user's own first, then the
// system's (/usr/share/hunspell, /usr/share/myspell/dicts and the like).
QStringList systemDictionaryFolders();
// Dictionary names for a locale, best first: "pt_BR" gives "pt_BR", "pt".
QStringList languagesOf(const QLocale& locale);

struct Dictionary {
    QString name; // "en_US"
    QString affix;
    QString words;
};
// The dictionary to use: for each wanted language in turn, one of exactly that
// name in any folder, then one of the same language ("de" finds "de_AT");
// failing all of them, English (en_US, en_GB, then any other). A dictionary is
// a NAME.aff beside a NAME.dic.
std::optional<Dictionary> findDictionary(const QStringList& folders, const QStringList& languages);

// The option "Check spelling as you type", kept in the settings file
// (section [spelling], key asyoutype: 1 or 0). On unless the file says 0.
bool checksAsYouType(const QString& iniPath);
// Throws DbError when the settings file cannot be written.
void setChecksAsYouType(const QString& iniPath, bool on);

} // namespace spelling

// The spelling service: one Hunspell dictionary, the words the user accepted
// for this session, and the personal word list kept between sessions. Every
// verdict is cached, so checking a long text again (as the editor does while
// the user types) costs a lookup per word.
//
// Hunspell works in the dictionary's own encoding (most are UTF-8, older ones
// declare an 8-bit set such as ISO8859-1); words are converted both ways here.
// A word the dictionary's encoding cannot write is misspelt.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    // Opens the dictionary `setup` finds and reads the personal word list.
    // Returns nullptr when no dictionary is installed; throws DbError when the
    // dictionary or the word list cannot be read.
    static std::unique_ptr<SpellChecker> open(const spelling::Setup& setup);
    ~SpellChecker() override;

    const QString& dictionaryName() const { return m_name; }
    const QString& personalWordList() const { return m_personalPath; }

    bool isCorrect(const QString& word);
    // Hunspell's replacements for a misspelt word, best first.
    QStringList suggestions(const QString& word);

    // Accepts a word until the program ends.
    void ignoreForSession(const QString& word);
    // Accepts a word for good: it joins the personal word list, which is
    // written at once (through a temporary file). Throws DbError when the list
    // cannot be written; the word is still accepted for this session.
    void addToPersonal(const QString& word);
    const QStringList& personalWords() const { return m_personal; }

signals:
    // A word became correct (ignored or added): shown texts are checked again.
    void wordsAccepted();

private:
    struct Engine;
    SpellChecker(std::unique_ptr<Engine> engine, QString name, QString personalPath);
    void accept(const QString& word);

    std::unique_ptr<Engine> m_engine;
    QString m_name;
    QString m_personalPath;
    QStringList m_personal;
    QHash<QString, bool> m_verdicts;
};

// The program's spelling service for the session: opened on first use and
// shared by the editor's boxes and the spell command, so that the words
// ignored for the session and the cached verdicts serve them all.
class SpellingService {
public:
    explicit SpellingService(spelling::Setup setup) : m_setup(std::move(setup)) {}

    const spelling::Setup& setup() const { return m_setup; }
    // The checker; nullptr when no dictionary is installed (looked for again
    // at the next call, in case one was installed meanwhile). Throws DbError.
    std::shared_ptr<SpellChecker> checker() {
        if (!m_checker)
            m_checker = SpellChecker::open(m_setup);
        return m_checker;
    }

private:
    spelling::Setup m_setup;
    std::shared_ptr<SpellChecker> m_checker;
};

} // namespace tobrin
