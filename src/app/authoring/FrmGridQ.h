#pragma once

#include "authoring/QuestionSet.h"
#include "authoring/QuestionTable.h"
#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QFrame>

#include <array>

class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace tobrin {

// The table view's navigation bar: first, previous, next and last record
// buttons and the caption "Rec# n of count".
class GridDataBar : public QFrame {
    Q_OBJECT
public:
    explicit GridDataBar(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);

    QToolButton* cmdFirst = nullptr;
    QToolButton* cmdPrevious = nullptr;
    QToolButton* cmdNext = nullptr;
    QToolButton* cmdLast = nullptr;

private:
    QLabel* m_caption = nullptr;
};

// The table view: the question editor's current question set as a grid, one
// row per question in the editor's order and one column per field. The author
// scans it and jumps the editor to a question.
class FrmGridQ : public QDialog {
    Q_OBJECT
public:
    FrmGridQ(QuestionSet& editorSet, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin Table View";
    static constexpr std::array<const char*, 3> kHeadingLines = {
        " To View More Columns, maximize the screen and/or scroll to the right.",
        " To size columns move mouse pointer to dividing lines on top gray border.",
        " When double-headed arrow appears, drag column border left or right.",
    };
    static constexpr const char* kNoMatch = "No Match ";
    // Share of the window's width and height that the grid takes.
    static constexpr double kGridWidthShare = 0.95;
    static constexpr double kGridHeightShare = 0.70;

    GridDataBar* Data1 = nullptr;
    QTableView* GridQ = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdMove = nullptr;

    QuestionTable* table() const { return m_table; }

    // "&Move to Selected Rec": the editor goes to the question of the grid's
    // current row, and the window closes. When that question is gone, it says
    // "No Match " with the editor's current identifier, a blank and that
    // identifier again.
    void moveToSelected();

signals:
    // The editor's question set was refreshed and may have moved: the editor
    // shows its current question again.
    void editorMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();
    void updateCaption();
    void moveRow(int row);
    int headingHeight() const;

    QuestionSet& m_set;
    UserInteraction& m_ui;
    QuestionTable* m_table = nullptr;
};

} // namespace tobrin
