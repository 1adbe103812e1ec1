/*
 * Answers a view's requests for question cells from records read in pages. A cell goes from data()
 * through displayText() and value() to page(), which takes the page from the cache or runs one
 * SELECT and hands the rows to storePage(). These const methods share the mutable page cache, the
 * list of page ages and the read counter. A database error leaves value() and displayText() as an
 * exception; data() turns it into empty cells and a signal.
 */
#include "authoring/QuestionTable.h"

#include "data/DateFormats.h"
#include "data/QuestionBank.h"

#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

namespace tobrin {

// The page size is held at 1 or more because value() and data() divide by it.
QuestionTable::QuestionTable(Database& db, QList<qint64> ids, QObject* parent, int pageSize)
    : QAbstractTableModel(parent), m_db(db), m_ids(std::move(ids)),
      m_pageSize(std::max(pageSize, 1)) {}

int QuestionTable::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int QuestionTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kQFieldCount;
}

const QList<QuestionTable::Record>& QuestionTable::page(int pageIndex) const {
    const auto cached = m_pages.constFind(pageIndex);
    if (cached != m_pages.constEnd())
        return cached.value();

    const int start = pageIndex * m_pageSize;
    // The last page may be short: with 450 questions and pages of 200, page 2 covers rows 400 to
    // 449.
    const int end = std::min(start + m_pageSize, static_cast<int>(m_ids.size()));
    QVariantList params;
    params.reserve(end - start);
    for (int i = start; i < end; ++i)
        params << m_ids.at(i);
    ++m_pageReads;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT %1 FROM Question WHERE DBQ IN (%2)")
                      .arg(questionbank::questionColumns(),
                           QStringList(params.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  params);
    // The IN list does not fix the order of the result, so records are gathered by DBQ first and
    // then laid out in the order of m_ids. Column 0 of the SELECT has to be the DBQ for this.
    QHash<qint64, Record> byDbq;
    while (q.next()) {
        Record r;
        for (int c = 0; c < kQFieldCount; ++c)
            r[static_cast<size_t>(c)] = q.value(c);
        byDbq.insert(q.value(0).toLongLong(), std::move(r));
    }
    QList<Record> rows;
    rows.reserve(end - start);
    for (int i = start; i < end; ++i)
        rows << byDbq.value(m_ids.at(i)); // a question gone from the file: null values

    return storePage(pageIndex, std::move(rows));
}

const QList<QuestionTable::Record>& QuestionTable::storePage(int pageIndex,
                                                             QList<Record> rows) const {
    // The page stored first goes first; a later hit in page() does not renew its age. A reference
    // obtained from page() must not be kept across another page read, which may remove that page.
    if (m_pageOrder.size() >= kCachedPages)
        m_pages.remove(m_pageOrder.takeFirst());
    m_pageOrder << pageIndex;
    return m_pages.insert(pageIndex, std::move(rows)).value();
}

QVariant QuestionTable::value(int row, int column) const {
    if (row < 0 || row >= m_ids.size() || column < 0 || column >= kQFieldCount)
        return {};
    // The identifier comes from the list without a read, so it shows even for a deleted question
    // or a page that failed.
    if (column == tobrin::index(QField::DBQ))
        return m_ids.at(row);
    const auto& rows = page(row / m_pageSize);
    return rows.at(row % m_pageSize)[static_cast<size_t>(column)];
}

QString QuestionTable::displayText(int row, int column) const {
    const QVariant v = value(row, column);
    if (v.isNull())
        return {};
    if (column == tobrin::index(QField::DateUpd))
        return dates::displayStored(v);
    // The C locale keeps a decimal point whatever the user's settings, and 15 digits show 0.1 as
    // 0.1.
    if (v.typeId() == QMetaType::Double)
        return QLocale::c().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

QVariant QuestionTable::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || role != Qt::DisplayRole)
        return {};
    try {
        QString s = displayText(idx.row(), idx.column());
        // The text is cut here and not in displayText(), whose other callers get it whole.
        if (s.size() > kDisplayTextMax)
            s.truncate(kDisplayTextMax);
        return s;
    } catch (const DbError& e) {
        // Keep the failing page as empty rows so that painting does not retry it.
        const int p = idx.row() / m_pageSize;
        const int n = std::min(m_pageSize, static_cast<int>(m_ids.size()) - p * m_pageSize);
        storePage(p, QList<Record>(n));
        // The signal comes after the page is stored, so a slot that repaints at once finds the
        // empty rows instead of reading again.
        emit readFailed(e.message());
        return {};
    }
}

QVariant QuestionTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= kQFieldCount)
            return {};
        return QLatin1String(questionbank::kQuestionFields[static_cast<size_t>(section)]);
    }
    return section + 1;
}

std::optional<int> QuestionTable::columnWidthTwips(int column) {
    switch (static_cast<QField>(column)) {
    case QField::Question:
        return 3000;
    case QField::A:
    case QField::B:
    case QField::C:
    case QField::D:
    case QField::E:
    case QField::RefCode:
    case QField::Notes:
        return 1440;
    case QField::Correct:
    case QField::QType:
    case QField::SpaceAns:
        return 360;
    case QField::PicName:
        return 2200;
    case QField::DateUpd:
        return 1600;
    case QField::DateLoad:
        return 400;
    case QField::R1:
    case QField::R2:
        return 1000;
    case QField::picheight:
    case QField::picwidth:
        return 720;
    default:
        return std::nullopt;
    }
}

} // namespace tobrin
