/*
 * Lets the author pick a sort order and apply it, in two steps that share the program state.
 * Clicking an option stores only its clause and description; sortCommand() then builds the record
 * source from the clause and calls the editor's callback. The window holds the state by reference,
 * so the state must outlive it.
 */
#include "authoring/SortForm.h"

#include "common/Centring.h"
#include "common/EscapeKey.h"

#include "data/DbError.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tobrin {

SortForm::SortForm(ProgramState& state, UserInteraction& ui, std::function<void()> applyOrder,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_state(state),
      m_ui(ui), m_applyOrder(std::move(applyOrder)) {
    centreOnFirstShow(this);
    closeOnEscape(this);
    setObjectName(QStringLiteral("SortForm"));
    setWindowTitle(QString::fromLatin1(kCaption));

    fraSort = new QGroupBox(QString::fromLatin1(kFrameCaption), this);
    fraSort->setObjectName(QStringLiteral("fraSort"));
    auto* inner = new QVBoxLayout(fraSort);
    // Show the order in force, without choosing it again.
    const int current = sortOptionIndex(m_state.sortClause);
    for (int i = 0; i < static_cast<int>(kSortOptions.size()); ++i) {
        optSort[i] = new QRadioButton(QString::fromLatin1(kSortOptions[i].caption), fraSort);
        optSort[i]->setObjectName(QStringLiteral("optSort(%1)").arg(i));
        // setChecked() does not emit clicked(), so marking the order in force writes nothing to
        // the state.
        optSort[i]->setChecked(i == current);
        inner->addWidget(optSort[i]);
        connect(optSort[i], &QRadioButton::clicked, this, [this, i] { chooseOption(i); });
    }
    cmdSort = new QPushButton(QStringLiteral("&Sort"), fraSort);
    cmdSort->setObjectName(QStringLiteral("cmdSort"));
    inner->addSpacing(6);
    inner->addWidget(cmdSort, 0, Qt::AlignHCenter);
    connect(cmdSort, &QPushButton::clicked, this, &SortForm::sortCommand);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(fraSort);

    if (!m_state.hasFile()) {
        m_ui.inform(QString::fromLatin1(kPleaseOpenFile));
        // The caller shows the window next; it closes as soon as events run.
        m_closing = true;
        // Called directly, close() would act on a window not yet shown, and the caller would then
        // open it all the same.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void SortForm::chooseOption(int index) {
    if (index < 0 || index >= static_cast<int>(kSortOptions.size()))
        return;
    m_state.sortClause = QString::fromLatin1(kSortOptions[static_cast<size_t>(index)].clause);
    m_state.sortDescription =
        QString::fromLatin1(kSortOptions[static_cast<size_t>(index)].description);
}

void SortForm::sortCommand() {
    try {
        // Built from baseQuery each time, so sorting twice does not stack two clauses. No space is
        // added between the parts. It is set before the callback, which takes the order from it.
        m_state.recordSource = m_state.baseQuery + m_state.sortClause;
        if (m_applyOrder)
            m_applyOrder();
    } catch (const DbError& e) {
        m_ui.error(e.message());
        // The window stays open after a failure, so another order can be tried.
        return;
    }
    close();
}

} // namespace tobrin
