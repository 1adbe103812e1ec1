/*
 * Shows the typed answers to one question in groups and lets the instructor accept, reject or undo
 * their marking. load() must run first: it fills m_questions and the question box in the same
 * order, so an index in the box is also an index in the list. showAnswers() does the same for
 * m_answers and the rows of the grid. Each command takes the current row's answer and goes through
 * run(), which calls m_review, reads the answers again and reports how many takings changed.
 */
#include "results/FrmReview.h"

#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/ProgramIcon.h"
#include "results/HandGrading.h"
#include "testing/Grading.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tobrin {

using controls::buddyLabel;
using controls::text;

namespace {

// Counts the characters of the question text alone; the prefix and the three dots come on top.
constexpr int kQuestionTextShown = 60;

// "Question 17: What makes..." with the start of its text when the file has it.
QString questionEntry(const results::ReviewQuestion& q) {
    QString entry = QObject::tr("Question %1").arg(q.dbq);
    if (q.bankPath.isEmpty())
        return entry;
    try {
        const QString words = results::lookupQuestion(q.bankPath, q.dbq).question.toString();
        // Line breaks and runs of spaces become single spaces, so the text fits on one line of the
        // box. A text of 75 characters is then shown as its first 60 and "...", while one of
        // exactly 60 appears whole.
        const QString shown = words.simplified();
        if (!shown.isEmpty())
            entry +=
                QStringLiteral(": ") + (shown.size() > kQuestionTextShown
                                            ? shown.left(kQuestionTextShown) + QStringLiteral("...")
                                            : shown);
    } catch (const DbError&) {
        // The file was moved: the number alone.
    }
    return entry;
}

} // namespace

// Only builds the window; the question box and the grid stay empty until load() is called. The
// caller should show the dialog only if load() returns true.
FrmReview::FrmReview(Database& results, const QString& testName, UserInteraction& ui,
                     QWidget* parent)
    : QDialog(parent), m_ui(ui), m_review(results, testName) {
    setObjectName(QStringLiteral("frmReview"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    setModal(true);
    centreOnFirstShow(this);

    lblTest = controls::label(tr("Test: %1").arg(testName), this);
    lblTest->setObjectName(QStringLiteral("lblTest"));
    cmbQuestion = new NamedComboBox(this);
    cmbQuestion->setObjectName(QStringLiteral("cmbQuestion"));
    grdAnswers = new QTableWidget(0, 3, this);
    grdAnswers->setObjectName(QStringLiteral("grdAnswers"));
    grdAnswers->setHorizontalHeaderLabels({tr("Count"), tr("Mark"), tr("Answer")});
    grdAnswers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnswers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAnswers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdAnswers->verticalHeader()->hide();
    grdAnswers->horizontalHeader()->setStretchLastSection(true);
    grdAnswers->setWordWrap(false);
    lblFile = controls::label(QString(), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    lblChanged = controls::label(QString(), this);
    lblChanged->setObjectName(QStringLiteral("lblChanged"));
    lblChanged->setWordWrap(true);

    cmdAccept = controls::button(QStringLiteral("cmdAccept"), tr("&Accept"), this);
    cmdReject = controls::button(QStringLiteral("cmdReject"), tr("&Reject"), this);
    // "&Accept" takes A.
    cmdAdd = controls::button(QStringLiteral("cmdAdd"), tr("Accept and Add &to Question"), this);
    cmdUndo = controls::button(QStringLiteral("cmdUndo"), tr("&Undo"), this);
    cmdClose = controls::button(QStringLiteral("cmdClose"), tr("&Close"), this);
    // There is nothing to undo yet. From load() on, showAnswers() sets this button from canUndo()
    // each time it lists the answers.
    cmdUndo->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTest);
    auto* questionRow = new QHBoxLayout;
    questionRow->addWidget(buddyLabel(tr("&Question:"), cmbQuestion, this));
    questionRow->addWidget(cmbQuestion, 1);
    layout->addLayout(questionRow);
    layout->addWidget(lblFile);
    layout->addWidget(buddyLabel(tr("Typed a&nswers:"), grdAnswers, this));
    layout->addWidget(grdAnswers, 1);
    layout->addWidget(lblChanged);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAccept, cmdReject, cmdAdd, cmdUndo})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    resize(620, 460);

    // The line about changed takings belongs to the question just left, so it is cleared here. It
    // is not cleared in showAnswers(), which also runs after a command on the same question.
    connect(cmbQuestion, &QComboBox::currentIndexChanged, this, [this] {
        lblChanged->clear();
        showAnswers();
    });
    connect(cmdAccept, &QPushButton::clicked, this, &FrmReview::acceptAnswer);
    connect(cmdReject, &QPushButton::clicked, this, &FrmReview::rejectAnswer);
    connect(cmdAdd, &QPushButton::clicked, this, &FrmReview::acceptAndAddAnswer);
    connect(cmdUndo, &QPushButton::clicked, this, &FrmReview::undoLast);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

// Reads the questions before touching the box, so on an error or an empty list the box keeps what
// it had.
bool FrmReview::load() {
    try {
        BusyCursor busy;
        m_questions = m_review.questions();
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return false;
    }
    if (m_questions.isEmpty()) {
        m_ui.inform(text(kNoTypedAnswers).arg(m_review.testName()));
        return false;
    }
    {
        // The first item added to an empty box becomes current and would raise the signal before
        // the rest is there. As the signals are blocked, showAnswers() has to be called by hand
        // afterwards.
        const QSignalBlocker quiet(cmbQuestion);
        cmbQuestion->clear();
        // The DBQ goes along as item data, which is what showQuestion() searches for; the visible
        // text may be shortened.
        for (const results::ReviewQuestion& q : m_questions)
            cmbQuestion->addItem(questionEntry(q), q.dbq);
        cmbQuestion->setCurrentIndex(0);
    }
    showAnswers();
    return true;
}

qint64 FrmReview::currentDbq() const {
    const int i = cmbQuestion->currentIndex();
    return i >= 0 && i < m_questions.size() ? m_questions.at(i).dbq : 0;
}

// Changing the index lists the answers through the connected signal. If the question is already
// the current one, no signal comes and the answers are not read again.
bool FrmReview::showQuestion(qint64 dbq) {
    const int i = cmbQuestion->findData(dbq);
    if (i < 0)
        return false;
    cmbQuestion->setCurrentIndex(i);
    return true;
}

// Reads the answers of the current question afresh and rebuilds the grid. If reading fails,
// m_answers is emptied along with the grid, so no row is left that points past the list.
void FrmReview::showAnswers() {
    const int q = cmbQuestion->currentIndex();
    const QString file = q >= 0 && q < m_questions.size() ? m_questions.at(q).bankPath : QString();
    lblFile->setText(file.isEmpty() ? QString() : tr("Question Location: %1").arg(file));
    // The current row is an index into the old m_answers, so its key must be taken before the list
    // is replaced. The key, unlike the row number, still finds the group if the new list has
    // another order.
    const QString current =
        grdAnswers->currentRow() >= 0 && grdAnswers->currentRow() < m_answers.size()
            ? m_answers.at(grdAnswers->currentRow()).key
            : QString();
    try {
        m_answers =
            currentDbq() ? m_review.answers(currentDbq()) : QList<results::ReviewedAnswer>{};
    } catch (const DbError& e) {
        m_answers.clear();
        m_ui.error(e.message());
    }
    grdAnswers->setRowCount(static_cast<int>(m_answers.size()));
    for (int r = 0; r < m_answers.size(); ++r) {
        const results::ReviewedAnswer& a = m_answers.at(r);
        const QStringList cells{QString::number(a.count), results::markText(a.mark), a.answer};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // A group can hold several spellings that grading treats as one. The cell shows one of
            // them and the tip lists all the forms; with a single form the tip would add nothing.
            if (c == 2 && a.forms.size() > 1)
                item->setToolTip(tr("Typed as: %1").arg(a.forms.join(QStringLiteral(" | "))));
            grdAnswers->setItem(r, c, item);
        }
    }
    grdAnswers->resizeColumnToContents(0);
    grdAnswers->resizeColumnToContents(1);
    // The row worked on stays current.
    if (!current.isEmpty())
        selectAnswer(current);
    else if (!m_answers.isEmpty())
        grdAnswers->setCurrentCell(0, 2);
    cmdUndo->setEnabled(m_review.canUndo());
}

// Compares keys, not the text as typed, so any spelling with the same key finds the group.
// showAnswers() passes in a key itself, which relies on answerKey() giving a key back unchanged.
bool FrmReview::selectAnswer(const QString& answer) {
    const QString key = testing::answerKey(answer);
    for (int r = 0; r < m_answers.size(); ++r) {
        if (m_answers.at(r).key == key) {
            grdAnswers->setCurrentCell(r, 2);
            return true;
        }
    }
    return false;
}

QString FrmReview::chosenAnswer() {
    const int r = grdAnswers->currentRow();
    if (r < 0 || r >= m_answers.size()) {
        m_ui.inform(text(kChooseAnswer));
        return QString();
    }
    return m_answers.at(r).answer;
}

// The answers are listed again after a failure too, so the grid shows what is stored and not what
// was hoped for. A count of 1 has its own sentence; 0 and 3 both take the plural, as in "0 takings
// changed their scores."
void FrmReview::run(const QString& done, const std::function<int()>& command) {
    int changed = 0;
    try {
        BusyCursor busy;
        changed = command();
    } catch (const DbError& e) {
        m_ui.error(e.message());
        showAnswers();
        return;
    }
    showAnswers();
    lblChanged->setText(done + QLatin1Char(' ') +
                        (changed == 1 ? tr("1 taking changed its score.")
                                      : tr("%1 takings changed their scores.").arg(changed)));
}

// The answer and the question number are copied before run() starts, because run() replaces
// m_answers. The command may capture them by reference, since run() calls it before it returns.
void FrmReview::acceptAnswer() {
    const QString answer = chosenAnswer();
    if (answer.isEmpty())
        return;
    const qint64 dbq = currentDbq();
    run(tr("Accepted \"%1\".").arg(answer), [&] { return m_review.accept(dbq, answer); });
}

void FrmReview::rejectAnswer() {
    const QString answer = chosenAnswer();
    if (answer.isEmpty())
        return;
    const qint64 dbq = currentDbq();
    run(tr("Rejected \"%1\".").arg(answer), [&] { return m_review.reject(dbq, answer); });
}

// Also needs the question's bank file, so it stops with a message and marks nothing when no path
// was recorded. The index q is in range here: an answer could be chosen only because showAnswers()
// had found a valid question.
void FrmReview::acceptAndAddAnswer() {
    const QString answer = chosenAnswer();
    if (answer.isEmpty())
        return;
    const qint64 dbq = currentDbq();
    const int q = cmbQuestion->currentIndex();
    const QString bank = m_questions.at(q).bankPath;
    if (bank.isEmpty()) {
        m_ui.error(text(results::reviewtexts::kNoBank).arg(m_review.testName()).arg(dbq));
        return;
    }
    run(tr("Accepted \"%1\" and added it to question %2.").arg(answer).arg(dbq),
        [&] { return m_review.acceptAndAdd(dbq, answer, bank); });
}

// Needs no chosen row. Listing the answers afterwards also updates the button, which goes grey
// once nothing is left to undo.
void FrmReview::undoLast() {
    run(tr("Undone."), [&] { return m_review.undo(); });
}

} // namespace tobrin
