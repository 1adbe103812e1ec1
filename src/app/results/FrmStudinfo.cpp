/*
 * Lets the instructor choose a student, edit or add the record, look at the test history, export
 * the data and delete the student. The window has two states: choosing, with the lists visible,
 * and adding, where addNew() hides them and leaves an empty form until a save brings them back
 * through showChoosing(). m_record holds the record as loaded, while the boxes hold what has been
 * typed; exporting and deleting go by m_record, saving merges the two. Each action opens the
 * results database for itself and closes it when done, so no connection is held while the window
 * waits.
 */
#include "results/FrmStudinfo.h"

#include "authoring/EditorWidgets.h"
#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "common/WindowOpeners.h"
#include "data/ResultsDatabase.h"
#include "results/ResultsCommon.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tobrin {

using resultswindows::button;
using resultswindows::plainLabel;

namespace {

using controls::text;

} // namespace

// Connects the signals before the first filling of the student list, which fillStudentList() makes
// harmless by blocking them. The test list and the form start hidden, as they mean nothing until a
// student is chosen or added.
FrmStudinfo::FrmStudinfo(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmStudinfo"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    lblStudent = plainLabel(text(kChooseLabel), QStringLiteral("lblStudent"), this);
    cmbStudent = new NamedComboBox(this);
    cmbStudent->setObjectName(QStringLiteral("cmbStudent"));
    cmbStudent->setAccessibleName(tr("Select Student I.D."));
    lblStudent->setBuddy(cmbStudent);
    cmdAdd = button(tr("&Add New I.D."), QStringLiteral("cmdAdd"), this);
    cmdQuit = button(tr("&Quit"), QStringLiteral("cmdQuit"), this);

    lblTest = plainLabel(tr("Select Test to View:"), QStringLiteral("lblTest"), this);
    cmbTest = new NamedComboBox(this);
    cmbTest->setObjectName(QStringLiteral("cmbTest"));
    cmbTest->setAccessibleName(lblTest->text());
    lblTest->setBuddy(cmbTest);
    cmdHistory = button(tr("&View Test History"), QStringLiteral("cmdHistory"), this);

    frSI = new QGroupBox(tr("Student Information"), this);
    frSI->setObjectName(QStringLiteral("frSI"));
    auto* fields = new QGridLayout;
    // The index i ties together the field description, the label, the box, the grid row and, in
    // showRecord() and save(), the entry in record.values. The order of studentFields() therefore
    // decides both the layout and where each text is stored.
    for (int i = 0; i < results::kStudentFieldCount; ++i) {
        const results::StudentField& f = results::studentFields()[i];
        lblFields[i] = plainLabel(text(f.caption), QStringLiteral("lblFields(%1)").arg(i), frSI);
        auto* box = new QLineEdit(frSI);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
        box->setMaxLength(f.maxLength);
        box->setAccessibleName(lblFields[i]->text());
        keepNulOut(box);
        lblFields[i]->setBuddy(box);
        txtFields[i] = box;
        fields->addWidget(lblFields[i], i, 0);
        fields->addWidget(box, i, 1);
    }
    // The student's share of more time on a test with a time limit.
    lblExtraTime =
        plainLabel(text(results::kExtraTimeCaption), QStringLiteral("lblExtraTime"), frSI);
    txtExtraTime = new NumberBox(QStringLiteral("txtExtraTime"),
                                 boxtext::NumberValidator::Kind::Whole, 5, frSI);
    txtExtraTime->setAccessibleName(lblExtraTime->text());
    txtExtraTime->setAccessibleDescription(
        tr("Percent of a test's time limit added for this student; empty for none"));
    txtExtraTime->setCaption(lblExtraTime->text().chopped(1));
    lblExtraTime->setBuddy(txtExtraTime);
    // The loop above used rows 0 to kStudentFieldCount - 1, so this is the first free row.
    fields->addWidget(lblExtraTime, results::kStudentFieldCount, 0);
    fields->addWidget(txtExtraTime, results::kStudentFieldCount, 1, Qt::AlignLeft);
    connect(txtExtraTime, &NumberBox::refused, this, [this](const QString& message) {
        m_ui.message(message, UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
    });
    cmdDel = button(tr("&Delete Student"), QStringLiteral("cmdDel"), frSI);
    cmdSave = button(tr("&Save Changes"), QStringLiteral("cmdSave"), frSI);
    cmdExportCsv = button(tr("Export as &CSV..."), QStringLiteral("cmdExportCsv"), frSI);
    auto* frameButtons = new QHBoxLayout;
    frameButtons->addWidget(cmdDel);
    frameButtons->addWidget(cmdExportCsv);
    frameButtons->addStretch();
    frameButtons->addWidget(cmdSave);
    auto* frameLayout = new QVBoxLayout(frSI);
    frameLayout->addLayout(fields);
    frameLayout->addLayout(frameButtons);

    auto* choose = new QHBoxLayout;
    choose->addWidget(cmbStudent, 1);
    choose->addWidget(cmdAdd);
    choose->addWidget(cmdQuit);
    auto* tests = new QHBoxLayout;
    tests->addWidget(lblTest);
    tests->addWidget(cmbTest, 1);
    tests->addWidget(cmdHistory);

    auto* layout = new QVBoxLayout(this);
    // Keeps the window at the size its visible contents need, so it grows and shrinks as the form
    // and the lists are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblStudent);
    layout->addLayout(choose);
    layout->addLayout(tests);
    layout->addWidget(frSI);

    connect(cmbStudent, &QComboBox::currentTextChanged, this, &FrmStudinfo::chooseStudent);
    connect(cmdAdd, &QPushButton::clicked, this, &FrmStudinfo::addNew);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHistory, &QPushButton::clicked, this, &FrmStudinfo::viewHistory);
    connect(cmdSave, &QPushButton::clicked, this, &FrmStudinfo::save);
    connect(cmdDel, &QPushButton::clicked, this, &FrmStudinfo::deleteStudent);
    connect(cmdExportCsv, &QPushButton::clicked, this, &FrmStudinfo::exportCsv);
    closeOnEscape(this, cmdQuit);

    lblTest->hide();
    cmbTest->hide();
    cmdHistory->hide();
    frSI->hide();
    fillStudentList();
}

// The child boxes are destroyed by the base class, after this class's own members are gone. A
// signal reaching chooseStudent() at that point would work on an object already half taken down.
FrmStudinfo::~FrmStudinfo() {
    // A box that goes with the window may still say that its text changed.
    cmbStudent->disconnect(this);
}

// Leaves no student chosen. Without the blocker the first I.D. added would become current and its
// record would be loaded unasked. When the database cannot be read the list stays empty, after the
// message.
void FrmStudinfo::fillStudentList() {
    const QSignalBlocker block(cmbStudent);
    cmbStudent->clear();
    try {
        Database db = openResults(m_state.paths);
        cmbStudent->addItems(results::Students(db).ids());
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
    cmbStudent->setCurrentIndex(-1);
}

// The list is cleared before the database is opened, so a failure cannot leave another student's
// tests on show. No test is preselected; viewHistory() asks for one while the box is empty.
void FrmStudinfo::fillTestList(const QString& id) {
    cmbTest->clear();
    if (id.isEmpty())
        return;
    try {
        Database db = openResults(m_state.paths);
        cmbTest->addItems(results::Students(db).testNames(id));
    } catch (const DbError& e) {
        // A server gone since the record was read: said, not shown as no tests.
        m_ui.error(e.message());
    }
    cmbTest->setCurrentIndex(-1);
}

// A new student has nothing stored yet to delete or export, so those two buttons go with an
// existing record, while saving is offered for both.
void FrmStudinfo::setFrameButtons(bool existing) {
    cmdDel->setVisible(existing);
    cmdExportCsv->setVisible(existing);
    cmdSave->setVisible(true);
}

// Keeps the whole record as well as showing it, because the row id has no box and save() and
// deleteStudent() need it later.
void FrmStudinfo::showRecord(const results::StudentRecord& record) {
    m_record = record;
    for (int i = 0; i < results::kStudentFieldCount; ++i)
        txtFields[i]->setText(record.values[i]);
    txtExtraTime->setText(record.extraTime);
}

// Runs on each change of the box's text, including the change to empty when the selection is
// removed, which is ignored. The form and the lists are shown only after the record has been
// loaded; if that fails, the window stays as it was.
void FrmStudinfo::chooseStudent(const QString& id) {
    if (id.isEmpty() || id == QLatin1String(" "))
        return;
    try {
        Database db = openResults(m_state.paths);
        const std::optional<results::StudentRecord> record = results::Students(db).load(id);
        if (!record)
            return; // deleted by another station since the list was filled
        showRecord(*record);
        setFrameButtons(true);
        frSI->show();
        fillTestList(id);
        lblTest->show();
        cmbTest->show();
        cmdHistory->show();
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// Showing an empty record also replaces m_record, so the row id of the student seen before cannot
// slip into the new one when it is saved.
void FrmStudinfo::addNew() {
    cmdDel->hide();
    cmdHistory->hide();
    cmdAdd->hide();
    cmbStudent->hide();
    cmbTest->hide();
    lblTest->hide();
    showRecord(results::StudentRecord{});
    setFrameButtons(false);
    frSI->show();
    {
        // Empties the hidden box so that no earlier I.D. remains chosen behind the form. save()
        // fills it again through fillStudentList().
        const QSignalBlocker block(cmbStudent);
        cmbStudent->clear();
    }
    txtFields[0]->setFocus();
}

// Brings back everything addNew() hid. cmdDel sits inside the form, so it does not appear until
// the form itself is shown again.
void FrmStudinfo::showChoosing() {
    frSI->hide();
    cmbStudent->show();
    cmbTest->show();
    lblTest->show();
    cmdDel->show();
    cmdHistory->show();
    cmdAdd->show();
}

// Works on a copy that starts from m_record, so the row id is carried along and a refused save
// leaves the loaded record untouched. A refusal keeps the window open with the entries in place; a
// database error closes it after the message.
void FrmStudinfo::save() {
    results::StudentRecord record = m_record;
    for (int i = 0; i < results::kStudentFieldCount; ++i)
        record.values[i] = txtFields[i]->text();
    record.extraTime = txtExtraTime->text();
    try {
        BusyCursor busy;
        Database db = openResults(m_state.paths);
        m_record.rowid = results::Students(db).save(record);
    } catch (const results::StudentRefused& e) {
        // The typed entries stay for the instructor to put right.
        m_ui.message(e.message(), UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
        return;
    } catch (const DbError& e) {
        m_ui.error(e.message());
        close();
        return;
    }
    // The order matters: refilling the student list leaves no one chosen, so the text passed on is
    // empty and the test list is cleared too. The window then returns to choosing with nothing
    // selected.
    fillStudentList();
    fillTestList(cmbStudent->currentText());
    showChoosing();
}

void FrmStudinfo::viewHistory() {
    if (cmbTest->currentText().isEmpty()) {
        m_ui.message(text(kSelectTest));
        return;
    }
    m_state.reportMode = QStringLiteral("stud");
    // The source may be asked again after this window has been closed and deleted. The guarded
    // pointer is then null and the answer is an empty selection in the same mode, instead of a
    // call on a dead object.
    QPointer<FrmStudinfo> self(this);
    SelectionSource source = [self] {
        if (self)
            return self->selection();
        results::ViewSelection none;
        none.mode = results::ViewSelection::Mode::Stud;
        return none;
    };
    openHistoryWindow(m_state, m_ui, source, this);
}

// Reads the boxes at the time of the call, so a caller that asks again gets the student and test
// chosen by then.
results::ViewSelection FrmStudinfo::selection() const {
    results::ViewSelection s;
    s.mode = results::ViewSelection::Mode::Stud;
    s.studentId = cmbStudent->currentText();
    s.testName = cmbTest->currentText();
    return s;
}

// Exports by the I.D. of the loaded record, so an edit in the I.D. box that was not saved does not
// change whose data is written.
bool FrmStudinfo::exportTo(const QString& path, results::ExportFormat format) {
    return resultswindows::runExport(m_ui, path, [&] {
        Database db = openResults(m_state.paths);
        results::writeStudentExport(db, m_record.id(), path, format);
    });
}

void FrmStudinfo::deleteStudent() {
    using Answer = UserInteraction::Answer;
    using Buttons = UserInteraction::Buttons;
    using Icon = UserInteraction::Icon;
    // Answering No goes straight on to the deletion question. Answering Yes makes the export a
    // condition: if no file name is given or the export fails, nothing is deleted, so the data is
    // not lost for want of the copy that was asked for.
    if (m_ui.message(text(kExportQuestion), Buttons::YesNo, Icon::Question) == Answer::Yes) {
        const QString path =
            resultswindows::askExportName(m_ui, m_state.paths.dataDir, text(kEnterFilename));
        if (path.isEmpty() || !exportTo(path, results::ExportFormat::TabDelimited))
            return;
    }
    // A separate consent, asked even after a successful export. Any reply other than Yes leaves
    // the student in place.
    if (m_ui.message(text(kContinueDelete), Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    try {
        BusyCursor busy;
        Database db = openResults(m_state.paths);
        // The I.D. as loaded: an unsaved edit of the box names no one's history.
        results::Students(db).remove(m_record.rowid, m_record.id());
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    // Reached only when remove() did not throw. The list is read again so that the deleted I.D.
    // can no longer be chosen, and the form that still shows its data is hidden.
    fillStudentList();
    frSI->hide();
    m_ui.message(text(kDeleted));
}

// An empty path means that the user cancelled, and nothing is written. Unlike the export offered
// before a deletion, this one has no further step hanging on its result.
void FrmStudinfo::exportCsv() {
    const QString path = resultswindows::askCsvPath(m_ui, m_state.paths.dataDir);
    if (!path.isEmpty())
        exportTo(path, results::ExportFormat::Csv);
}

} // namespace tobrin
