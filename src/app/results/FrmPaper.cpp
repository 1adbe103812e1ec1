/*
 * Lets answers written on paper be typed in against one printed set and recorded row by row. The
 * file, test, set and count boxes together describe that set; a change to one of them drops the
 * cached m_set, and printedSet() builds it again from what the boxes hold at that moment.
 * recordRow() takes the set from there, hands it the I.D. and the letters, and adds a line to the
 * grid once the recording has succeeded. Problems with the set go to m_setFailure, which the label
 * or a message then shows, so reading a set in passing does not interrupt the typing.
 */
#include "results/FrmPaper.h"

#include "authoring/EditorWidgets.h"
#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"
#include "testing/Grading.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tobrin {

using controls::buddyLabel;
using controls::text;

// Builds the boxes first, then the layout, then the connections, and opens the current file last.
// Set 1 is ticked before its signal is connected, so that tick does not try to read a set while no
// bank is chosen.
FrmPaper::FrmPaper(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmPaper"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    reportAsWindow(this);
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    txtBank = new QLineEdit(this);
    txtBank->setObjectName(QStringLiteral("txtBank"));
    cmdBrowse = controls::button(QStringLiteral("cmdBrowse"), tr("&Browse..."), this);
    cmbTest = new NamedComboBox(this);
    cmbTest->setObjectName(QStringLiteral("cmbTest"));

    auto* sets = new QGroupBox(tr("Set printed"), this);
    sets->setObjectName(QStringLiteral("fraSet"));
    auto* setsLayout = new QHBoxLayout(sets);
    // Object names count from 0 and the captions from 1: index 2 is "optSet(2)" on screen as Set
    // 3. chosenSet() makes the same step from index to number.
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(tr("Set &%1").arg(i + 1), sets);
        o->setObjectName(QStringLiteral("optSet(%1)").arg(i));
        o->setAccessibleName(tr("Set %1").arg(i + 1));
        optSet[static_cast<size_t>(i)] = o;
        setsLayout->addWidget(o);
    }
    setsLayout->addStretch();
    optSet[0]->setChecked(true);

    txtCount =
        new NumberBox(QStringLiteral("txtCount"), boxtext::NumberValidator::Kind::Whole, 5, this);
    txtCount->setMaximumWidth(txtCount->fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                              16);
    lblSet = controls::label(QString(), this);
    lblSet->setObjectName(QStringLiteral("lblSet"));
    lblSet->setWordWrap(true);

    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtID->setMaxLength(25);
    txtLetters = new QLineEdit(this);
    txtLetters->setObjectName(QStringLiteral("txtLetters"));
    cmdRecord = controls::button(QStringLiteral("cmdRecord"), tr("&Record Row"), this);

    grdRows = new QTableWidget(0, 5, this);
    grdRows->setObjectName(QStringLiteral("grdRows"));
    grdRows->setHorizontalHeaderLabels(
        {tr("I.D."), tr("Set"), tr("Score"), tr("Right"), tr("Questions")});
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRows->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRows->verticalHeader()->hide();
    grdRows->horizontalHeader()->setStretchLastSection(true);
    cmdClose = controls::button(QStringLiteral("cmdClose"), tr("&Close"), this);

    auto* form = new QGridLayout;
    form->addWidget(buddyLabel(tr("&File printed:"), txtBank, this), 0, 0);
    form->addWidget(txtBank, 0, 1);
    form->addWidget(cmdBrowse, 0, 2);
    form->addWidget(buddyLabel(tr("&Test:"), cmbTest, this), 1, 0);
    form->addWidget(cmbTest, 1, 1, 1, 2);
    form->addWidget(sets, 2, 0, 1, 3);
    form->addWidget(buddyLabel(tr("&Questions printed:"), txtCount, this), 3, 0);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(txtCount);
    countRow->addWidget(controls::label(tr("(empty: all)"), this));
    countRow->addStretch();
    form->addLayout(countRow, 3, 1, 1, 2);
    form->addWidget(lblSet, 4, 0, 1, 3);
    form->addWidget(buddyLabel(tr("Student &I.D.:"), txtID, this), 5, 0);
    form->addWidget(txtID, 5, 1, 1, 2);
    form->addWidget(buddyLabel(tr("&Answers:"), txtLetters, this), 6, 0);
    form->addWidget(txtLetters, 6, 1);
    form->addWidget(cmdRecord, 6, 2);
    txtCount->setCaption(txtCount->accessibleName());
    txtLetters->setToolTip(tr("One letter per printed question in printed order: A to E, T or F, "
                              "or - for one left blank or answered in words."));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buddyLabel(tr("Recorded ro&ws:"), grdRows, this));
    layout->addWidget(grdRows, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    resize(560, 480);

    // Changing from one set to another toggles two buttons, one off and one on. Acting on the one
    // turned on reads the bank once for each change instead of twice.
    for (QRadioButton* o : optSet)
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refreshSet();
        });
    connect(cmdBrowse, &QPushButton::clicked, this, &FrmPaper::browse);
    // editingFinished also comes when the box merely loses the focus, so the modified flag tells a
    // typed path from an untouched one. The flag is cleared before setBank(), because an error
    // message shown there can take the focus and raise the signal again.
    connect(txtBank, &QLineEdit::editingFinished, this, [this] {
        if (txtBank->isModified()) {
            txtBank->setModified(false);
            setBank(txtBank->text());
        }
    });
    connect(cmbTest, &QComboBox::currentTextChanged, this, &FrmPaper::refreshSet);
    // Each keystroke in the count drops the set without reading the bank, so typing 25 does not
    // first load a set of 2 questions. The set is read once the entry is finished, unless it was
    // not changed and m_set is still there.
    connect(txtCount, &QLineEdit::textChanged, this, &FrmPaper::forgetSet);
    connect(txtCount, &QLineEdit::editingFinished, this, [this] {
        if (!m_set)
            refreshSet();
    });
    connect(txtCount, &NumberBox::refused, this, [this](const QString& m) { m_ui.inform(m); });
    // Enter leads from the I.D. to the letters and from there to recordRow(), which puts the focus
    // back on the I.D. A pile of papers can so be entered without the mouse.
    connect(txtID, &QLineEdit::returnPressed, this, [this] { txtLetters->setFocus(); });
    connect(txtLetters, &QLineEdit::returnPressed, this, &FrmPaper::recordRow);
    connect(cmdRecord, &QPushButton::clicked, this, &FrmPaper::recordRow);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdClose);

    // The file in use, when there is one, is the likely one.
    if (m_state.hasFile() && QFileInfo(m_state.currentFile).isFile()) {
        // The box must hold the path before setBank() runs, because printedSet() reads the path
        // from the box and not from the argument. setText() also leaves the box unmodified, so
        // leaving it does not load the bank a second time.
        txtBank->setText(m_state.currentFile);
        setBank(m_state.currentFile);
    }
}

// The dialog starts in the folder of the file now named, or in the data folder when the box is
// empty. Cancelling changes nothing: box, tests and set stay as they were.
void FrmPaper::browse() {
    const QString dir = txtBank->text().isEmpty() ? m_state.paths.dataDir
                                                  : QFileInfo(txtBank->text()).absolutePath();
    const QString chosen = m_ui.openFile(text(kBankTitle), dir, {text(kFilter)});
    if (chosen.isEmpty())
        return;
    txtBank->setText(chosen);
    setBank(chosen);
}

// Lists the tests of the file at path, while the set itself is read from txtBank, so the caller
// must have put the same path there. A blank path empties the list and returns false without a
// message. True means that the tests could be listed; there may be none, and the set may still
// fail, which lblSet then says.
bool FrmPaper::setBank(const QString& path) {
    forgetSet();
    // Clearing and filling the list would raise currentTextChanged and read a set for a
    // half-filled box. With the signals held back, the single refreshSet() at the end does the
    // reading.
    const QSignalBlocker quiet(cmbTest);
    cmbTest->clear();
    if (path.trimmed().isEmpty())
        return false;
    QStringList tests;
    try {
        BusyCursor busy;
        const Database bank = questionbank::open(QFileInfo(path).absoluteFilePath());
        tests = exams::testNames(bank);
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return false;
    }
    cmbTest->addItems(tests);
    cmbTest->setCurrentIndex(tests.isEmpty() ? -1 : 0);
    refreshSet();
    return true;
}

void FrmPaper::forgetSet() {
    m_set.reset();
    m_setFailure.clear();
    lblSet->clear();
}

// With no file or no test chosen the label simply stays blank. The prompts to choose one are kept
// for recordRow(), when the user has asked for something that needs them.
void FrmPaper::refreshSet() {
    forgetSet();
    if (!txtBank->text().trimmed().isEmpty() && !cmbTest->currentText().isEmpty())
        printedSet();
}

int FrmPaper::chosenSet() const {
    for (int i = 0; i < 3; ++i)
        if (optSet[static_cast<size_t>(i)]->isChecked())
            return i + 1;
    return 1;
}

// The pointer is into m_set and holds only until forgetSet() runs, so fetch it anew for each use
// instead of storing it. A failure returns null with the reason in m_setFailure; it is not cached
// as a result, so the next call tries again, for example after a file has become readable.
const results::PaperSet* FrmPaper::printedSet() {
    if (m_set)
        return &*m_set;
    if (txtBank->text().trimmed().isEmpty()) {
        m_setFailure = text(kChooseBank);
        return nullptr;
    }
    if (cmbTest->currentText().isEmpty()) {
        m_setFailure = text(kChooseTest);
        return nullptr;
    }
    try {
        BusyCursor busy;
        // If the constructor throws, m_set stays empty, so a failed reading cannot be mistaken for
        // a cached set.
        m_set.emplace(txtBank->text(), cmbTest->currentText(), chosenSet(), txtCount->text());
    } catch (const DbError& e) {
        m_setFailure = e.message();
        lblSet->setText(m_setFailure);
        return nullptr;
    }
    lblSet->setText(tr("Set %1 of \"%2\": %3 questions printed.")
                        .arg(m_set->set())
                        .arg(m_set->testName())
                        .arg(m_set->count()));
    return &*m_set;
}

// Nothing reaches the grid until record() has returned, so each line shown stands for a recorded
// taking. On failure the typed I.D. and letters are left in their boxes for correction.
bool FrmPaper::recordRow() {
    const results::PaperSet* set = printedSet();
    if (!set) {
        m_ui.inform(m_setFailure);
        return false;
    }
    std::optional<results::PaperResult> recorded;
    try {
        BusyCursor busy;
        recorded = set->record(m_state.paths, txtID->text(), txtLetters->text());
    } catch (const results::PaperRefused& e) {
        // Refused in place: the letters stay, the one at fault selected.
        m_ui.error(text(kLettersCaption) + QStringLiteral(": ") + e.message());
        txtLetters->setFocus();
        // The position counts from 0 and is held to the length of the text. With "ABXD" and
        // position 2 the X is selected; with position 6 it becomes 4, nothing is selected and the
        // cursor stands at the end, where a letter is lacking.
        const qsizetype at = std::min<qsizetype>(e.position(), txtLetters->text().size());
        txtLetters->setSelection(static_cast<int>(at), at < txtLetters->text().size() ? 1 : 0);
        return false;
    } catch (const DbError& e) {
        m_ui.error(e.message());
        txtID->setFocus();
        return false;
    }
    const int row = grdRows->rowCount();
    grdRows->insertRow(row);
    // The order of the cells must match the header labels set in the constructor. The I.D. comes
    // from the recorded taking, not from the box, so the grid shows it as it was recorded.
    const QStringList cells{
        recorded->taking.id, QString::number(set->set()), testing::scoreText(recorded->score.score),
        QString::number(recorded->score.nbrCorrect), QString::number(recorded->score.nbrQuest)};
    for (int c = 0; c < cells.size(); ++c)
        grdRows->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    grdRows->scrollToItem(grdRows->item(row, 0));
    txtID->clear();
    txtLetters->clear();
    txtID->setFocus();
    return true;
}

} // namespace tobrin
