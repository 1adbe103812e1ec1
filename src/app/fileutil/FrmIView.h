#pragma once

#include "data/Database.h"
#include "interaction/UserInteraction.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QTableView;

namespace tobrin {

class QuestionTable;

// The imported file's questions as a read-only grid, one column per field in
// the order of the file's layout. The window is not modal; it opens on the file
// it is given and shows nothing when that file cannot be read.
class FrmIView : public QWidget {
    Q_OBJECT
public:
    FrmIView(const QString& path, UserInteraction& ui, QWidget* parent = nullptr);
    ~FrmIView() override;

    static constexpr const char* kCaption = "View Imported Database";
    // Share of the window's width that the grid takes; it takes the height
    // the buttons under it leave.
    static constexpr double kGridWidthShare = 0.95;

    QTableView* GridQ = nullptr;
    QPushButton* cmdSize = nullptr; // "S&ize"
    QPushButton* cmdQuit = nullptr; // "&Quit"

    // "S&ize": normal <-> maximised; a minimised window becomes normal.
    void sizeCommand();
    // Whether the file could be read.
    bool hasData() const { return m_db.has_value(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    std::optional<Database> m_db;
    QuestionTable* m_table = nullptr;
};

} // namespace tobrin
