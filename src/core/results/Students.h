#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>

namespace tobrin::results {

// One of the eleven student fields the student window edits.
struct StudentField {
    const char* column;  // in the student table
    const char* caption; // of the box that shows it
    int maxLength;       // the longest entry the table takes
};

inline constexpr int kStudentFieldCount = 11;
// In table order: id, lastname, ... phone2.
const std::array<StudentField, kStudentFieldCount>& studentFields();

// The box of a student's extra time on a test with a time limit, in percent
// of the limit (50: half as long again).
inline constexpr const char* kExtraTimeCaption = "Extra time (%):";

// A student row as the student window shows it. An empty text is a field
// without value.
struct StudentRecord {
    qint64 rowid = 0; // 0 for a student not yet saved
    std::array<QString, kStudentFieldCount> values;
    QString extraTime; // ExtraTime as its box shows it: a whole number, or empty for none

    const QString& id() const { return values[0]; }
};

// A save the rules refuse (empty or duplicate I.D., an entry too long for
// its box). `message()` names the box by its caption.
class StudentRefused : public std::runtime_error {
public:
    explicit StudentRefused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The students of the results database. Every method throws DbError with the
// engine's text.
class Students {
public:
    explicit Students(Database& results) : m_db(results) {}

    // Every student's I.D., in table order (the order they were added).
    QStringList ids() const;
    // The first student whose I.D. equals `id` (letter case ignored).
    std::optional<StudentRecord> load(const QString& id) const;
    // The distinct names of the tests `id` has taken, sorted.
    QStringList testNames(const QString& id) const;

    // Adds (rowid 0) or rewrites the student. The I.D. must not be empty and
    // no other student may have it, whatever the letter case; each entry must
    // fit its box, and the extra time must be empty or a whole number from 0
    // to 32767. Throws StudentRefused, or DbError. Returns the row's rowid.
    qint64 save(const StudentRecord& record);

    // Deletes the history rows and responses recorded under `id`, then the
    // student row `rowid`, as one change: all of it or nothing.
    void remove(qint64 rowid, const QString& id);

private:
    Database& m_db;
};

} // namespace tobrin::results
