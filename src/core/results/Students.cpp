/*
 * Reads, saves and deletes student records in the results database. The field table drives the
 * work: its order fixes the columns of the SELECT, INSERT and UPDATE statements, the places in a
 * record's values and the captions quoted in messages, while the extra time travels apart because
 * its column may be missing. Saving tests the entries first, then looks for a duplicate I.D. and
 * writes within one write. A refused entry throws StudentRefused, and a row that has vanished
 * throws DbError.
 */
#include "results/Students.h"

#include "authoring/BoxText.h"
#include "data/ResultsDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace tobrin::results {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Students", text);
}

// `field` indexes the field table unchecked, so it must lie from 0 to kStudentFieldCount - 1.
QString caption(int field) {
    return QString::fromLatin1(studentFields()[field].caption);
}

// Joined in field-table order, which load() relies on to match result columns to values.
QString columnList() {
    QStringList columns;
    for (const StudentField& f : studentFields())
        columns << QString::fromLatin1(f.column);
    return columns.join(QStringLiteral(", "));
}

// An empty box is stored as null; load() turns it back into an empty string, so the round trip
// loses nothing.
QVariant stored(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

const QString kExtraTime = QStringLiteral("student.ExtraTime");

// The extra time as stored: null for an empty box.
QVariant storedExtraTime(const QString& box) {
    // Blanks alone count as empty, while "0" is a real value and is stored as 0.
    if (box.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Int));
    const auto n = boxtext::toWholeNumber(box, 0, 32767);
    if (!n)
        throw StudentRefused(
            boxtext::typeMismatch(box, QString::fromLatin1(kExtraTimeCaption).chopped(1), true));
    return QVariant(static_cast<int>(*n));
}

// Throws at the first entry that cannot be saved. The I.D. is trimmed only for the emptiness test:
// " 12" passes and keeps its blank. Lengths are counted in UTF-16 units, as QString::size() does.
void check(const StudentRecord& record) {
    if (record.id().trimmed().isEmpty())
        throw StudentRefused(
            tr("Type the student's I.D. in the \"%1\" box: it must not be empty.").arg(caption(0)));
    for (int i = 0; i < kStudentFieldCount; ++i) {
        const int limit = studentFields()[i].maxLength;
        if (record.values[i].size() > limit)
            throw StudentRefused(tr("The entry in the \"%1\" box is too long: it may hold at most "
                                    "%2 characters.")
                                     .arg(caption(i))
                                     .arg(limit));
    }
    // Called only for its exception; save() converts the box again to get the value.
    storedExtraTime(record.extraTime);
}

} // namespace

const std::array<StudentField, kStudentFieldCount>& studentFields() {
    // The I.D. must stay first, since caption(0) names its box in messages. The column names go
    // into the SQL text as they stand, so they must be plain identifiers.
    static const std::array<StudentField, kStudentFieldCount> fields{{
        {"id", "ID:", 25},
        {"lastname", "Last Name:", 25},
        {"firstname", "First Name:", 25},
        {"mi", "MI:", 2},
        {"address1", "Address Line1:", 40},
        {"address2", "Address Line2:", 40},
        {"city", "City:", 20},
        {"state", "State:", 2},
        {"zip", "Zip Code:", 10},
        {"phone1", "Phone1:", 25},
        {"phone2", "Phone2:", 25},
    }};
    return fields;
}

QStringList Students::ids() const {
    // Table order, the order in which the students were added: without it the
    // engine would return them in the order of the index it reads.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id FROM student ORDER BY rowid"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<StudentRecord> Students::load(const QString& id) const {
    // Results whose tables could not be given the column show no extra time.
    const bool extra = hasLateColumn(m_db, kExtraTime);
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT rowid, %1, %2 FROM student WHERE id = ? "
                       "ORDER BY rowid LIMIT 1")
            .arg(columnList(), extra ? QStringLiteral("ExtraTime") : QStringLiteral("NULL")),
        {id});
    if (!q.next())
        return std::nullopt;
    StudentRecord r;
    r.rowid = q.value(0).toLongLong();
    // Column 0 is the rowid, so field i is in column i + 1: with the eleven fields, id is in 1,
    // phone2 in 11 and the extra time in 12.
    for (int i = 0; i < kStudentFieldCount; ++i)
        r.values[i] = q.value(i + 1).toString();
    const QVariant extraTime = q.value(kStudentFieldCount + 1);
    if (!extraTime.isNull())
        r.extraTime = QString::number(extraTime.toLongLong());
    return r;
}

QStringList Students::testNames(const QString& id) const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT DISTINCT testname FROM test WHERE id = ? "
                                           "ORDER BY testname"),
                            {id});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A rowid of 0 marks a new student, who is inserted; any other value updates that row. Returns the
// rowid under which the record is now stored.
qint64 Students::save(const StudentRecord& record) {
    check(record);
    const QVariant extraTime = storedExtraTime(record.extraTime);
    // Without the column only "none" can be kept; an extra time then fails,
    // naming the column.
    const bool extra = !extraTime.isNull() || hasLateColumn(m_db, kExtraTime);
    qint64 rowid = record.rowid;
    m_db.write([&] {
        // Checked inside the write, so that no other station adds the same
        // I.D. between the check and the save.
        const int others =
            m_db.scalar(QStringLiteral("SELECT count(*) FROM student WHERE id = ? AND rowid <> ?"),
                        {record.id(), record.rowid})
                .toInt();
        if (others > 0)
            throw StudentRefused(tr("Another student already has the I.D. \"%1\". Type a "
                                    "different one in the \"%2\" box.")
                                     .arg(record.id(), caption(0)));
        // Values are bound by position, so params and columns must grow in step: the fields, then
        // the extra time, and for an update the rowid last, for the WHERE clause.
        QVariantList params;
        for (const QString& v : record.values)
            params << stored(v);
        QStringList columns;
        for (const StudentField& f : studentFields())
            columns << QString::fromLatin1(f.column);
        if (extra) {
            columns << QStringLiteral("ExtraTime");
            params << extraTime;
        }
        if (record.rowid == 0) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q = m_db.exec(
                QStringLiteral("INSERT INTO student (%1) VALUES (%2) RETURNING rowid")
                    .arg(columns.join(QStringLiteral(", ")), marks.join(QLatin1Char(','))),
                params);
            if (!q.next())
                throw DbError(tr("The student's record was not added to the results database."));
            rowid = q.value(0).toLongLong();
            // Leaves only the lambda; save() still goes on to return the new rowid.
            return;
        }
        QStringList sets;
        for (const QString& c : columns)
            sets << QStringLiteral("%1 = ?").arg(c);
        params << record.rowid;
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE student SET %1 WHERE rowid = ?")
                                    .arg(sets.join(QStringLiteral(", "))),
                                params);
        // The I.D. check does not notice a deleted row, so the count of changed rows does: 0 means
        // the student is gone.
        if (q.numRowsAffected() != 1)
            throw DbError(
                tr("The student's record no longer exists: another user has deleted it."));
    });
    return rowid;
}

// Test and response rows are tied to the student by I.D., the student's own row is found by rowid.
// All three deletions share one write, so the exception for a missing student also undoes the
// first two.
void Students::remove(qint64 rowid, const QString& id) {
    m_db.write([&] {
        m_db.exec(QStringLiteral("DELETE FROM test WHERE id = ?"), {id});
        m_db.exec(QStringLiteral("DELETE FROM response WHERE ID = ?"), {id});
        QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM student WHERE rowid = ?"), {rowid});
        if (q.numRowsAffected() != 1)
            throw DbError(
                tr("The student's record no longer exists: another user has deleted it."));
    });
}

} // namespace tobrin::results
