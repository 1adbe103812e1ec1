/*
 * Edits the picture name and print size of the current question. Typing goes through bind() into
 * the shared QuestionSet as pending edits, and showRecord() fills the boxes from the set with
 * m_filling raised, so that filling makes no edits. save() and deletePicture() both write through
 * store(), while reject() takes back the three picture fields. The two viewers work from the texts
 * in the boxes, so a picture or size can be looked at before it is saved.
 */
#include "authoring/FrmPicedit.h"

#include "common/Centring.h"

#include "authoring/EditorWidgets.h"
#include "authoring/FailedSave.h"
#include "authoring/FrmPrtsize.h"
#include "authoring/PictureSize.h"
#include "authoring/PictureViewers.h"
#include "data/DbError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tobrin {

namespace {

QPushButton* button(const char* name, const char* text, QWidget* parent) {
    auto* b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    // Enter in a line box would otherwise press one of the dialog's auto-default buttons, such as
    // "&Browse".
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineBox(const char* name, int maxLength, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

} // namespace

FrmPicedit::FrmPicedit(QuestionSet& set, ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_set(set), m_state(state), m_ui(ui) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmPicedit"));
    setWindowTitle(QLatin1String(kCaption));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    txtPicName = lineBox("txtPicName", kNameMax, this);
    keepNulOut(txtPicName);
    cmdBrowse = button("cmdBrowse", "&Browse", this);
    fraPrint = new QGroupBox(QStringLiteral("Print Dimensions (In Inches)"), this);
    fraPrint->setObjectName(QStringLiteral("fraPrint"));
    txtpicheight = new NumberBox(QStringLiteral("txtpicheight"),
                                 boxtext::NumberValidator::Kind::Decimal, kSizeMax, fraPrint);
    txtpicwidth = new NumberBox(QStringLiteral("txtpicwidth"),
                                boxtext::NumberValidator::Kind::Decimal, kSizeMax, fraPrint);
    cmdView = button("cmdView", "View &Actual File Size", this);
    cmdPreview = button("cmdPreview", "Preview &Print Size", this);
    cmdDelete = button("cmdDelete", "&Delete Pic", this);
    cmdCancel = button("cmdCancel", "&Cancel", this);
    cmdSave = button("cmdSave", "&Save ", this);

    auto* nameLabel = new QLabel(QStringLiteral("Picture Name (bitmap file)"), this);
    nameLabel->setBuddy(txtPicName);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtPicName, 1);
    nameRow->addWidget(cmdBrowse);

    auto* sizes = new QGridLayout(fraPrint);
    auto* heightLabel = new QLabel(QStringLiteral("Print Height"), fraPrint);
    heightLabel->setBuddy(txtpicheight);
    auto* widthLabel = new QLabel(QStringLiteral("Print Width"), fraPrint);
    widthLabel->setBuddy(txtpicwidth);
    sizes->addWidget(heightLabel, 0, 0);
    sizes->addWidget(txtpicheight, 0, 1);
    sizes->addWidget(widthLabel, 1, 0);
    sizes->addWidget(txtpicwidth, 1, 1);

    auto* viewButtons = new QVBoxLayout;
    viewButtons->addWidget(cmdView);
    viewButtons->addWidget(cmdPreview);
    viewButtons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(fraPrint, 1);
    middle->addLayout(viewButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addLayout(nameRow);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The layout fixes the dialog at its size hint, so this minimum is what makes the window wide
    // enough for a long path.
    txtPicName->setMinimumWidth(380);

    txtpicheight->setCaption(fieldCaption(QField::picheight));
    txtpicwidth->setCaption(fieldCaption(QField::picwidth));
    bind(txtPicName, QField::PicName);
    bind(txtpicheight, QField::picheight);
    bind(txtpicwidth, QField::picwidth);
    showRecord();

    connect(cmdBrowse, &QPushButton::clicked, this, &FrmPicedit::browse);
    connect(cmdView, &QPushButton::clicked, this, &FrmPicedit::viewActualSize);
    connect(cmdPreview, &QPushButton::clicked, this, &FrmPicedit::previewPrintSize);
    connect(cmdDelete, &QPushButton::clicked, this, &FrmPicedit::deletePicture);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmPicedit::reject);
    connect(cmdSave, &QPushButton::clicked, this, &FrmPicedit::save);
    // The number boxes only report a refused entry; the message is shown here, through the same
    // UserInteraction as the others.
    for (NumberBox* box : {txtpicheight, txtpicwidth})
        connect(box, &NumberBox::refused, this, [this](const QString& message) {
            m_ui.message(message, UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
        });
}

// With a stored height of 3, typing 4 makes 4 the pending value; clearing the box then drops that
// edit, and saving keeps 3. The box itself stays empty until showRecord() fills it again.
void FrmPicedit::bind(QLineEdit* box, QField field) {
    connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (m_filling || !m_set.hasCurrent())
            return;
        // An empty box leaves the field as stored; "&Delete Pic" clears them.
        try {
            if (text.isEmpty())
                m_set.revert(field);
            else
                m_set.setValue(field, text);
        } catch (const DbError& e) {
            m_ui.error(e.message());
        }
    });
}

void FrmPicedit::showRecord() {
    m_filling = true;
    // Numbers are shown with the decimal point of the user's locale; what was
    // typed and not saved yet, as it was typed.
    const auto fill = [this](QLineEdit* box, QField f) {
        const QString v = boxtext::valueText(m_set.value(f));
        // setText() would move the cursor to the end and clear the undo history, so a box that
        // already shows its value is left alone.
        if (box->text() != v)
            box->setText(v);
    };
    fill(txtPicName, QField::PicName);
    fill(txtpicheight, QField::picheight);
    fill(txtpicwidth, QField::picwidth);
    m_filling = false;
    const bool current = m_set.hasCurrent();
    // The two view buttons stay enabled because their methods check for empty boxes themselves,
    // and "&Cancel" so that the window can be closed.
    for (QWidget* w : std::initializer_list<QWidget*>{txtPicName, cmdBrowse, txtpicheight,
                                                      txtpicwidth, cmdDelete, cmdSave})
        w->setEnabled(current);
}

void FrmPicedit::browse() {
    const QString path =
        m_ui.openFile(QLatin1String(kBrowseTitle), m_state.paths.dataDir,
                      {QLatin1String(kBitmapFilter), QLatin1String(kPictureFilter)});
    // Set as if typed: m_filling is down, so bind() makes the path a pending edit. An empty path
    // changes nothing.
    if (!path.isEmpty())
        txtPicName->setText(path);
}

void FrmPicedit::viewActualSize() {
    // Trimming is only for this test, so a name of blanks counts as none; the viewer gets the text
    // as it stands in the box.
    if (txtPicName->text().trimmed().isEmpty())
        return;
    auto* viewer = new Frmwholepic(txtPicName->text(), m_ui, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

void FrmPicedit::previewPrintSize() {
    // Unlike viewActualSize(), which returns silently, this tells the user that something is still
    // to be filled in. All three boxes are needed.
    if (txtPicName->text().trimmed().isEmpty() || txtpicheight->text().isEmpty() ||
        txtpicwidth->text().isEmpty()) {
        m_ui.inform(QLatin1String(kPreviewRefused));
        return;
    }
    // The parsed numbers are not kept: the calls serve to raise a DbError on a size that cannot be
    // used, before a window opens. Height is checked first, so it is the one reported when both
    // are wrong.
    try {
        pictures::parseInches(txtpicheight->text(), fieldCaption(QField::picheight));
        pictures::parseInches(txtpicwidth->text(), fieldCaption(QField::picwidth));
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    auto* preview =
        new FrmPrtsize(txtPicName->text(), txtpicheight->text(), txtpicwidth->text(), m_ui, this);
    // open() returns at once while the preview is still on screen, so the window has to live on
    // the heap and delete itself when closed.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->open();
}

void FrmPicedit::deletePicture() {
    if (!m_set.hasCurrent())
        return;
    // The three fields become empty edits, saved at once with the others
    // pending: a save that fails leaves them pending like any edit.
    for (QField f : {QField::PicName, QField::picheight, QField::picwidth})
        m_set.setValue(f, QVariant());
    // The fill must run with m_filling raised, as showRecord() does: bind() answers an empty box
    // with revert(), which would undo the empty edits just made.
    showRecord();
    // The result is not needed: the dialog stays open either way, and the editor is told in both
    // cases because the set's fields are now empty even if the save failed.
    store();
    emit recordChanged();
}

void FrmPicedit::save() {
    if (!store())
        return;
    emit recordChanged();
    // accept() and not close(), which would lead to reject() and its reverting of fields.
    accept();
}

// Escape and the title bar's close box also end here, so they drop the picture edits just as
// "&Cancel" does. Other pending edits in the set are kept. The revert comes before the base call,
// which hides the dialog and emits its finished signal.
void FrmPicedit::reject() {
    for (QField f : {QField::PicName, QField::picheight, QField::picwidth})
        m_set.revert(f);
    QDialog::reject();
}

// Saves the whole pending record, the editor's edits included, and returns false when that did not
// succeed, which keeps save() from closing the window. The second function is for saveWith() to
// call when the record must be shown again, here and in the editor.
bool FrmPicedit::store() {
    return saving::saveWith(
        m_set, m_ui, [this] { m_set.save(); },
        [this] {
            showRecord();
            emit recordChanged();
        });
}

} // namespace tobrin
