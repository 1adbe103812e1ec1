#pragma once

#include <QByteArray>
#include <QString>

namespace tobrin {

// The instructor password guards the authoring program and the instructor
// utilities. Only a salted Argon2id hash is stored (libsodium's string form,
// which carries its own salt and cost), in the application directory beside the
// data it guards, so every station that shares that directory shares the
// password. The file is readable by all (mode 0644) and written by its owner
// only, always through a temporary file renamed into place.
//
// The gate fails closed: a file that is there but cannot be read, is empty, is
// not a hash this program writes, or asks for more work than this program ever
// sets, throws DbError naming the file; it never counts as "no password set".
class InstructorPassword {
public:
    // `oldStorePath` is where earlier versions kept the hash (the configuration
    // folder). A hash found there while `storePath` holds none is read once and
    // moved to `storePath`; an existing file at `storePath` is never replaced by it.
    explicit InstructorPassword(QString storePath, QString oldStorePath = {})
        : m_path(std::move(storePath)), m_oldPath(std::move(oldStorePath)) {}

    // True when a usable hash is stored, false when there is no file. Throws
    // DbError for a file that cannot be used.
    bool isSet() const;
    // True when `password` matches the stored hash; false when none is set.
    // Throws DbError as isSet() does; a refused hash is never computed.
    bool verify(const QString& password) const;
    // Stores a new hash, replacing any old one; without `replaceExisting` a
    // file already there is kept and false returned. Throws DbError on failure.
    bool set(const QString& password, bool replaceExisting = true);

    static constexpr int kMinLength = 4;
    // Ends every message about a password file that cannot be used.
    static constexpr const char* kRefused =
        "Entry is refused until the file is repaired. Whoever looks after this computer can put "
        "back a copy of the file, or remove it so that a new password can be chosen.";

    // Checks a stored hash string: empty when it is one this program may verify,
    // otherwise why not (for a message after the file's name).
    static QString problemWith(const QByteArray& hash);

private:
    // The stored hash, empty when there is none; moves one from the old place.
    QByteArray storedHash() const;

    QString m_path;
    QString m_oldPath;
};

} // namespace tobrin
