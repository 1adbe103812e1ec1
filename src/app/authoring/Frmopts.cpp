/*
 * Edits the stored printing and performance preferences in one modal window. The constructor
 * builds the boxes, loads the record and lets fill() copy it into them; updateCommand() goes the
 * other way, from the boxes into a copy of the record and then to disk. The record m_record holds
 * what was last read or saved, including content that has no box here. The spelling check box is
 * the exception: its value lives in the settings file and is read and written separately.
 */
#include "authoring/Frmopts.h"

#include "common/Centring.h"

#include "authoring/EditorWidgets.h"
#include "authoring/PrintPreferences.h"
#include "authoring/SpellChecker.h"
#include "data/DbError.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tobrin {

namespace {

QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    keepNulOut(e);
    return e;
}

// A caption; with a box, the box's own, which also names it.
QLabel* label(const QString& text, QWidget* parent, QWidget* box = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (box) {
        l->setBuddy(box);
        box->setAccessibleName(text); // a list takes no name from its buddy label
    }
    return l;
}

// Puts a stored text into its box. A text longer than the box allows (written
// by something else) is kept whole: the box grows to hold it.
void setStored(QLineEdit* box, const QString& text) {
    // The limit must be raised before setText(), which would otherwise cut the text, and the next
    // update would store the shortened version. With a limit of 50 and a stored text of 60
    // characters the box then takes 60; shorter texts leave the limit alone.
    if (text.size() > box->maxLength())
        box->setMaxLength(static_cast<int>(text.size()));
    box->setText(text);
}

} // namespace

// The record is loaded last, when all boxes exist for fill() to write to. A failed load leaves
// them unfilled and closes the window, so that nobody can save empty boxes over the stored
// preferences.
Frmopts::Frmopts(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_state(state),
      m_ui(ui) {
    centreOnFirstShow(this);
    using namespace printprefs;
    setObjectName(QStringLiteral("frmopts"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    // Printing defaults
    auto* printing = new QGroupBox(QStringLiteral("Printing Defaults"), this);
    txtInst = lineEdit("txtInst", kInstructorMax, printing);
    List1 = new QListWidget(printing);
    List1->setObjectName(QStringLiteral("List1"));
    // Rows follow the alphabet and not the order of kFontNames, so a font must be looked up by its
    // name, never by its index in that table.
    List1->setSortingEnabled(true);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // About two rows high; the other fonts are reached by scrolling.
    List1->setFixedHeight(List1->fontMetrics().height() * 2 + 12);
    txtFontsize = new NumberBox(QStringLiteral("txtFontsize"),
                                boxtext::NumberValidator::Kind::Whole, kFontSizeMax, printing);
    // Wide enough for four digits at the current font, plus some room for the frame.
    txtFontsize->setMaximumWidth(
        txtFontsize->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    txtmcsi = lineEdit("txtmcsi", kInstructionsMax, printing);
    txttfsi = lineEdit("txttfsi", kInstructionsMax, printing);
    txtsesi = lineEdit("txtsesi", kInstructionsMax, printing);

    auto* printingForm = new QFormLayout(printing);
    printingForm->addRow(label(QStringLiteral("Instructor Name:"), printing, txtInst), txtInst);
    printingForm->addRow(label(QStringLiteral("Font Name:"), printing, List1), List1);
    printingForm->addRow(label(QString::fromLatin1(kFontSizeCaption), printing, txtFontsize),
                         txtFontsize);
    printingForm->addRow(label(QStringLiteral("Special Instructions:"), printing));
    printingForm->addRow(label(QStringLiteral("Multiple Choice"), printing, txtmcsi), txtmcsi);
    printingForm->addRow(label(QStringLiteral("True/False"), printing, txttfsi), txttfsi);
    printingForm->addRow(label(QStringLiteral("Short Answer/Essay"), printing, txtsesi), txtsesi);

    // Performance options
    auto* performance = new QGroupBox(QStringLiteral("Performance Options"), this);
    auto* note = label(QString::fromLatin1(kPerformanceNote), performance);
    note->setObjectName(QStringLiteral("lblPerf"));
    note->setWordWrap(true);
    chkPerf[0] =
        new QCheckBox(QStringLiteral("Do Not Display Thumbnail View of Picture"), performance);
    chkPerf[1] =
        new QCheckBox(QStringLiteral("Do Not Display Test List per Question"), performance);
    auto* perfLayout = new QVBoxLayout(performance);
    perfLayout->addWidget(note);
    for (int i = 0; i < 2; ++i) {
        // The index in the object name matches the array index: 0 is the thumbnail option, 1 the
        // test list. fill() and updateCommand() rely on the same order.
        chkPerf[i]->setObjectName(QStringLiteral("chkPerf(%1)").arg(i));
        perfLayout->addWidget(chkPerf[i]);
    }
    chkSpell = new QCheckBox(QStringLiteral("Check spelling as you type"), performance);
    chkSpell->setObjectName(QStringLiteral("chkSpell"));
    perfLayout->addWidget(chkSpell);

    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter in a text box from pressing a button, which could save or close before the user
    // is done.
    cmdUpdate->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdUpdate, &QPushButton::clicked, this, &Frmopts::updateCommand);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printing);
    layout->addWidget(performance);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    try {
        m_record = PrefsRecord::load(m_state.paths.prefsRecord());
    } catch (const DbError& e) {
        m_ui.error(e.message());
        // The window is not shown yet while its constructor runs, so closing it directly would
        // have no effect on a later show(). The zero timer waits until control is back in an event
        // loop.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    fill();
}

// Runs once, from the constructor. It adds the font names without clearing the list, so a second
// call would show each of them twice.
void Frmopts::fill() {
    setStored(txtInst, m_record.instructorName);
    setStored(txtFontsize, QString::number(m_record.fontSize));
    setStored(txtmcsi, m_record.mcInstructions);
    setStored(txttfsi, m_record.tfInstructions);
    setStored(txtsesi, m_record.saInstructions);
    // Only the exact value kYes ticks a box. Anything else shows as unticked and is written as kNo
    // by the next update.
    chkPerf[0]->setChecked(m_record.noThumbnail == printprefs::kYes);
    chkPerf[1]->setChecked(m_record.noTestList == printprefs::kYes);
    chkSpell->setChecked(spelling::checksAsYouType(m_state.paths.settingsFile()));

    for (const char* name : printprefs::kFontNames)
        List1->addItem(QString::fromLatin1(name));
    // The name must match in full and in case: a stored name that differs only in capitals selects
    // nothing.
    const auto matches =
        List1->findItems(m_record.fontName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty or unlisted name leaves the list without a selection, which updateCommand() reads
    // as an empty font name.
    if (!matches.isEmpty() && !m_record.fontName.isEmpty())
        List1->setCurrentItem(matches.first());
    else
        List1->setCurrentRow(-1);
}

// Collects all the boxes into a local copy before the first write. An error raised on the way
// leaves m_record and the stored preferences as they were, and the window stays open with the
// user's input.
void Frmopts::updateCommand() {
    using namespace printprefs;
    try {
        PrefsRecord r = m_record; // keeps the reserved text as read
        r.instructorName = txtInst->text();
        const QList<QListWidgetItem*> chosen = List1->selectedItems();
        // Single selection means at most one entry, so the first is the whole answer.
        r.fontName = chosen.isEmpty() ? QString() : chosen.first()->text();
        r.fontSize = fontSizeFromText(txtFontsize->text());
        r.mcInstructions = txtmcsi->text();
        r.tfInstructions = txttfsi->text();
        r.saInstructions = txtsesi->text();
        r.noThumbnail = chkPerf[0]->isChecked() ? kYes : kNo;
        r.noTestList = chkPerf[1]->isChecked() ? kYes : kNo;
        r.save(m_state.paths.prefsRecord());
        // Taken over only after save() succeeded, so m_record never runs ahead of the file. If
        // writing the spelling setting then fails, the record is already stored; the window stays
        // open, and another update simply writes the same values again.
        m_record = r;
        spelling::setChecksAsYouType(m_state.paths.settingsFile(), chkSpell->isChecked());
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    // Reached only when both writes went through; the error branch returns before it.
    close();
}

} // namespace tobrin
