/*
 * Runs the item analysis of one test on a worker thread and shows the result as figures, two
 * tables, a question text and a histogram. The constructor builds the widgets, connects them and
 * starts the first analyse(); a change in the takings box starts another. The result comes back on
 * the window's thread into showAnalysis, which stores it in m_analysis and refills the panes from
 * there. The question details, the report and the CSV export read that same copy, so they agree
 * with the tables. m_generation makes the newest request win over older ones still running.
 */
#include "results/FrmItemAnalysis.h"

#include "common/Accessibility.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "results/ResultsCommon.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace tobrin {

using resultswindows::button;
using resultswindows::plainLabel;

namespace {

QPlainTextEdit* readOnlyText(const QString& name, const QString& spoken, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // Keeps the text selectable from the keyboard as well as with the mouse. setReadOnly replaces
    // the interaction flags, so this has to come after it.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setAccessibleName(spoken);
    box->setTabChangesFocus(true);
    return box;
}

// Starts with headers and no rows. The label gives the table its spoken name and, as its buddy,
// passes it the focus when its mnemonic is pressed.
QTableWidget* table(const QString& name, QLabel* label, const QStringList& headers,
                    QWidget* parent) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    // Tab leaves the table instead of walking through its cells; the arrow keys still move between
    // the rows.
    t->setTabKeyNavigation(false);
    t->setAccessibleName(controls::spoken(label->text()));
    label->setBuddy(t);
    return t;
}

// A number that sorts as a number; a figure without value shows "n/a" and
// says why in its tip.
QTableWidgetItem* figureItem(const results::Figure& f) {
    auto* item = new QTableWidgetItem;
    if (f.available()) {
        // Takes the digits of the printed form but stores them as a double, so that 9.5 sorts
        // before 10.25; as text, "10.25" would come first.
        item->setData(Qt::DisplayRole, results::figureNumber(*f.value).toDouble());
    } else {
        item->setData(Qt::DisplayRole, QStringLiteral("n/a"));
        item->setToolTip(f.reason);
    }
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Holds the count as a number, so that 9 sorts before 10. showQuestion also reads the DBQ cell
// back as the key of its question.
QTableWidgetItem* countItem(qint64 n) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, n);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// The window is a top-level one even when it has a parent. All widgets are made before the
// connections and the closing analyse(), which writes to txtFigures and the buttons straight away.
FrmItemAnalysis::FrmItemAnalysis(ProgramState& state, UserInteraction& ui, const QString& testName,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui), m_testName(testName) {
    setObjectName(QStringLiteral("frmItemAnalysis"));
    setWindowTitle(controls::text(kCaption) + QStringLiteral(": ") + testName);
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    lblTakings = plainLabel(tr("&Takings counted"), QStringLiteral("lblTakings"), this);
    cmbTakings = new NamedComboBox(this);
    cmbTakings->setObjectName(QStringLiteral("cmbTakings"));
    // The filter travels as the item's data and analyse() casts it back, so the order of the
    // entries can change without changing what each one selects.
    for (results::TakingFilter f : {results::TakingFilter::All, results::TakingFilter::First,
                                    results::TakingFilter::Last, results::TakingFilter::Exams})
        cmbTakings->addItem(results::takingFilterText(f), static_cast<int>(f));
    cmbTakings->setAccessibleName(controls::spoken(lblTakings->text()));
    lblTakings->setTextFormat(Qt::AutoText); // the mnemonic
    lblTakings->setBuddy(cmbTakings);

    txtFigures = readOnlyText(QStringLiteral("txtFigures"), tr("Test figures"), this);
    txtFigures->setMaximumHeight(200);

    lblQuestions = plainLabel(tr("&Questions"), QStringLiteral("lblQuestions"), this);
    lblQuestions->setTextFormat(Qt::AutoText);
    tblQuestions = table(QStringLiteral("tblQuestions"), lblQuestions,
                         {tr("DBQ"), tr("Seen"), tr("Facility"), tr("SD"), tr("Point-biserial"),
                          tr("Discrimination"), tr("Upper-lower"), tr("Unanswered"), tr("Ungraded"),
                          tr("Flags")},
                         this);
    tblQuestions->horizontalHeader()->setStretchLastSection(true);

    lblAnswers = plainLabel(tr("&Answers chosen"), QStringLiteral("lblAnswers"), this);
    lblAnswers->setTextFormat(Qt::AutoText);
    tblAnswers =
        table(QStringLiteral("tblAnswers"), lblAnswers,
              {tr("Answer"), tr("Key"), tr("Chosen"), tr("Upper group"), tr("Lower group")}, this);
    // Five short columns share the table's width.
    tblAnswers->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    lblQuestion = plainLabel(tr("Question te&xt and flags"), QStringLiteral("lblQuestion"), this);
    lblQuestion->setTextFormat(Qt::AutoText);
    txtQuestion =
        readOnlyText(QStringLiteral("txtQuestion"), controls::spoken(lblQuestion->text()), this);
    lblQuestion->setBuddy(txtQuestion);

    chtScores = new QChartView(this);
    chtScores->setObjectName(QStringLiteral("chtScores"));
    chtScores->setAccessibleName(tr("Histogram of scores"));
    chtScores->setRenderHint(QPainter::Antialiasing);
    chtScores->setMinimumSize(320, 220);
    // The histogram only shows (its figures are in the text beside it): no
    // Tab stop, neither for it nor for its drawing area.
    chtScores->setFocusPolicy(Qt::NoFocus);
    chtScores->viewport()->setFocusPolicy(Qt::NoFocus);

    cmdPrint = button(tr("&Print"), QStringLiteral("cmdPrint"), this);
    cmdPdf = button(tr("Save as P&DF..."), QStringLiteral("cmdPdf"), this);
    cmdCsv = button(tr("Export as &CSV..."), QStringLiteral("cmdCsv"), this);
    cmdClose = button(tr("C&lose"), QStringLiteral("cmdClose"), this);
    for (QPushButton* b : {cmdPrint, cmdPdf, cmdCsv, cmdClose}) {
        b->setAccessibleName(controls::spoken(b->text()));
        b->setAutoDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(lblTakings);
    top->addWidget(cmbTakings, 1);

    // Both tables in the wider pane, so that their columns show whole.
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(txtFigures);
    left->addWidget(lblQuestions);
    left->addWidget(tblQuestions, 2);
    left->addWidget(lblAnswers);
    left->addWidget(tblAnswers, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(chtScores, 1);
    right->addWidget(lblQuestion);
    right->addWidget(txtQuestion, 1);

    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 2);
    panes->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdPdf);
    buttons->addWidget(cmdCsv);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
    resize(1320, 760);

    // Connected only now that the box is filled: the first addItem moves the current index from -1
    // to 0 and would otherwise start an analysis while most widgets were still null.
    connect(cmbTakings, &QComboBox::currentIndexChanged, this, &FrmItemAnalysis::analyse);
    connect(tblQuestions, &QTableWidget::currentCellChanged, this,
            [this](int row) { showQuestion(row); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { report(ReportDestination::Printer); });
    connect(cmdPdf, &QPushButton::clicked, this, [this] { report(ReportDestination::Pdf); });
    connect(cmdCsv, &QPushButton::clicked, this, &FrmItemAnalysis::exportCsv);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdClose);

    // Filling the box started nothing, so the first analysis is asked for here, with the first
    // entry of the box as its filter.
    analyse();
}

// Returns at once; the result arrives later through showAnalysis. It may be called again while an
// earlier run is still going: that run is not cancelled, its result is merely dropped.
void FrmItemAnalysis::analyse() {
    const auto filter = static_cast<results::TakingFilter>(cmbTakings->currentData().toInt());
    // Numbers this request. If the box changes twice in quick succession, the runs carry 2 and 3
    // and m_generation ends at 3, so the result of run 2 is ignored whichever finishes first.
    const int generation = ++m_generation;
    m_busy = true;
    txtFigures->setPlainText(controls::text(kWorking));
    // Printing and exporting read m_analysis, which still holds the previous result until the new
    // one arrives, so their buttons stay disabled until then.
    for (QPushButton* b : {cmdPrint, cmdPdf, cmdCsv})
        b->setEnabled(false);

    // The worker has its own connection and its own copy of what it needs; a
    // window closed meanwhile simply never hears of the result.
    struct Outcome {
        results::ItemAnalysis analysis;
        QString error;
    };
    // Shared by the worker and the finished handler, so it outlives whichever lets go first. The
    // worker writes it and the handler reads it only after the thread has finished, so no lock is
    // needed.
    auto outcome = std::make_shared<Outcome>();
    const AppPaths paths = m_state.paths;
    const QString test = m_testName;
    // Captures copies only and never the window, which may be destroyed while the thread runs. A
    // database error is kept as text for the window's thread, because no dialog may be opened from
    // here.
    QThread* worker = QThread::create([outcome, paths, test, filter] {
        try {
            Database db = openResults(paths, true);
            outcome->analysis = results::analyseItems(db, test, filter);
        } catch (const DbError& e) {
            outcome->error = e.message();
        }
        // Set after the try block because the assignment from analyseItems replaces the whole
        // analysis, and so that a failed run still carries its test name and filter.
        outcome->analysis.testName = test;
        outcome->analysis.filter = filter;
    });
    // The thread object has no parent, so it deletes itself once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With the window as context, the handler runs on the window's thread, where widgets may be
    // touched, and the connection ends when the window is destroyed.
    connect(worker, &QThread::finished, this, [this, outcome, generation] {
        if (generation == m_generation)
            showAnalysis(outcome->analysis, outcome->error);
    });
    worker->start();
}

// Also runs after a failure, with an analysis that holds little more than the test name and
// filter. m_analysis is replaced first because the fill methods and showQuestion read it and not
// the argument.
void FrmItemAnalysis::showAnalysis(const results::ItemAnalysis& analysis, const QString& error) {
    m_analysis = analysis;
    m_busy = false;
    for (QPushButton* b : {cmdPrint, cmdPdf, cmdCsv})
        b->setEnabled(true);
    fillFigures();
    fillQuestions();
    fillChart();
    // An empty table has no cell to select, so the answers and the question text are cleared
    // directly; -1 stands for no row.
    if (tblQuestions->rowCount() > 0)
        tblQuestions->setCurrentCell(0, ColDbq);
    else
        showQuestion(-1);
    // Reported after the panes are filled, so the window no longer says it is working when the
    // message appears.
    if (!error.isEmpty())
        m_ui.error(error);
    emit analysed();
}

void FrmItemAnalysis::fillFigures() {
    QStringList lines;
    for (const auto& [label, value] : results::figureRows(m_analysis))
        lines << label + QStringLiteral(": ") + value;
    // A bank file that cannot be read does not stop the figures, so it is added below them as a
    // note, but only when the analysis reports no problem of its own.
    if (!m_analysis.bankProblem.isEmpty() && m_analysis.problem.isEmpty())
        lines << QString()
              << tr("The question-bank file could not be read, so question texts "
                    "cannot be shown and the answers offered are taken from those "
                    "chosen: %1")
                     .arg(m_analysis.bankProblem);
    txtFigures->setPlainText(lines.join(QLatin1Char('\n')));
}

// Makes one row per item of m_analysis. After sorting, a row number no longer matches an index
// into items, so a row has to be traced back through its DBQ cell.
void FrmItemAnalysis::fillQuestions() {
    // With sorting on, setting a cell in the sort column could move its row at once, and the rest
    // of that question's cells would land in another row.
    tblQuestions->setSortingEnabled(false);
    tblQuestions->clearContents();
    tblQuestions->setRowCount(static_cast<int>(m_analysis.items.size()));
    const QIcon flagIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    int row = 0;
    for (const results::ItemStatistics& s : m_analysis.items) {
        tblQuestions->setItem(row, ColDbq, countItem(s.dbq));
        tblQuestions->setItem(row, ColSeen, countItem(s.seen));
        tblQuestions->setItem(row, ColFacility, figureItem(s.facility));
        tblQuestions->setItem(row, ColSd, figureItem(s.sd));
        tblQuestions->setItem(row, ColPointBiserial, figureItem(s.pointBiserial));
        tblQuestions->setItem(row, ColDiscrimination, figureItem(s.discrimination));
        tblQuestions->setItem(row, ColUpperLower, figureItem(s.upperLower));
        tblQuestions->setItem(row, ColUnanswered, countItem(s.unanswered));
        tblQuestions->setItem(row, ColUngraded, countItem(s.ungraded));
        // Flagged by an icon and words, never by colour alone.
        auto* flags = new QTableWidgetItem(s.flagWords().join(QStringLiteral(", ")));
        // The cell shows only the short words; the tip gives one reason per line, in the order of
        // the flags.
        if (!s.flags.isEmpty()) {
            flags->setIcon(flagIcon);
            QStringList reasons;
            for (const results::ItemFlag& f : s.flags)
                reasons << f.reason;
            flags->setToolTip(reasons.join(QLatin1Char('\n')));
        }
        tblQuestions->setItem(row, ColFlags, flags);
        ++row;
    }
    // Switching sorting back on sorts the new rows at once by the column and direction the header
    // shows.
    tblQuestions->setSortingEnabled(true);
    // The flags take the room the figures leave (the last column stretches):
    // a long flag text ends in an ellipsis, whole in its tip and in the
    // question's text box, and the table needs no scrolling sideways.
    for (int c = 0; c < tblQuestions->columnCount(); ++c)
        if (c != ColFlags)
            tblQuestions->resizeColumnToContents(c);
    // The least it stretches down to: its caption.
    QHeaderView* header = tblQuestions->horizontalHeader();
    header->resizeSection(ColFlags, header->sectionSizeHint(ColFlags));
}

// Builds a new chart for each analysis and then swaps it in, so no series or axis of the previous
// result is left behind.
void FrmItemAnalysis::fillChart() {
    auto* chart = new QChart;
    chart->setTitle(tr("Scores"));
    const QList<int> bins = results::scoreHistogram(m_analysis.scores);
    // The bins share 0 to 100 equally: with 10 bins each is 10 wide, and the bin at index 3 runs
    // from 30 to 40.
    const double width = 100.0 / static_cast<double>(bins.size());
    auto* outline = new QLineSeries;
    // Starts at 1 so that the vertical axis keeps some height when no bin has a score in it.
    int highest = 1;
    for (qsizetype i = 0; i < bins.size(); ++i) {
        // Two points at the same height make the flat top of a bar. The next bar starts at the x
        // where this one ends, so the line between them is vertical.
        outline->append(width * static_cast<double>(i), bins[i]);
        outline->append(width * static_cast<double>(i + 1), bins[i]);
        highest = std::max(highest, bins[i]);
    }
    auto* bars = new QAreaSeries(outline);
    bars->setName(tr("Takings"));
    chart->addSeries(bars);
    auto* axisX = new QValueAxis;
    axisX->setRange(0, 100);
    // One tick more than there are bins puts a label on every bin edge: 10 bins give 11 ticks, at
    // 0, 10 and so on to 100.
    axisX->setTickCount(static_cast<int>(bins.size()) + 1);
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisX->setTitleText(tr("Score (%)"));
    auto* axisY = new QValueAxis;
    axisY->setRange(0, highest);
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setTitleText(tr("Takings"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // A series can only be attached to axes that its chart already has, so addSeries and addAxis
    // come first.
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
    if (m_analysis.mean.available()) {
        const double mean = *m_analysis.mean.value;
        // Two points with the same x draw a vertical line over the full height of the chart.
        // Without a mean there is no line.
        auto* meanLine = new QLineSeries;
        meanLine->setObjectName(QStringLiteral("meanLine"));
        meanLine->setName(tr("Mean %1").arg(results::figureNumber(mean)));
        meanLine->append(mean, 0);
        meanLine->append(mean, highest);
        QPen pen(Qt::black);
        pen.setWidth(2);
        pen.setStyle(Qt::DashLine);
        meanLine->setPen(pen);
        chart->addSeries(meanLine);
        meanLine->attachAxis(axisX);
        meanLine->attachAxis(axisY);
    }
    // setChart hands the previous chart back to the caller, so it is deleted here, after the view
    // has let go of it.
    QChart* old = chtScores->chart();
    chtScores->setChart(chart);
    delete old;
}

// Clears both panes before looking anything up, so a row without a question leaves them empty
// instead of showing the previous one.
void FrmItemAnalysis::showQuestion(int row) {
    tblAnswers->setRowCount(0);
    txtQuestion->clear();
    // The cell can be missing even for a valid row, for instance when the current cell changes
    // while fillQuestions has emptied the table.
    const QTableWidgetItem* cell = row >= 0 ? tblQuestions->item(row, ColDbq) : nullptr;
    const results::ItemStatistics* s =
        cell ? m_analysis.item(cell->data(Qt::DisplayRole).toLongLong()) : nullptr;
    if (!s)
        return;
    tblAnswers->setRowCount(static_cast<int>(s->distractors.size()));
    int r = 0;
    for (const results::DistractorRow& d : s->distractors) {
        tblAnswers->setItem(r, 0, new QTableWidgetItem(d.label()));
        tblAnswers->setItem(r, 1, new QTableWidgetItem(d.key ? tr("key") : QString()));
        tblAnswers->setItem(r, 2, countItem(d.overall));
        tblAnswers->setItem(r, 3, countItem(d.upper));
        tblAnswers->setItem(r, 4, countItem(d.lower));
        ++r;
    }

    QStringList lines;
    // The text is read from the bank file at each selection. A failure takes the place of the
    // text, so the counts and flags below still show and no dialog interrupts moving through the
    // table.
    try {
        lines << results::questionText(m_analysis.bankPath, s->dbq);
    } catch (const DbError& e) {
        lines << tr("The text of question %1 cannot be shown: %2").arg(s->dbq).arg(e.message());
    }
    lines << QString();
    if (!s->choice)
        lines << tr("Not a choice question: no answers to count.");
    // Takings counted that did not include this question: 20 takings with 17 seen gives 3. The
    // line below appears as soon as one of the three counts is above zero.
    const int notShown = m_analysis.takings - s->seen;
    if (s->unanswered > 0 || s->ungraded > 0 || notShown > 0)
        lines << tr("Counted as not right: %1 unanswered, %2 not yet graded, %3 takings not "
                    "shown it.")
                     .arg(s->unanswered)
                     .arg(s->ungraded)
                     .arg(notShown);
    if (s->flags.isEmpty())
        lines << tr("No flags.");
    for (const results::ItemFlag& f : s->flags)
        lines << f.word + QStringLiteral(": ") + f.reason;
    // Plain text: the question is what its author typed.
    txtQuestion->setPlainText(lines.join(QLatin1Char('\n')));
}

// Prints the stored analysis without working it out again, so the report has the figures of the
// last completed run.
void FrmItemAnalysis::report(ReportDestination destination) {
    const results::ReportDocument doc = results::itemAnalysisReport(m_analysis);
    outputReport(doc, destination, m_ui, this, tr("Item Analysis: %1").arg(m_testName));
}

void FrmItemAnalysis::exportCsv() {
    const QString path = resultswindows::askCsvPath(m_ui, m_state.paths.dataDir);
    // Without a path nothing is written and no message follows.
    if (path.isEmpty())
        return;
    resultswindows::runExport(m_ui, path, [&] { results::writeItemAnalysisCsv(m_analysis, path); });
}

} // namespace tobrin
