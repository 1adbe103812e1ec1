/*
 * Writes a test as plain text and decides which file that text may go to. outputFile turns a typed
 * name into a path in the data folder and refuses names that are not text files, existing files
 * that do not look like plain text, and the program's own files. compose builds the bytes from the
 * same question and answer blocks that printing uses, and write stores them. The checks and the
 * writing are separate calls, so a caller has to run the checks first.
 */
#include "exams/TestTextFile.h"

#include "authoring/SpellChecker.h"
#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "fileutil/FileJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

namespace tobrin::testtext {

namespace {

QString latin(const char* s) {
    return QString::fromLatin1(s);
}

// A name without a dot passes, as does "A.TXT"; "a.db" does not.
bool isTextName(const QString& name) {
    return !name.contains(QLatin1Char('.')) ||
           name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// Where writing to `path` lands: links followed to the end, even to a file
// that does not exist yet (as write() follows them).
QString finalTarget(const QString& path) {
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // The limit ends the loop when links point at each other in a circle.
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// The folder (as the system finds it) and the name folded to one letter case.
QString nameKey(const QString& path) {
    // canonicalPath() is empty for a folder that does not exist, hence the fallback to the
    // absolute path. Names that differ only in letter case get the same key, even where the system
    // keeps them apart.
    const QFileInfo info(path);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
           info.fileName().toCaseFolded();
}

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

// Device and inode stay the same under every name of a file, so hard links are recognised too.
// There is no value when stat fails, for example because the file does not exist yet.
std::optional<Identity> identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool holdsNul(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // writing it will fail with the system's own text
    // Looks at the first 64 KiB only; an empty file holds no NUL and passes as text.
    return file.read(64 * 1024).contains('\0');
}

} // namespace

QStringList ownFiles(const AppPaths& paths) {
    return paths.ownFiles();
}

void refuseOwnFile(const QString& path, const QStringList& protectedFiles,
                   const QString& shownName) {
    const QString target = finalTarget(path);
    const QString key = nameKey(target);
    const auto id = identity(target);
    for (const QString& own : protectedFiles) {
        if (own.isEmpty())
            continue;
        const QString ownTarget = finalTarget(own);
        const auto ownId = identity(ownTarget);
        // Identity can match only when both files exist. The name key also catches an own file
        // that has not been created yet.
        if ((id && ownId && *id == *ownId) || nameKey(ownTarget) == key)
            throw fileutil::Refused(latin(kOwnFile).arg(shownName));
    }
}

// Returns true when an existing file would be replaced and false when the name is free; every
// refusal is thrown. Type and content are judged on the file that links lead to, while messages
// show the name the user knows.
bool checkReplaceable(const QString& path, const QStringList& protectedFiles,
                      const QString& shownName) {
    refuseOwnFile(path, protectedFiles, shownName);
    const QString target = finalTarget(path);
    const QFileInfo info(target);
    if (!info.exists()) {
        // A link may lead to a name that is no text file's.
        if (!isTextName(info.fileName()))
            throw fileutil::Refused(latin(kNotTextName).arg(shownName));
        return false;
    }
    // A folder fails isFile() and is refused like a binary file.
    if (!info.isFile() || !isTextName(info.fileName()) || holdsNul(target))
        throw fileutil::Refused(latin(kNotPlainText).arg(shownName));
    return true;
}

OutputFile outputFile(const AppPaths& paths, const QString& typedName,
                      const QStringList& alsoProtected) {
    QString path = pathInAppDirectory(paths.dataDir, typedName);
    // "quiz" becomes "quiz.txt", "quiz.txt" stays as typed and "quiz.doc" is refused.
    if (!typedName.contains(QLatin1Char('.')))
        path += QStringLiteral(".txt");
    else if (!isTextName(typedName))
        throw fileutil::Refused(latin(kNotTextName).arg(typedName) + latin(kTypeAnother));
    OutputFile out;
    try {
        out.exists = checkReplaceable(path, ownFiles(paths) + alsoProtected, typedName);
    } catch (const fileutil::Refused& e) {
        // Thrown again only to add the request for another name; refusals from pathInAppDirectory
        // above do not get it.
        throw fileutil::Refused(e.message() + latin(kTypeAnother));
    }
    out.path = path;
    return out;
}

QString spaceLine(double inches) {
    return QStringLiteral("Leave Space for Answer :") +
           QLocale::c().toString(inches, 'g', QLocale::FloatingPointShortest) +
           QStringLiteral(" inches\n");
}

QByteArray compose(const TestHeading& heading, const PrintOptions& options,
                   const QList<PrintQuestion>& questions) {
    const QString lf2 = QStringLiteral("\n\n");
    QString s;
    s += heading.title + lf2;
    s += QStringLiteral("Date: ") + heading.date + lf2;
    s += QStringLiteral("Instructor: ") + heading.instructor + lf2;
    s += latin(TestLayout::kNameLine) + lf2;
    s += latin(TestLayout::kIdLine) + lf2;
    if (options.instructions) {
        s += latin(TestLayout::kInstructionsHeading) + lf2;
        const std::pair<const char*, const QString*> lines[] = {
            {TestLayout::kMcLabel, &heading.mcInstructions},
            {TestLayout::kTfLabel, &heading.tfInstructions},
            {TestLayout::kSaLabel, &heading.saInstructions}};
        for (const auto& [label, text] : lines)
            if (!text->isEmpty())
                s += latin(label) + *text + QLatin1Char('\n');
    }

    int number = 1;
    for (const PrintQuestion& q : questions) {
        // The text file cannot hold the picture, so its name stands in front of the question it
        // belongs to.
        if (options.pictures && !q.picName.isEmpty())
            s += QStringLiteral("(Insert graphic here: ") + q.picName + QStringLiteral(")") + lf2;
        s += questionBlock(q, number, options, BlockStyle::TextFile);
        if (options.answers)
            s += answerBlock(q, BlockStyle::TextFile);
        else if (!options.omitSpace && q.spaceAns > 0)
            s += spaceLine(q.spaceAns);
        s += QLatin1Char('\n');
        ++number;
    }
    return s.toUtf8();
}

QString pathInAppDirectory(const QString& appDir, const QString& typedName) {
    // Trimming serves this test only; blanks around a real name stay part of it.
    if (typedName.trimmed().isEmpty())
        throw fileutil::Refused(latin(kNoName));
    // Keeps the result directly inside appDir. Two dots are refused anywhere, so "a..b" fails as
    // well.
    if (typedName.contains(QLatin1Char('/')) || typedName.contains(QLatin1Char('\\')) ||
        typedName.contains(QLatin1String("..")) || typedName == QLatin1String("."))
        throw fileutil::Refused(latin(kNotPlainName).arg(typedName));
    return appDir + QLatin1Char('/') + typedName;
}

// Runs none of the checks above and takes the path as given.
void write(const QString& path, const QByteArray& bytes) {
    writeFileAtomically(path, bytes);
}

} // namespace tobrin::testtext
