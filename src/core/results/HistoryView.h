#pragma once

#include "data/Database.h"
#include "results/TestStatistics.h"
#include "results/ViewSelection.h"

#include <QList>
#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>

#include <optional>
#include <span>

namespace tobrin::results {

// The two grids of recorded results: the history of takings (`test` rows) and
// the responses (`response` rows).
enum class ViewKind { History, Responses };

// One column of a grid: its caption, the field it shows, its width in 1/1440
// inch and whether it is right-aligned.
struct GridColumn {
    const char* caption;
    const char* field;
    int widthTwips;
    bool rightAligned;
};

std::span<const GridColumn> gridColumns(ViewKind kind);

// The statement behind a grid: every column of the grid, in the grid's order,
// with the rowid last (hidden), and the values to bind.
struct ViewQuery {
    QString sql;
    QVariantList params;
};

// The rows of `selection`, in its own order, or ordered by the field of
// `sortColumn` then the taking's sequence number (and, for responses, the
// question number). Responses are sorted only in the modes of the statistics
// window; in another mode the order stays as it was opened. A sort column
// outside the grid leaves the selection's own order. Field names come from the
// grid's column list only. The history's last column, the time used, reads
// as empty without `withTimeUsed` (results whose tables could not be given
// it: keepsTimeUsed()).
ViewQuery viewQuery(ViewKind kind, const ViewSelection& selection,
                    std::optional<int> sortColumn = {}, bool withTimeUsed = true);
bool keepsTimeUsed(const Database& results);

// The grid model: read-only, rows fetched from the open statement as the view
// scrolls. Dates show in the program's display form, scores in their shortest
// form, the time used as "0:14:32"; right-aligned columns say so.
class ResultsGridModel : public QSqlQueryModel {
    Q_OBJECT
public:
    ResultsGridModel(ViewKind kind, QObject* parent = nullptr);

    ViewKind kind() const { return m_kind; }
    // Runs the statement on `db`'s connection. Throws DbError with the engine's
    // text; the model is then empty.
    void load(const Database& db, const ViewQuery& query);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The stored value of a cell, as read (no display form).
    QVariant stored(int row, int column) const;

private:
    ViewKind m_kind;
};

// The statistics of every history row of `selection` (the "S&tats" box and the
// history report).
TestStatistics viewStatistics(const Database& results, const ViewSelection& selection);

// "S&tats": six lines, each ended by a line feed, numbers without a blank:
// the five of the scores, then the mean time used.
QString statisticsMessage(const TestStatistics& stats);

// One taking: (id, testname, testseq).
struct Taking {
    QString id;
    QString testName;
    int testSeq = 0;
};

// Deletes the history row of a taking and the responses recorded with it, in
// one transaction. Throws DbError ("No current record.") when the history row
// is not there any more; nothing is then deleted.
void deleteTaking(Database& results, const Taking& taking);

namespace viewtexts {
inline constexpr const char* kHistoryStillThere =
    "This taking still has its history row. Delete it in the Test History window, which deletes "
    "its responses with it.";
inline constexpr const char* kResponsesGone = "These responses have already been deleted.";
} // namespace viewtexts

// Deletes the responses of a taking whose history row is gone (a delete cut
// short, or another program), in one transaction; returns how many. Refuses
// a taking that still has its history row (kHistoryStillThere), so that a
// score never loses its responses, and says when nothing is left to delete
// (kResponsesGone).
int deleteResponsesWithoutHistory(Database& results, const Taking& taking);

// Every row of a view, each holding the grid's columns in order (for reports).
QList<QVariantList> allRows(const Database& results, ViewKind kind, const ViewQuery& query);

} // namespace tobrin::results
