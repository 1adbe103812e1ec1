#include "data/InstructorPassword.h"

#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace tobrin {

namespace {
void ensureSodium() {
    if (sodium_init() < 0)
        throw DbError(QStringLiteral("The password library could not be started."));
}

QByteArray storedHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(crypto_pwhash_STRBYTES).trimmed();
}
} // namespace

bool InstructorPassword::isSet() const { return !storedHash(m_path).isEmpty(); }

bool InstructorPassword::verify(const QString& password) const {
    ensureSodium();
    const QByteArray hash = storedHash(m_path);
    if (hash.isEmpty())
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

void InstructorPassword::set(const QString& password) {
    ensureSodium();
    if (password.size() < kMinLength)
        throw DbError(QStringLiteral("The password must have at least %1 characters.").arg(kMinLength));
    const QByteArray pw = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("Not enough memory to protect the password."));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, f.errorString()));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = QByteArray(hash) + '\n';
    if (f.write(line) != line.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(m_path, f.errorString()));
    sodium_memzero(hash, sizeof hash);
}

} // namespace tobrin
