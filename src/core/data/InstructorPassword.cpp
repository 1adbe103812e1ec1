#include "data/InstructorPassword.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/ScratchFiles.h"
#include "data/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrin {

namespace {

// The file holds one line; anything much longer is not a hash of ours.
constexpr qint64 kMaxFileBytes = 1024;

void ensureSodium() {
    if (sodium_init() < 0)
        throw DbError(QStringLiteral("The password library could not be started."));
}

DbError refused(const QString& what) {
    return DbError(what + QStringLiteral("\n\n") +
                   QString::fromLatin1(InstructorPassword::kRefused));
}

DbError refusedFile(const QString& path, const QString& reason) {
    return refused(QStringLiteral("The instructor password file \"%1\" %2.").arg(path, reason));
}

// The hash in the file at `path`; none when nothing is there.
std::optional<QByteArray> readStore(const QString& path) {
    QByteArray bytes;
    try {
        const auto file = RegularFile::open(path, RegularFile::Mode::Read);
        if (!file)
            return std::nullopt;
        bytes = file->readHead(kMaxFileBytes + 1);
    } catch (const DbError& e) {
        throw refused(e.message());
    }
    const QByteArray hash = bytes.trimmed();
    if (hash.isEmpty())
        throw refusedFile(path, QStringLiteral("is empty"));
    if (bytes.size() > kMaxFileBytes)
        throw refusedFile(path, QStringLiteral("is damaged: it holds no password hash"));
    if (const QString why = InstructorPassword::problemWith(hash); !why.isEmpty())
        throw refusedFile(path, why);
    return hash;
}

// Readable by all stations that share the folder, writable by the owner only.
constexpr mode_t kStoreMode = 0644;

DbError cannotWrite(const QString& path, int error) {
    return DbError(QStringLiteral("Could not write \"%1\": %2").arg(path, systemErrorText(error)));
}

// Puts `line` at `path` unless a file is already there (then false): written
// under a temporary name beside it and renamed into place with a rename that
// never replaces a file, so that one another station stored meanwhile stays.
bool writeNewStore(const QString& path, const QByteArray& line) {
    const QFileInfo info(path);
    QString temp;
    const int fd = createUniqueFile(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".tmp-"),
                                    temp);
    if (fd < 0)
        throw cannotWrite(path, errno);
    markAsScratch(fd);
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(QFile::encodeName(temp).constData());
        return cannotWrite(path, error);
    };
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t n =
            fileCalls().write(fd, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw fail(n < 0 ? errno : ENOSPC);
        done += n;
    }
    unmarkScratch(fd);
    if (::fchmod(fd, kStoreMode) != 0 || fileCalls().sync(fd) != 0)
        throw fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(temp).constData());
        throw cannotWrite(path, error);
    }
    if (const int error = renameToNew(temp, path)) {
        ::unlink(QFile::encodeName(temp).constData());
        if (error == EEXIST)
            return false;
        throw cannotWrite(path, error);
    }
    if (const int error = syncFolderOf(path))
        throw cannotWrite(path, error);
    return true;
}

// Writes `hash` to `path` as a whole new file. With `replace` false an
// existing file at `path` is left alone and false is returned.
bool writeStore(const QString& path, const QByteArray& hash, bool replace) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(dir));
    const QByteArray line = hash + '\n';
    if (!replace)
        return writeNewStore(path, line);
    // A file kept elsewhere and linked in is written where it is kept.
    writeFileAtomically(path, line, AtomicFile::Target::ProgramFile);
    // The new file was made with the umask's mode.
    if (::chmod(QFile::encodeName(path).constData(), kStoreMode) != 0)
        throw cannotWrite(path, errno);
    return true;
}

} // namespace

QString InstructorPassword::problemWith(const QByteArray& hash) {
    ensureSodium();
    // libsodium's form: a 16-byte salt and a 32-byte hash, in unpadded base64.
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,3})"
                       "\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$"));
    const QString damaged = QStringLiteral("is damaged: it holds no password hash");
    if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return damaged;
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(hash));
    if (!m.hasMatch())
        return damaged;
    const qulonglong memKiB = m.captured(1).toULongLong();
    const qulonglong ops = m.captured(2).toULongLong();
    const qulonglong lanes = m.captured(3).toULongLong();
    if (memKiB == 0 || ops == 0 || lanes == 0)
        return damaged;
    // The costs are checked before anything is computed: a planted hash with
    // huge settings would otherwise hold the program for as long as it asks.
    if (memKiB * 1024 > crypto_pwhash_MEMLIMIT_INTERACTIVE ||
        ops > crypto_pwhash_OPSLIMIT_INTERACTIVE || lanes > 1)
        return QStringLiteral("asks for more work to check than this program ever sets");
    // libsodium reads the rest (salt and hash) without computing anything.
    if (crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) < 0)
        return damaged;
    return {};
}

QByteArray InstructorPassword::storedHash() const {
    if (auto hash = readStore(m_path))
        return *hash;
    if (m_oldPath.isEmpty())
        return {};
    const auto old = readStore(m_oldPath); // a damaged old file refuses entry as well
    if (!old)
        return {};
    try {
        if (!writeStore(m_path, *old, false)) {
            // Another station stored one meanwhile: that one holds.
            if (auto hash = readStore(m_path))
                return *hash;
        }
        QFile::remove(m_oldPath);
    } catch (const DbError&) {
        // Not moved this time (the application directory may be read-only):
        // the old file still guards entry, and the move is tried again next time.
    }
    return *old;
}

bool InstructorPassword::isSet() const {
    return !storedHash().isEmpty();
}

bool InstructorPassword::verify(const QString& password) const {
    const QByteArray hash = storedHash();
    if (hash.isEmpty())
        return false;
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

bool InstructorPassword::set(const QString& password, bool replaceExisting) {
    ensureSodium();
    if (password.size() < kMinLength)
        throw DbError(
            QStringLiteral("The password must have at least %1 characters.").arg(kMinLength));
    const QByteArray pw = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("Not enough memory to protect the password."));
    const QByteArray stored(hash);
    sodium_memzero(hash, sizeof hash);
    if (!writeStore(m_path, stored, replaceExisting))
        return false;
    // A hash left in the old place must not come back if this file is ever lost.
    // (Both names may be the one file when both folders are the same.)
    const QFileInfo old(m_oldPath);
    if (!m_oldPath.isEmpty() && old.isFile() &&
        old.canonicalFilePath() != QFileInfo(m_path).canonicalFilePath())
        QFile::remove(m_oldPath);
    return true;
}

} // namespace tobrin
