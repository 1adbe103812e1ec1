#pragma once

#include "common/ReportOutput.h"
#include "common/WindowOpeners.h"
#include "data/Database.h"
#include "interaction/UserInteraction.h"
#include "results/HistoryView.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace tobrin {

struct ProgramState;

// What the history and responses windows share: the instruction label, the
// read-only grid of one view of the results database, "Res&ize", "&Sort", the
// report buttons and "&Quit".
class ResultsGridWindow : public QWidget {
    Q_OBJECT
public:
    // Share of the window's width and height that the grid takes.
    static constexpr double kGridWidthShare = 0.95;
    static constexpr double kGridHeightShare = 0.70;

    static constexpr const char* kResizeText =
        " To View More Columns, maximize the window and/or scroll to the right."
        " To size columns move mouse pointer to dividing lines on top gray border."
        " When double-headed arrow appears, drag column border left or right.";
    static constexpr const char* kSortText =
        " To Sort:  Place cursor in a CELL in the column to be used as a sort key."
        " Click on the Sort button.";
    static constexpr const char* kNothingToPrint = "Nothing to Print";

    QLabel* lblIns = nullptr;
    QTableView* GridQ = nullptr;
    QPushButton* cmdResize = nullptr;
    QPushButton* cmdSort = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdQuit = nullptr;

    results::ResultsGridModel* model() const { return m_model; }
    // The selection the grid was last loaded with.
    const results::ViewSelection& selection() const { return m_selection; }

    // "Res&ize": full-screen size from normal size, normal size otherwise.
    void toggleSize();
    // "&Sort": by the column of the current cell, then the sequence number.
    void sortByCurrentColumn();
    // The report to the printer, a preview or a PDF file.
    void print(ReportDestination destination);

protected:
    ResultsGridWindow(results::ViewKind kind, ProgramState& state, UserInteraction& ui,
                      SelectionSource selection, QWidget* parent);

    // Opens the results database and the grid with the selection of the
    // moment. False (after the message) when the database cannot be opened.
    bool openView();
    // Reads the selection anew and loads it in the given order (the
    // selection's own when empty). The message shows on failure; the grid
    // keeps its rows.
    bool load(std::optional<int> sortColumn);
    // Re-reads the rows of the last load, same selection, same order.
    void requery();
    // Every row of the view, in the view's order.
    QList<QVariantList> viewRows() const;
    // The grid lets go of its rows (so that a delete does not wait on its own
    // reading); the column widths stay for the next load.
    void releaseRows();

    // The text shown in lblIns while the pointer is over `button`.
    void setHoverText(QPushButton* button, const char* text);
    // Makes a button of this window, with its objectName and caption.
    QPushButton* button(const char* name, const char* caption);
    // Places the buttons in one row under the grid, in this order.
    void setButtonRow(const QList<QPushButton*>& buttons);

    virtual std::optional<results::ReportDocument> buildReport() = 0;
    virtual QString reportTitle() const = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    Database& database() { return *m_db; }
    ProgramState& m_state;
    UserInteraction& m_ui;
    SelectionSource m_source;

private:
    void placeControls();
    // Runs the statement; the column widths survive the reset of the model.
    void loadModel(const results::ViewQuery& query);
    // Notes the widths the columns have now, when the grid has its columns.
    void keepColumnWidths();
    // Gives the columns the widths noted last, or their own widths the first
    // time the model has columns.
    void setColumnWidths();

    results::ViewKind m_kind;
    std::optional<Database> m_db;
    results::ResultsGridModel* m_model = nullptr;
    results::ViewSelection m_selection;
    results::ViewQuery m_query;
    QHash<QObject*, QString> m_hoverTexts;
    QList<QPushButton*> m_buttons;
    QList<int> m_columnWidths; // in pixels, once the grid has had its columns
};

} // namespace tobrin
