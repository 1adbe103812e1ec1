/*
 * Shows the rows of takings in a grid and acts on them: statistics in a message, deletion, hand
 * grading, review of typed answers and the report. Deleting and grading work on one row, which
 * currentTaking() turns into the key that the results functions take. The statistics, the review
 * and the report work on the view's selection instead. After a deletion, and when the grading or
 * review window finishes, requery() reads the rows again so that the grid matches the database.
 */
#include "results/FrmStuhist.h"

#include "common/Accessibility.h"
#include "results/FrmEG.h"
#include "results/FrmReview.h"
#include "results/ViewReports.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

namespace tobrin {

// The selection source is moved into the base, so the body must not use the parameter, whose name
// also hides the method selection() here.
FrmStuhist::FrmStuhist(ProgramState& state, UserInteraction& ui, SelectionSource selection,
                       QWidget* parent)
    : ResultsGridWindow(results::ViewKind::History, state, ui, std::move(selection), parent) {
    setObjectName(QStringLiteral("frmStuhist"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    reportAsDialog(this);
    // A sizeable tool window without minimise and maximise buttons, opened blocking.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // Must be set before the window is shown: Qt ignores a change of modality on a visible window
    // until it is hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    model()->setObjectName(QStringLiteral("Data3"));

    cmdStats = button("cmdStats", "S&tats");
    cmdDel = button("cmdDel", "&Delete");
    cmdGrade = button("cmdGrade", "&Grade");
    cmdReview = button("cmdReview", "Review &Answers...");
    setHoverText(cmdPrint, " Send Report to the Printer");
    setHoverText(cmdStats, " View Statistics");
    setHoverText(cmdDel, " Deletes Test and Response History for Selected Test - to select click "
                         "on the left gray border.");
    setHoverText(cmdGrade, " Grade Responses to the selected Test.  Place cursor in row of test to "
                           "grade, then click on Grade button.");
    setHoverText(cmdReview, " Review the typed answers to one question of this test together: "
                            "grade each distinct answer in every taking at once.");
    // The list takes the pointers as they are now, so the four buttons made above must exist
    // before this call.
    setButtonRow({cmdResize, cmdSort, cmdStats, cmdDel, cmdGrade, cmdReview, cmdPrint, cmdPreview,
                  cmdPdf, cmdQuit});

    connect(cmdStats, &QPushButton::clicked, this, &FrmStuhist::showStatistics);
    connect(cmdDel, &QPushButton::clicked, this, &FrmStuhist::deleteCurrent);
    connect(cmdGrade, &QPushButton::clicked, this, [this] { gradeCurrent(); });
    connect(cmdReview, &QPushButton::clicked, this, [this] { reviewAnswers(); });
}

void FrmStuhist::showStatistics() {
    try {
        m_ui.inform(results::statisticsMessage(results::viewStatistics(database(), selection())));
    } catch (const DbError& e) {
        // Caught here because Qt does not support exceptions that leave a slot.
        m_ui.error(e.message());
    }
}

// The grid's current index decides, not a highlighted selection; without one the result is empty
// and callers must ask for a row. Columns 0, 2 and 8 are fixed positions, so a change to the
// column order of the history view must be matched here and in gradeCurrent(), which reads column
// 9.
std::optional<results::Taking> FrmStuhist::currentTaking() const {
    const QModelIndex current = GridQ->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const int row = current.row();
    return results::Taking{model()->stored(row, 0).toString(), model()->stored(row, 2).toString(),
                           model()->stored(row, 8).toInt()};
}

void FrmStuhist::deleteCurrent() {
    const std::optional<results::Taking> taking = currentTaking();
    if (!taking) {
        m_ui.inform(QString::fromLatin1(kSelectToDelete));
        return;
    }
    if (m_ui.message(QString::fromLatin1(kDeleteQuestion), UserInteraction::Buttons::OkCancel,
                     UserInteraction::Icon::Question) != UserInteraction::Answer::Ok)
        return;
    try {
        // The grid lets go of its rows, so that the delete does not wait on
        // its own reading.
        releaseRows();
        // The key was copied out of the model before the rows were released, so it is still valid
        // here.
        results::deleteTaking(database(), *taking);
    } catch (const DbError& e) {
        // The rows were released before the failed delete, so they are read again before the
        // message appears.
        requery();
        m_ui.error(e.message());
        return;
    }
    m_ui.inform(QString::fromLatin1(kDeleted));
    requery();
}

QWidget* FrmStuhist::gradeCurrent() {
    const std::optional<results::Taking> taking = currentTaking();
    if (!taking) {
        m_ui.inform(QString::fromLatin1(kSelectToGrade));
        return nullptr;
    }
    const QString bankPath = model()->stored(GridQ->currentIndex().row(), 9).toString();
    auto* grade = new FrmEG(database(), *taking, bankPath, m_ui, this);
    grade->setAttribute(Qt::WA_DeleteOnClose);
    if (!grade->load()) {
        // WA_DeleteOnClose only acts on closing, and this window was never opened, so it is
        // deleted by hand.
        delete grade;
        return nullptr;
    }
    // Closing the grading window shows the recomputed score.
    connect(grade, &QDialog::finished, this, [this] {
        // Takes one cursor off the application's override stack; on an empty stack this does
        // nothing.
        QApplication::restoreOverrideCursor();
        requery();
    });
    // open() returns at once, so the work after grading hangs on the finished signal, connected
    // beforehand.
    grade->open();
    return grade;
}

// Works on the whole test of the view and needs no current row; a selection without a test name
// ends in the message.
QWidget* FrmStuhist::reviewAnswers() {
    const results::ViewSelection now = m_source ? m_source() : selection();
    if (now.testName.isEmpty()) {
        m_ui.inform(QStringLiteral("Please select a Test"));
        return nullptr;
    }
    auto* review = new FrmReview(database(), now.testName, m_ui, this);
    review->setAttribute(Qt::WA_DeleteOnClose);
    if (!review->load()) {
        delete review;
        return nullptr;
    }
    // The grid shows the scores the review changed.
    connect(review, &QDialog::finished, this, [this] { requery(); });
    review->open();
    return review;
}

// A DbError from the statistics is not caught here and reaches the caller.
std::optional<results::ReportDocument> FrmStuhist::buildReport() {
    const results::TestStatistics stats = results::viewStatistics(database(), selection());
    return results::historyReport(reportTitle(), viewRows(), stats);
}

QString FrmStuhist::reportTitle() const {
    const results::ViewSelection now = m_source ? m_source() : selection();
    // Modes other than Stud are titled by test name. In Stud mode the id 17 gives "Student
    // History: 17".
    if (now.mode == results::ViewSelection::Mode::Stud)
        return QStringLiteral("Student History: ") + now.studentId;
    return QStringLiteral("Test History: ") + now.testName;
}

} // namespace tobrin
