/*
 * Computes and shows the figures of the test named in an editable box, and leads on to reports,
 * exports, history, responses and item analysis. Each change of the text runs computeStatistics,
 * which stores the name and the result in m_testName and m_stats; report prints that stored pair
 * without reading the database again. The exports and the other windows go by the boxes instead.
 * History and responses receive a selection source that reads the boxes whenever it is called,
 * while item analysis gets the test name once, when it opens.
 */
#include "results/FrmTestStats.h"

#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "common/WindowOpeners.h"
#include "data/ResultsDatabase.h"
#include "results/FrmItemAnalysis.h"
#include "results/ResultsCommon.h"
#include "results/Students.h"
#include "results/TestReports.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tobrin {

using resultswindows::button;
using resultswindows::plainLabel;

namespace {

using controls::text;

// Used for both boxes, so a name can be typed as well as picked. The label must already have its
// text, because that text becomes the accessible name of the box and of its line edit.
QComboBox* editableBox(const QString& name, QLabel* label, QWidget* parent) {
    // Keeps its caption as its name after a choice.
    auto* box = new NamedComboBox(parent);
    box->setObjectName(name);
    // Has to come before the completer and the line edit are used: a combo box has neither until
    // it is editable.
    box->setEditable(true);
    // Pressing Enter on a typed name does not add it to the list, so the list holds only what load
    // put there.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Suggestions in a list: completing the typed text in the box itself would
    // show the statistics of a test other than the one typed.
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->setAccessibleName(label->text());
    box->lineEdit()->setAccessibleName(label->text());
    label->setBuddy(box);
    return box;
}

} // namespace

// Connects the signals before the first load, which therefore blocks them itself. The boxes are
// built after their labels because editableBox reads the label's text.
FrmTestStats::FrmTestStats(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state),
      m_ui(ui) {
    setObjectName(QStringLiteral("frmTestStats"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    lblTest = plainLabel(tr("Select Test"), QStringLiteral("lblTest"), this);
    cmbTest = editableBox(QStringLiteral("cmbTest"), lblTest, this);
    lblStudent = plainLabel(tr("Select Student/Employee I.D. (Optional)"),
                            QStringLiteral("lblStudent"), this);
    cmbStudent = editableBox(QStringLiteral("cmbStudent"), lblStudent, this);

    Picture1 = new QTextEdit(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setReadOnly(true);
    // The text can be selected and copied by mouse or keyboard but not changed.
    Picture1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Picture1->setAcceptRichText(false);
    Picture1->setAccessibleName(tr("Test statistics"));
    Picture1->setMinimumSize(380, 130);
    QPalette pal = Picture1->palette();
    // Black on white is fixed here, whatever colours the desktop theme uses.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    Picture1->setPalette(pal);

    cmdPrint = button(tr("&Print"), QStringLiteral("cmdPrint"), this);
    cmdPreview = button(tr("Pre&view"), QStringLiteral("cmdPreview"), this);
    cmdPdf = button(tr("Save as P&DF..."), QStringLiteral("cmdPdf"), this);
    cmdGrid = button(tr("Test &History"), QStringLiteral("cmdGrid"), this);
    cmdResp = button(tr("Test &Responses"), QStringLiteral("cmdResp"), this);
    cmdExport = button(tr("&Export Data"), QStringLiteral("cmdExport"), this);
    cmdExportCsv = button(tr("Export as &CSV..."), QStringLiteral("cmdExportCsv"), this);
    cmdItemAnalysis = button(tr("&Item Analysis"), QStringLiteral("cmdItemAnalysis"), this);
    cmdQuit = button(tr("&Quit"), QStringLiteral("cmdQuit"), this);

    auto* buttons = new QGridLayout;
    buttons->addWidget(cmdPrint, 0, 0);
    buttons->addWidget(cmdPreview, 0, 1);
    buttons->addWidget(cmdPdf, 0, 2);
    buttons->addWidget(cmdGrid, 1, 0);
    buttons->addWidget(cmdResp, 1, 1);
    buttons->addWidget(cmdItemAnalysis, 1, 2);
    buttons->addWidget(cmdExport, 2, 0);
    buttons->addWidget(cmdExportCsv, 2, 1);
    buttons->addWidget(cmdQuit, 2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTest);
    layout->addWidget(cmbTest);
    layout->addWidget(lblStudent);
    layout->addWidget(cmbStudent);
    layout->addWidget(Picture1, 1);
    layout->addLayout(buttons);

    // Sent for typing and for choosing from the list alike, so both ways lead to the same
    // computation.
    connect(cmbTest, &QComboBox::editTextChanged, this, &FrmTestStats::computeStatistics);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { report(ReportDestination::Printer); });
    connect(cmdPreview, &QPushButton::clicked, this,
            [this] { report(ReportDestination::Preview); });
    connect(cmdPdf, &QPushButton::clicked, this, [this] { report(ReportDestination::Pdf); });
    connect(cmdGrid, &QPushButton::clicked, this, &FrmTestStats::openHistory);
    connect(cmdResp, &QPushButton::clicked, this, &FrmTestStats::openResponses);
    connect(cmdExport, &QPushButton::clicked, this, &FrmTestStats::exportData);
    connect(cmdExportCsv, &QPushButton::clicked, this, &FrmTestStats::exportCsv);
    connect(cmdItemAnalysis, &QPushButton::clicked, this, &FrmTestStats::openItemAnalysis);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdQuit);

    load();
}

// The box is deleted by the QWidget base destructor, after m_stats and m_testName are gone. A
// signal arriving then would make computeStatistics write to destroyed members.
FrmTestStats::~FrmTestStats() {
    // A box that goes with the window may still say that its text changed.
    cmbTest->disconnect(this);
}

// Fills both boxes and leaves them blank. With signals blocked, the first test that Qt selects
// while adding items does not start a computation. If the read fails, the boxes hold whatever was
// added before the error.
void FrmTestStats::load() {
    const QSignalBlocker blockTest(cmbTest);
    const QSignalBlocker blockStudent(cmbStudent);
    cmbTest->clear();
    cmbStudent->clear();
    try {
        Database db = openResults(m_state.paths);
        cmbTest->addItems(results::recordedTestNames(db));
        // Comes first in the list; selection() compares with this same text to recognise that no
        // single student is meant.
        cmbStudent->addItem(text(kAllStudents));
        cmbStudent->addItems(results::Students(db).ids());
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
    // The index and the typed text are separate in an editable box, so both are reset.
    cmbTest->setCurrentIndex(-1);
    cmbTest->clearEditText();
    cmbStudent->setCurrentIndex(-1);
    cmbStudent->clearEditText();
}

// Runs once per keystroke: typing "Bio" looks up "B", "Bi" and "Bio" in turn. A name without
// takings leaves the display empty and is not reported as an error.
void FrmTestStats::computeStatistics(const QString& testName) {
    Picture1->clear();
    // Name and figures are replaced before the database is read, so after a failure report()
    // cannot print the previous test's figures under the new name.
    m_testName = testName;
    m_stats = {};
    try {
        Database db = openResults(m_state.paths);
        m_stats = results::TestStatistics::ofTest(db, testName);
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    if (m_stats.timesTaken == 0)
        return;

    // Written as plain text: the test name is what someone typed.
    QTextCursor cursor(Picture1->document());
    QTextCharFormat format;
    format.setFontPointSize(10);
    format.setFontWeight(QFont::Bold);
    cursor.insertText(testName, format);
    format.setFontWeight(QFont::Normal);
    // A new block is started before each line, which puts the name on the first line and every
    // figure on its own line below it.
    for (const QString& line : results::statisticsLines(m_stats)) {
        cursor.insertBlock();
        cursor.insertText(line, format);
    }
    cursor.insertBlock();
}

// Works from the stored name and figures, so the report matches what is displayed. Zero takings
// means there is nothing to output, for any destination.
void FrmTestStats::report(ReportDestination destination) {
    if (m_stats.timesTaken == 0) {
        m_ui.message(text(kNothingToPrint));
        return;
    }
    const results::ReportDocument doc = results::statisticsReport(m_testName, m_stats);
    outputReport(doc, destination, m_ui, this, tr("Test Statistics: %1").arg(m_testName));
}

// The test name is taken before runExport starts, and the lambda opens the database only when
// runExport calls it. Both export formats go through here.
bool FrmTestStats::writeExport(const QString& path, results::ExportFormat format) {
    const QString test = cmbTest->currentText();
    return resultswindows::runExport(m_ui, path, [&] {
        Database db = openResults(m_state.paths);
        results::writeTestExport(db, test, path, format);
    });
}

// An empty test name is turned away before a file name is asked for, and an empty path ends the
// export without writing.
void FrmTestStats::exportData() {
    if (cmbTest->currentText().isEmpty()) {
        m_ui.message(text(kSelectTest));
        return;
    }
    const QString path =
        resultswindows::askExportName(m_ui, m_state.paths.dataDir, text(kEnterFilename));
    if (!path.isEmpty())
        writeExport(path, results::ExportFormat::TabDelimited);
}

// Follows the same steps as exportData, but asks for a CSV path and writes that format.
void FrmTestStats::exportCsv() {
    if (cmbTest->currentText().isEmpty()) {
        m_ui.message(text(kSelectTest));
        return;
    }
    const QString path = resultswindows::askCsvPath(m_ui, m_state.paths.dataDir);
    if (!path.isEmpty())
        writeExport(path, results::ExportFormat::Csv);
}

// An empty student box and the entry for all students both mean the whole test. With test
// "Algebra" and student "1042" the mode is OneStudentOfTest and both values are set; with the
// student box empty the mode is Test and studentId stays unset. Typed text is not checked against
// the list.
results::ViewSelection FrmTestStats::selection() const {
    results::ViewSelection s;
    s.testName = cmbTest->currentText();
    const QString student = cmbStudent->currentText();
    if (student.isEmpty() || student == text(kAllStudents)) {
        s.mode = results::ViewSelection::Mode::Test;
    } else {
        s.mode = results::ViewSelection::Mode::OneStudentOfTest;
        s.studentId = student;
    }
    return s;
}

// The lambda holds a guarded pointer instead of a copy of the selection, so each call sees the
// boxes as they are at that moment.
SelectionSource FrmTestStats::selectionSource() {
    // Once this window is gone its boxes read as empty.
    QPointer<FrmTestStats> self(this);
    return [self] { return self ? self->selection() : results::ViewSelection{}; };
}

// reportMode is shared program state and is set before the window opens, so it already matches the
// boxes when the window is built.
void FrmTestStats::openHistory() {
    m_state.reportMode = selection().code();
    openHistoryWindow(m_state, m_ui, selectionSource(), this);
}

void FrmTestStats::openResponses() {
    m_state.reportMode = selection().code();
    openResponsesWindow(m_state, m_ui, selectionSource(), this);
}

// Needs a test name, unlike the student box, which may stay empty. The window is not modal and
// deletes itself on closing, so several can be open, each for the test it was opened with.
void FrmTestStats::openItemAnalysis() {
    const QString test = cmbTest->currentText();
    if (test.isEmpty()) {
        m_ui.message(text(kSelectTest));
        return;
    }
    auto* w = new FrmItemAnalysis(m_state, m_ui, test, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

} // namespace tobrin
