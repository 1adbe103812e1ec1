#pragma once

#include "authoring/QuestionFields.h"
#include "data/Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QVariant>

#include <array>
#include <optional>

namespace tobrin {

// A read-only table of questions, one row per identifier in the order given and
// one column per Question field in the order of QField (whatever the file's order). Only the
// identifiers are held; records are read by DBQ in pages when a row is first shown, and a few pages
// are kept, so a view over tens of thousands of questions opens at once.
class QuestionTable : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kDefaultPageSize = 200;
    static constexpr int kCachedPages = 8;
    // Longest text handed to a view for one cell; the rest is not shown.
    static constexpr int kDisplayTextMax = 1024;

    // `db` must outlive the table. `ids` is the order of the rows.
    QuestionTable(Database& db, QList<qint64> ids, QObject* parent = nullptr,
                  int pageSize = kDefaultPageSize);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    qint64 dbq(int row) const { return m_ids.at(row); }
    const QList<qint64>& identifiers() const { return m_ids; }
    // The stored value of one field of a row (reads its page when needed).
    // Throws DbError; a question no longer in the file gives null values.
    QVariant value(int row, int column) const;
    // The value as a cell shows it: dates in the display form, numbers plainly.
    QString displayText(int row, int column) const;

    // Initial width of a column in units of 1/1440 inch; nothing for the
    // columns that keep the view's own width.
    static std::optional<int> columnWidthTwips(int column);

    // Number of record reads so far (one per page read).
    int pageReads() const { return m_pageReads; }

signals:
    // A page could not be read for a view; `message` is the engine's text. The
    // cells of that page stay empty and it is not read again.
    void readFailed(const QString& message) const;

private:
    using Record = std::array<QVariant, kQFieldCount>;
    const QList<Record>& page(int pageIndex) const;
    const QList<Record>& storePage(int pageIndex, QList<Record> rows) const;

    Database& m_db;
    QList<qint64> m_ids;
    int m_pageSize;
    mutable QHash<int, QList<Record>> m_pages;
    mutable QList<int> m_pageOrder; // oldest first
    mutable int m_pageReads = 0;
};

} // namespace tobrin
