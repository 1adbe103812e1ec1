/*
 * Builds the SQL for the two result grids, loads it into a Qt table model that formats the cells,
 * computes the statistics of a selection and deletes takings. A ViewSelection becomes a condition
 * and order in filterOf, viewQuery adds the column list and any chosen sort, and
 * ResultsGridModel::load or allRows runs the result. The column tables tie it together: the
 * position of an entry is at once the grid column, the field's place in the SELECT and the index
 * by which cells are formatted. Both deletes do their checks inside the write transaction, so a
 * thrown DbError leaves the tables as they were.
 */
#include "results/HistoryView.h"

#include "data/DateFormats.h"
#include "data/ResultsDatabase.h"
#include "testing/TimeLimit.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace tobrin::results {

namespace {

// The order matters: date/time at 3, score at 7 and time used at 10 are addressed by position
// further down, so moving or inserting an entry means changing those numbers too.
constexpr std::array<GridColumn, 11> kHistoryColumns{{
    {"Student ID", "id", 1000, false},
    {"Student Name", "stuname", 2000, false},
    {"Test Name", "testname", 2000, false},
    {"Date/Time", "datetime", 1700, true},
    {"Type", "typetest", 1200, false},
    {"Nbr Q", "nbrquest", 600, true},
    {"Corr", "nbrcorrect", 450, true},
    {"Score", "score", 600, true},
    {"Seq", "testseq", 450, true},
    {"FileName", "filename", 2500, false},
    {"Time Used", "timeused", 900, true},
}};

// The last history column, which results made before it was kept may lack.
constexpr int kTimeUsedColumn = 10;

// Here the date is at position 2, which isDateColumn relies on. The field names go into the SQL as
// they stand, while the captions are only shown.
constexpr std::array<GridColumn, 11> kResponseColumns{{
    {"ID", "ID", 1000, false},
    {"TestName", "TestName", 2000, false},
    {"DateTime", "DateTime", 1700, true},
    {"Correct", "Correct", 720, false},
    {"Response", "Response", 720, false},
    {"Answer", "Answer", 720, false},
    {"IsRight", "IsRight", 720, false},
    {"Seq.", "TestSeq", 720, true},
    {"QNbr", "QNbr", 720, true},
    {"DBQ", "DBQ", 720, true},
    {"OrigTest", "OrigTest", 2000, false},
}};

// The rowid goes after the grid's fields, so result column c is grid column c and the rowid sits
// at index 11, beyond what the grid shows.
QString columnList(ViewKind kind, bool withTimeUsed) {
    QStringList names;
    for (const GridColumn& c : gridColumns(kind))
        names << QLatin1String(c.field);
    // A NULL under the same name holds the place of the absent column. Simply dropping it would
    // move the rowid to index 10, where it would be shown as a time used.
    if (kind == ViewKind::History && !withTimeUsed)
        names[kTimeUsedColumn] = QStringLiteral("NULL AS timeused");
    names << QStringLiteral("rowid");
    return names.join(QStringLiteral(", "));
}

// The filter of a selection and the order it brings of its own.
struct Filter {
    // Holds one ? for each entry of params, in the same order, since the values are bound by
    // position.
    QString where;
    QVariantList params;
    QString order; // empty: the order the engine returns
};

// Every mode other than Test takes the last branch, which needs both the student and the test
// name.
Filter filterOf(ViewKind kind, const ViewSelection& s) {
    const bool history = kind == ViewKind::History;
    if (s.mode == ViewSelection::Mode::Test) {
        if (history)
            return {QStringLiteral("testname = ?"), {s.testName}, {}};
        // The test name is the same in all these rows, so in effect they come by DateTime.
        return {QStringLiteral("TestName = ?"), {s.testName}, QStringLiteral("TestName, DateTime")};
    }
    // One student's takings of one test.
    return {QStringLiteral("id = ? AND testname = ?"),
            {s.studentId, s.testName},
            QStringLiteral("testseq")};
}

bool isDateColumn(ViewKind kind, int column) {
    return column == (kind == ViewKind::History ? 3 : 2);
}

bool isScoreColumn(ViewKind kind, int column) {
    return kind == ViewKind::History && column == 7;
}

bool isTimeUsedColumn(ViewKind kind, int column) {
    return kind == ViewKind::History && column == kTimeUsedColumn;
}

} // namespace

// The spans point at constants that live as long as the program, so callers may keep them.
std::span<const GridColumn> gridColumns(ViewKind kind) {
    if (kind == ViewKind::History)
        return kHistoryColumns;
    return kResponseColumns;
}

bool keepsTimeUsed(const Database& results) {
    return hasLateColumn(results, QStringLiteral("test.timeused"));
}

ViewQuery viewQuery(ViewKind kind, const ViewSelection& selection, std::optional<int> sortColumn,
                    bool withTimeUsed) {
    const Filter filter = filterOf(kind, selection);
    const auto columns = gridColumns(kind);
    QString order = filter.order;
    const bool sortable = kind == ViewKind::History || selection.mode != ViewSelection::Mode::Stud;
    // The range check comes before columns is indexed. Without the time-used field, a sort on
    // column 10 would compare only nulls, so the selection's own order is kept instead.
    if (sortable && sortColumn && *sortColumn >= 0 &&
        *sortColumn < static_cast<int>(columns.size()) &&
        (withTimeUsed || !isTimeUsedColumn(kind, *sortColumn))) {
        // Sorting the history on column 7 gives "score, testseq", and the rowid added below makes
        // it "ORDER BY score, testseq, rowid".
        order = QLatin1String(columns[*sortColumn].field) +
                (kind == ViewKind::History ? QStringLiteral(", testseq")
                                           : QStringLiteral(", TestSeq, QNbr"));
    }
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(columnList(kind, withTimeUsed),
                 kind == ViewKind::History ? QStringLiteral("test") : QStringLiteral("response"),
                 filter.where);
    // Rows that tie come in the order they were recorded, on either engine.
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order + QStringLiteral(", rowid");
    return {sql, filter.params};
}

ResultsGridModel::ResultsGridModel(ViewKind kind, QObject* parent)
    : QSqlQueryModel(parent), m_kind(kind) {}

void ResultsGridModel::load(const Database& db, const ViewQuery& query) {
    QSqlQuery q(db.connection());
    // QSqlQueryModel moves back and forth in its result and does not accept a forward-only query.
    q.setForwardOnly(false);
    if (!q.prepare(query.sql))
        throwQueryError(q);
    for (const QVariant& p : query.params)
        q.addBindValue(p);
    if (!q.exec()) {
        // Drops the rows of an earlier load, so that a failed one does not leave them on show.
        clear();
        throwQueryError(q);
    }
    setQuery(std::move(q));
    // Every row is read now, which ends the statement: a statement left
    // half read would keep its read open on the connection, so that later
    // queries there saw the results as they were at this load, and on a
    // file without WAL (a network share) no station could write meanwhile.
    while (!lastError().isValid() && canFetchMore())
        fetchMore();
    if (lastError().isValid()) {
        // The text is copied first because clear() also resets the model's last error.
        const QString text = lastError().text();
        clear();
        throw DbError(text);
    }
}

int ResultsGridModel::columnCount(const QModelIndex& parent) const {
    // The base class reports no columns before a load and after clear(). Otherwise the grid's own
    // count is given, 11 rather than the 12 selected, which hides the rowid.
    if (parent.isValid() || QSqlQueryModel::columnCount() == 0)
        return 0;
    return static_cast<int>(gridColumns(m_kind).size());
}

// Calls the base class directly to get past the formatting in data(). index() checks against the
// overridden columnCount, so asking for the hidden rowid yields an invalid value.
QVariant ResultsGridModel::stored(int row, int column) const {
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QVariant ResultsGridModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid())
        return {};
    if (role == Qt::TextAlignmentRole) {
        const bool right = gridColumns(m_kind)[idx.column()].rightAligned;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QVariant value = QSqlQueryModel::data(idx, Qt::DisplayRole);
    if (value.isNull())
        return QString();
    if (isDateColumn(m_kind, idx.column()))
        return dates::displayStored(value);
    // Gives the fewest digits that read back as the same number: 66.5 shows as "66.5" and 100.0 as
    // "100".
    if (isScoreColumn(m_kind, idx.column()))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (isTimeUsedColumn(m_kind, idx.column()))
        return testing::timeUsedText(value);
    return value.toString();
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const auto columns = gridColumns(m_kind);
        if (section < 0 || section >= static_cast<int>(columns.size()))
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(columns[section].caption);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::AlignVCenter |
                (columns[section].rightAligned ? Qt::AlignRight : Qt::AlignLeft));
        return {};
    }
    // The row headers are the gray record selector: no numbers.
    if (role == Qt::DisplayRole)
        return QString();
    return QSqlQueryModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultsGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The filter is always the history's, even for a selection made for responses, because scores are
// read from the test table.
TestStatistics viewStatistics(const Database& results, const ViewSelection& selection) {
    const Filter filter = filterOf(ViewKind::History, selection);
    // Both columns are selected in either case, a NULL standing in for the time used, so value(1)
    // below exists for older tables as well. Only the first text goes through arg(); the condition
    // is appended afterwards.
    QSqlQuery q = results.exec(
        QStringLiteral("SELECT score, %1 FROM test WHERE ")
                .arg(keepsTimeUsed(results) ? QStringLiteral("timeused") : QStringLiteral("NULL")) +
            filter.where,
        filter.params);
    QVariantList scores;
    QVariantList timesUsed;
    while (q.next()) {
        scores << q.value(0);
        timesUsed << q.value(1);
    }
    return TestStatistics::fromScores(scores, timesUsed);
}

QString statisticsMessage(const TestStatistics& s) {
    return QStringLiteral("Number of times the test has been taken: ") +
           QString::number(s.timesTaken) + QLatin1Char('\n') +
           QStringLiteral("Total of all Scores: ") + plainNumber(s.total, false) +
           QLatin1Char('\n') + QStringLiteral("Minimum Score: ") + plainNumber(s.minimum, false) +
           QLatin1Char('\n') + QStringLiteral("Maximum Score: ") + plainNumber(s.maximum, false) +
           QLatin1Char('\n') + QStringLiteral("Mean Score: ") + plainNumber(s.mean, false) +
           QLatin1Char('\n') + QStringLiteral("Mean Time Used: ") + meanTimeUsedText(s) +
           QLatin1Char('\n');
}

void deleteTaking(Database& results, const Taking& t) {
    results.write([&] {
        QSqlQuery q = results.exec(
            QStringLiteral("DELETE FROM test WHERE id = ? AND testname = ? AND testseq = ?"),
            {t.id, t.testName, t.testSeq});
        // Deleted elsewhere since the grid was read: nothing of it is left to delete.
        if (q.numRowsAffected() == 0)
            throw DbError(QStringLiteral("No current record."));
        // The number of rows is not checked here: a taking may have no responses, and its history
        // row is deleted all the same.
        results.exec(
            QStringLiteral("DELETE FROM response WHERE ID = ? AND TestName = ? AND TestSeq = ?"),
            {t.id, t.testName, t.testSeq});
    });
}

int deleteResponsesWithoutHistory(Database& results, const Taking& t) {
    const QVariantList key{t.id, t.testName, t.testSeq};
    int deleted = 0;
    results.write([&] {
        // Counting inside the same transaction as the delete ties the refusal to the state the
        // delete works on.
        if (results
                .scalar(QStringLiteral("SELECT count(*) FROM test "
                                       "WHERE id = ? AND testname = ? AND testseq = ?"),
                        key)
                .toInt() > 0)
            throw DbError(QString::fromLatin1(viewtexts::kHistoryStillThere));
        QSqlQuery q = results.exec(
            QStringLiteral("DELETE FROM response WHERE ID = ? AND TestName = ? AND TestSeq = ?"),
            key);
        deleted = q.numRowsAffected();
        // The count is zero when another station was quicker; throwing reports that instead of
        // returning 0.
        if (deleted == 0)
            throw DbError(QString::fromLatin1(viewtexts::kResponsesGone));
    });
    return deleted;
}

// The query must have been built for the same kind, as that sets how many columns are read. Values
// are passed on as stored, without the display forms of the grid, and the rowid is left out.
QList<QVariantList> allRows(const Database& results, ViewKind kind, const ViewQuery& query) {
    QSqlQuery q = results.exec(query.sql, query.params);
    const int n = static_cast<int>(gridColumns(kind).size());
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

} // namespace tobrin::results
