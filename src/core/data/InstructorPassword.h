#pragma once

#include <QString>

namespace tobrin {

// The instructor password guards the authoring program and the instructor
// utilities. Only a salted Argon2id hash is stored (libsodium's string form,
// which carries its own salt and cost), in a file readable by the user alone.
class InstructorPassword {
public:
    explicit InstructorPassword(QString storePath) : m_path(std::move(storePath)) {}

    bool isSet() const;
    // True when `password` matches the stored hash. False when none is set.
    bool verify(const QString& password) const;
    // Stores a new hash, replacing any old one. Throws DbError on failure.
    void set(const QString& password);

    static constexpr int kMinLength = 4;

private:
    QString m_path;
};

} // namespace tobrin
