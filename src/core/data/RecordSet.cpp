/*
 * Runs a SELECT, copies the whole result into memory and lets a caller walk, search and change it
 * there. table() puts the rowid in the first column, and load() splits that off into m_rowids,
 * which later identify the rows to UPDATE or DELETE; query() leaves the table name empty, which
 * makes edit(), addNew() and deleteCurrent() throw. A change goes edit() or addNew(), then
 * setValue(), then update() or cancelUpdate(), with the values held in m_buffer meanwhile.
 * update() writes to the row at m_pos when it runs, so the position must not change after edit().
 */
#include "data/RecordSet.h"

#include <QSqlRecord>

#include <algorithm>

namespace tobrin {

namespace {

// Doubles each quote inside the name, so a"b becomes "a""b" and stays one identifier in the SQL
// text.
QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Null matches null alone. If either side is a string both are compared as text, so the number 12
// matches "12"; otherwise QVariant decides, and values it cannot order count as different.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto isText = [](const QVariant& v) { return v.typeId() == QMetaType::QString; };
    if (isText(a) || isText(b))
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// Names the extra first column of table(); load() recognises that column by its index 0, not by
// this name.
const QString kRowidAlias = QStringLiteral("__tobrin_rowid");

} // namespace

RecordSet::RecordSet(Database& db, QString sql, QVariantList params, QString table)
    : m_db(&db), m_sql(std::move(sql)), m_params(std::move(params)), m_table(std::move(table)) {}

RecordSet RecordSet::table(Database& db, const QString& table, const QString& where,
                           const QVariantList& params, const QString& orderBy) {
    if (!db.hasTable(table))
        throw DbError(QStringLiteral("The table \"%1\" does not exist in \"%2\".").arg(table, db.path()));
    // The WHERE and ORDER BY texts go into the SQL as given, so values belong in `params`; the
    // table name is quoted here.
    QString sql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(kRowidAlias, quoteIdentifier(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + (orderBy.isEmpty() ? QStringLiteral("rowid") : orderBy);
    RecordSet rs(db, sql, params, table);
    rs.load();
    return rs;
}

RecordSet RecordSet::query(Database& db, const QString& sql, const QVariantList& params) {
    RecordSet rs(db, sql, params, {});
    rs.load();
    return rs;
}

void RecordSet::load() {
    QSqlQuery q = m_db->exec(m_sql, m_params);
    const QSqlRecord rec = q.record();
    // Starts at 1 to keep the rowid out of the fields, so ordinal 0 is the table's own first
    // column. A query has no such extra column and starts at 0.
    const int first = isUpdatable() ? 1 : 0;
    m_fields.clear();
    m_index.clear();
    for (int i = first; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        // The size before the append is the ordinal of the new field. When two columns of a query
        // share a name, the later insert replaces the earlier, so a lookup by name gives the last
        // one.
        m_index.insert(name.toLower(), static_cast<int>(m_fields.size()));
        m_fields << name;
    }
    m_rows.clear();
    m_rowids.clear();
    while (q.next()) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (int i = first; i < rec.count(); ++i)
            row << q.value(i);
        m_rows << row;
        if (isUpdatable())
            m_rowids << q.value(0).toLongLong();
    }
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_onDeleted = false;
    m_noMatch = false;
    m_lastModified = -1;
    m_mode = EditMode::None;
}

void RecordSet::requery() { load(); }

void RecordSet::requireCurrent() const {
    if (m_onDeleted)
        throw DbError(QStringLiteral("Record is deleted."));
    if (!hasCurrent())
        throw DbError(QStringLiteral("No current record."));
}

void RecordSet::setPosition(int pos) {
    if (pos < 0 || pos >= count())
        throw DbError(QStringLiteral("Invalid record position %1.").arg(pos));
    m_pos = pos;
    m_onDeleted = false;
}

void RecordSet::moveFirst() {
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_onDeleted = false;
}

void RecordSet::moveLast() {
    m_pos = m_rows.isEmpty() ? -1 : count() - 1;
    m_onDeleted = false;
}

void RecordSet::moveNext() {
    if (eof() && !m_onDeleted)
        throw DbError(QStringLiteral("No current record."));
    // After a delete the next row has already slid into this position.
    if (!m_onDeleted)
        ++m_pos;
    m_onDeleted = false;
    if (m_pos > count())
        m_pos = count();
}

void RecordSet::movePrevious() {
    if (bof() && !m_onDeleted)
        throw DbError(QStringLiteral("No current record."));
    m_pos = std::max(m_pos - 1, -1);
    m_onDeleted = false;
}

void RecordSet::move(int n) {
    if (n == 0)
        return;
    int target = m_pos + n;
    // With B deleted from A B C D, C already sits at position 1, so move(1) must give 1 and
    // move(2) must give 2, hence the step back. Moving backwards needs none: move(-1) gives 0,
    // which is A.
    if (m_onDeleted && n > 0)
        --target;
    m_pos = std::clamp(target, -1, count());
    m_onDeleted = false;
}

// Searches from row 0 whatever the current position. A miss leaves m_pos and the deleted state as
// they were.
bool RecordSet::findFirst(const QString& field, const QVariant& value) {
    const int col = checkedField(field);
    for (int i = 0; i < count(); ++i) {
        if (sameValue(m_rows.at(i).at(col), value)) {
            m_pos = i;
            m_onDeleted = false;
            m_noMatch = false;
            return true;
        }
    }
    m_noMatch = true;
    return false;
}

int RecordSet::fieldIndex(const QString& name) const { return m_index.value(name.toLower(), -1); }

int RecordSet::checkedField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(name));
    return i;
}

QVariant RecordSet::value(const QString& field) const { return value(checkedField(field)); }

QVariant RecordSet::value(int ordinal) const {
    if (ordinal < 0 || ordinal >= fieldCount())
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(ordinal));
    // Pending values are read from the buffer without asking for a current row, since addNew()
    // also works on an empty set.
    if (m_mode != EditMode::None)
        return m_buffer.at(ordinal);
    requireCurrent();
    return m_rows.at(m_pos).at(ordinal);
}

void RecordSet::edit() {
    if (!isUpdatable())
        throw DbError(QStringLiteral("The record set is read-only."));
    requireCurrent();
    m_buffer = m_rows.at(m_pos);
    m_dirty = QList<bool>(fieldCount(), false);
    m_mode = EditMode::Editing;
}

void RecordSet::addNew() {
    if (!isUpdatable())
        throw DbError(QStringLiteral("The record set is read-only."));
    // Default QVariants count as null, and none is marked dirty, so update() leaves untouched
    // columns out of the INSERT and the table's defaults apply.
    m_buffer = QVariantList(fieldCount());
    m_dirty = QList<bool>(fieldCount(), false);
    m_mode = EditMode::Adding;
}

void RecordSet::setValue(const QString& field, const QVariant& value) {
    setValue(checkedField(field), value);
}

void RecordSet::setValue(int ordinal, const QVariant& value) {
    if (m_mode == EditMode::None)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (ordinal < 0 || ordinal >= fieldCount())
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(ordinal));
    m_buffer[ordinal] = value;
    m_dirty[ordinal] = true;
}

void RecordSet::cancelUpdate() {
    m_mode = EditMode::None;
    m_buffer.clear();
    m_dirty.clear();
}

void RecordSet::update() {
    if (m_mode == EditMode::None)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_dirty.at(i)) {
            cols << quoteIdentifier(m_fields.at(i));
            vals << m_buffer.at(i);
        }
    }
    const QString table = quoteIdentifier(m_table);
    if (m_mode == EditMode::Editing) {
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols)
                sets << c + QStringLiteral(" = ?");
            // The rowid binds to the last placeholder, the one in the WHERE clause, so it has to
            // follow the column values.
            vals << m_rowids.at(m_pos);
            m_db->write([&] {
                m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                               .arg(table, sets.join(QStringLiteral(", "))),
                           vals);
            });
        }
        // Reached once write() has returned, so an exception from it leaves the row and the
        // pending edit as they were.
        m_rows[m_pos] = m_buffer;
        m_lastModified = m_pos;
    } else {
        qint64 rowid = 0;
        QVariantList row;
        m_db->write([&] {
            const QString sql =
                cols.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, cols.join(QStringLiteral(", ")),
                               QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            QSqlQuery q = m_db->exec(sql, vals);
            rowid = q.lastInsertId().toLongLong();
            // Read the row back, so defaults the file supplies are seen.
            QSqlQuery back = m_db->exec(
                QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table), {rowid});
            if (back.next()) {
                const QSqlRecord rec = back.record();
                for (const QString& f : m_fields)
                    row << back.value(rec.indexOf(f));
            }
        });
        if (row.size() != fieldCount())
            row = m_buffer;
        // Keeps a set that stood past its end there: with 3 rows and m_pos 3, the added row would
        // otherwise sit at 3 and become current.
        const bool wasAfterLast = m_pos >= count();
        m_rows << row;
        m_rowids << rowid;
        if (wasAfterLast)
            m_pos = count();
        m_lastModified = count() - 1; // the added row does not become current
    }
    cancelUpdate();
}

void RecordSet::deleteCurrent() {
    if (!isUpdatable())
        throw DbError(QStringLiteral("The record set is read-only."));
    requireCurrent();
    if (m_mode != EditMode::None)
        cancelUpdate();
    const qint64 rowid = m_rowids.at(m_pos);
    m_db->write([&] {
        m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)),
                   {rowid});
    });
    m_rows.removeAt(m_pos);
    m_rowids.removeAt(m_pos);
    m_onDeleted = true;
    // Keeps m_lastModified on the same row: if it is 3 and row 1 goes, it becomes 2; if row 3
    // itself goes, it becomes -1.
    if (m_lastModified == m_pos)
        m_lastModified = -1;
    else if (m_lastModified > m_pos)
        --m_lastModified;
}

} // namespace tobrin
