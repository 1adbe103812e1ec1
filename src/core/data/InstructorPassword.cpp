#include "data/InstructorPassword.h"

#include "data/DbError.h"
#include "fileutil/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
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

DbError cannotWrite(const QString& path, const QString& why) {
    return DbError(QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
}

// Writes `hash` to `path` through a temporary file beside it, readable by all
// and writable by the owner. With `replace` false an existing file at `path`
// is left alone and false is returned.
bool writeStore(const QString& path, const QByteArray& hash, bool replace) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw cannotWrite(path, QStringLiteral("the folder cannot be created"));
    QTemporaryFile tmp(dir + QStringLiteral("/.instructor.pwd-XXXXXX"));
    if (!tmp.open())
        throw cannotWrite(path, tmp.errorString());
    const QByteArray line = hash + '\n';
    if (tmp.write(line) != line.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0)
        throw cannotWrite(path, tmp.errorString());
    if (!tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther))
        throw cannotWrite(path, tmp.errorString());

    const QByteArray from = QFile::encodeName(tmp.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (replace) {
        if (::rename(from.constData(), to.constData()) != 0)
            throw cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
        tmp.setAutoRemove(false); // it has become `path`
        return true;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        tmp.setAutoRemove(false);
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    // A file system without that kind of rename: a link fails on an existing
    // name just the same; the temporary name goes when `tmp` does.
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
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
