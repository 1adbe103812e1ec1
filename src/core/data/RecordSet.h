#pragma once

#include "data/Database.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tobrin {

// A navigable snapshot of rows, read whole when opened. A record set opened
// on a table is updatable (edit, add, delete write through to the file at once);
// one opened on a query is read-only.
//
// Position: -1 is before the first row, count() is after the last. After a
// delete the set stays "on" the deleted row until the next move; moving next
// then lands on the row that followed it.
class RecordSet {
public:
    enum class EditMode { None = 0, Editing = 1, Adding = 2 };

    // Every row of `table` (optionally filtered by a WHERE text written in code
    // with bound parameters), in rowid order unless `orderBy` names the order.
    static RecordSet table(Database& db, const QString& table, const QString& where = {},
                           const QVariantList& params = {}, const QString& orderBy = {});
    // The rows of a SELECT, read-only.
    static RecordSet query(Database& db, const QString& sql, const QVariantList& params = {});

    bool isUpdatable() const { return !m_table.isEmpty(); }

    // Navigation
    int count() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool bof() const { return m_rows.isEmpty() || m_pos < 0; }
    bool eof() const { return m_rows.isEmpty() || m_pos >= count(); }
    bool hasCurrent() const { return !bof() && !eof() && !m_onDeleted; }
    int position() const { return hasCurrent() ? m_pos : -1; }
    void setPosition(int pos);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int n);
    // Moves to the first row whose field equals `value` (text compared without
    // regard to case). Sets noMatch() and stays put when none does.
    bool findFirst(const QString& field, const QVariant& value);
    bool noMatch() const { return m_noMatch; }
    // Position of the row last saved or added, or -1.
    int lastModified() const { return m_lastModified; }

    // Fields (names match without regard to case)
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when unknown
    QVariant value(const QString& field) const;
    QVariant value(int ordinal) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }

    // Changes
    EditMode editMode() const { return m_mode; }
    void edit();
    void addNew();
    void setValue(const QString& field, const QVariant& value);
    void setValue(int ordinal, const QVariant& value);
    void update();
    void cancelUpdate();
    void deleteCurrent();

    // Reads the rows again from the file and moves to the first.
    void requery();

private:
    RecordSet(Database& db, QString sql, QVariantList params, QString table);
    void load();
    int checkedField(const QString& name) const;
    void requireCurrent() const;

    Database* m_db = nullptr;
    QString m_sql;
    QVariantList m_params;
    QString m_table; // empty: read-only

    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> ordinal
    QList<QVariantList> m_rows;
    QList<qint64> m_rowids; // parallel to m_rows when updatable

    int m_pos = -1;
    bool m_onDeleted = false;
    bool m_noMatch = false;
    int m_lastModified = -1;

    EditMode m_mode = EditMode::None;
    QVariantList m_buffer;
    QList<bool> m_dirty;
};

} // namespace tobrin
