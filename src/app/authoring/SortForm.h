#pragma once

#include "authoring/SortOrders.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tobrin {

// The sort window: the author picks one of the fixed orders for the current
// question set. Choosing an option records its order in the program state;
// "&Sort" makes it the record source and has the editor take it. Escape
// closes the window. It is a dialog, and says so to assistive tools; it is
// not modal.
class SortForm : public QDialog {
    Q_OBJECT
public:
    // `applyOrder` makes the question editor take the program state's record
    // source (and updates the sort labels); it may throw DbError.
    SortForm(ProgramState& state, UserInteraction& ui, std::function<void()> applyOrder,
             QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Sort Options";
    static constexpr const char* kFrameCaption = "Sort Current Question Set By";
    static constexpr const char* kPleaseOpenFile = "Please open file";

    QGroupBox* fraSort = nullptr;
    QRadioButton* optSort[kSortOptions.size()] = {}; // objectNames "optSort(0)" .. "optSort(5)"
    QPushButton* cmdSort = nullptr;

    // Option `index` was clicked: its order goes into the program state.
    void chooseOption(int index);
    // "&Sort": record source = base query + sort clause, the editor takes it,
    // and the window closes.
    void sortCommand();

private:
    ProgramState& m_state;
    UserInteraction& m_ui;
    std::function<void()> m_applyOrder;
    bool m_closing = false;
};

} // namespace tobrin
