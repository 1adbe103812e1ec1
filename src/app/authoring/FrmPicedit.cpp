#include "authoring/FrmPicedit.h"

#include "common/BusyCursor.h"
#include "common/Centring.h"

#include "authoring/EditorWidgets.h"
#include "authoring/FrmPrtsize.h"
#include "authoring/PictureViewers.h"
#include "authoring/QuestionEditing.h"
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
    txtPicName->setMinimumWidth(380);

    // Opening: the size boxes start empty; each box shows its field when set.
    txtpicheight->clear();
    txtpicwidth->clear();
    if (m_set.hasCurrent()) {
        if (!m_set.value(QField::PicName).isNull())
            txtPicName->setText(m_set.text(QField::PicName));
        // Numbers are shown with the decimal point of the user's locale.
        if (!m_set.value(QField::picheight).isNull())
            txtpicheight->setText(boxtext::valueText(m_set.value(QField::picheight)));
        if (!m_set.value(QField::picwidth).isNull())
            txtpicwidth->setText(boxtext::valueText(m_set.value(QField::picwidth)));
    }

    connect(cmdBrowse, &QPushButton::clicked, this, &FrmPicedit::browse);
    connect(cmdView, &QPushButton::clicked, this, &FrmPicedit::viewActualSize);
    connect(cmdPreview, &QPushButton::clicked, this, &FrmPicedit::previewPrintSize);
    connect(cmdDelete, &QPushButton::clicked, this, &FrmPicedit::deletePicture);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSave, &QPushButton::clicked, this, &FrmPicedit::save);
}

void FrmPicedit::browse() {
    const QString path =
        m_ui.openFile(QLatin1String(kBrowseTitle), m_state.paths.dataDir,
                      {QLatin1String(kBitmapFilter), QLatin1String(kPictureFilter)});
    if (!path.isEmpty())
        txtPicName->setText(path);
}

void FrmPicedit::viewActualSize() {
    if (txtPicName->text().trimmed().isEmpty())
        return;
    auto* viewer = new Frmwholepic(txtPicName->text(), m_ui, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

void FrmPicedit::previewPrintSize() {
    const editing::PictureBoxes boxes{txtPicName->text(), txtpicheight->text(),
                                      txtpicwidth->text()};
    if (!editing::canPreviewPrintSize(boxes)) {
        m_ui.inform(QLatin1String(kPreviewRefused));
        return;
    }
    auto* preview = new FrmPrtsize(boxes.name, boxes.height, boxes.width, m_ui, this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->open();
}

void FrmPicedit::deletePicture() {
    if (!store([this] { editing::deletePicture(m_set); }))
        return;
    txtPicName->clear();
    txtpicheight->clear();
    txtpicwidth->clear();
    emit saved();
}

void FrmPicedit::save() {
    if (!store([this] {
            editing::savePicture(m_set,
                                 {txtPicName->text(), txtpicheight->text(), txtpicwidth->text()});
        }))
        return;
    emit saved();
    accept();
}

bool FrmPicedit::store(const std::function<void()>& write) {
    for (;;) {
        BusyCursor busy;
        try {
            write();
            return true;
        } catch (const QuestionGone& gone) {
            busy.restore();
            // There is nothing left to save into.
            cmdSave->setEnabled(false);
            cmdDelete->setEnabled(false);
            saving::tellGone(m_ui, gone, QString::fromLatin1(saving::kGoneKeptHere));
            emit questionGone(gone);
            return false;
        } catch (const SaveConflict& conflict) {
            busy.restore();
            const auto choice = saving::askAboutConflict(m_ui, conflict);
            if (choice == saving::ConflictChoice::KeepEditing)
                return false;
            // What the file holds now counts as read: a save goes over it.
            m_set.takeStoredValues(conflict);
            if (choice == saving::ConflictChoice::Overwrite)
                continue;
            for (QField f : conflict.fields()) {
                if (f == QField::PicName)
                    txtPicName->setText(m_set.text(f));
                else if (f == QField::picheight)
                    txtpicheight->setText(m_set.text(f));
                else if (f == QField::picwidth)
                    txtpicwidth->setText(m_set.text(f));
            }
            return false;
        } catch (const DbError& e) {
            busy.restore();
            m_ui.error(e.message());
            return false;
        }
    }
}

} // namespace tobrin
