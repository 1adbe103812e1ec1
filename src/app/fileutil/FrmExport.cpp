/*
 * Collects a format and a scope, whole bank or one test, and writes the bank's questions to a file
 * the user names. The constructor fills the controls from the format table and the given tests;
 * exportCommand() reads them back through format() and chosenTest(). askForTarget() settles the
 * path and any replacement before the job starts, so an empty path from it means nothing is
 * written. The dialog closes after a job that ran to its end and stays open otherwise.
 */
#include "fileutil/FrmExport.h"

#include "common/Accessibility.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/ProgramIcon.h"
#include "fileutil/InterchangeReport.h"
#include "fileutil/JobProgress.h"
#include "fileutil/QuestionInterchange.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tobrin {

using namespace controls;

FrmExport::FrmExport(UserInteraction& ui, QString bankPath, const QStringList& tests,
                     const QString& test, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_bank(std::move(bankPath)) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    auto* bankLabel = label(m_bank, this);
    bankLabel->setObjectName(QStringLiteral("lblBank"));
    bankLabel->setAccessibleName(QStringLiteral("Question bank"));
    bankLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmbFormat = new NamedComboBox(this);
    cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
    // Each item carries its format's enum value as data, which format() and setFormat() use, so
    // the order and wording of the list can change freely.
    for (const interchange::FormatInfo& f : interchange::kFormats)
        if (f.canExport)
            cmbFormat->addItem(QString::fromLatin1(f.name), static_cast<int>(f.format));
    auto* formatCaption = new QLabel(QStringLiteral("File &format:"), this);
    formatCaption->setBuddy(cmbFormat);
    cmbFormat->setAccessibleName(QStringLiteral("File format"));

    optWhole = new QRadioButton(QStringLiteral("&Whole file"), this);
    optWhole->setObjectName(QStringLiteral("optWhole"));
    optWhole->setAccessibleName(spoken(optWhole->text()));
    optTest = new QRadioButton(QStringLiteral("One &test:"), this);
    optTest->setObjectName(QStringLiteral("optTest"));
    optTest->setAccessibleName(QStringLiteral("One test"));
    cmbTest = new NamedComboBox(this);
    cmbTest->setObjectName(QStringLiteral("cmbTest"));
    cmbTest->setAccessibleName(QStringLiteral("Test"));
    cmbTest->addItems(tests);
    cmbTest->setMinimumContentsLength(24);

    // A bank without tests can only be written whole.
    optTest->setEnabled(!tests.isEmpty());
    // The index is -1 when the test is not in the list, so an empty list falls through to the
    // whole file and the disabled option is not left checked.
    const qsizetype current = tests.indexOf(test);
    if (current >= 0) {
        cmbTest->setCurrentIndex(static_cast<int>(current));
        optTest->setChecked(true);
    } else {
        optWhole->setChecked(true);
    }
    // The signal is connected after the first choice was made, so the starting state has to be set
    // by hand here.
    cmbTest->setEnabled(optTest->isChecked());
    connect(optTest, &QRadioButton::toggled, cmbTest, &QWidget::setEnabled);

    cmdExport = button(QStringLiteral("cmdExport"), QStringLiteral("&Export..."), this);
    cmdExport->setDefault(true);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(label(QStringLiteral("Question bank:"), this), 0, 0);
    grid->addWidget(bankLabel, 0, 1);
    grid->addWidget(formatCaption, 1, 0);
    grid->addWidget(cmbFormat, 1, 1, Qt::AlignLeft);
    grid->addWidget(optWhole, 2, 0, 1, 2);
    grid->addWidget(optTest, 3, 0);
    grid->addWidget(cmbTest, 3, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(cmdExport, &QPushButton::clicked, this, &FrmExport::exportCommand);
    // Escape is the dialog's own reject, as Cancel.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(cmbFormat, optWhole);
    setTabOrder(optWhole, optTest);
    setTabOrder(optTest, cmbTest);
    setTabOrder(cmbTest, cmdExport);
    setTabOrder(cmdExport, cmdCancel);
    cmbFormat->setFocus();
}

interchange::Format FrmExport::format() const {
    return static_cast<interchange::Format>(cmbFormat->currentData().toInt());
}

void FrmExport::setFormat(interchange::Format format) {
    // Works for the formats the constructor listed; for another one findData() gives -1, which
    // leaves the box without a selection.
    cmbFormat->setCurrentIndex(cmbFormat->findData(static_cast<int>(format)));
}

QString FrmExport::chosenTest() const {
    return optTest->isChecked() ? cmbTest->currentText() : QString();
}

QString FrmExport::askForTarget(interchange::Format format) {
    QString path = m_ui.saveFile(text(kSaveTitle), QFileInfo(m_bank).absolutePath(),
                                 {interchange::fileFilter(format), text(kAllFiles)});
    if (path.isEmpty())
        return {};
    const QFileInfo chosen(path);
    // A name without a suffix gets the format's extension: "items" becomes "items." plus that
    // extension, while "items.v2" already has the suffix "v2" and stays as typed.
    if (chosen.suffix().isEmpty())
        path += u'.' + QString::fromLatin1(interchange::info(format).extension);
    // The checks run on the final path, because adding the extension can turn a free name into one
    // that is already taken.
    const QFileInfo target(path);
    // exists() follows links and is false for a link whose target is gone; the link test makes
    // such a name go through the replace question too.
    if (!target.exists() && !target.isSymLink())
        return path;
    // Canonical paths resolve links and relative parts, so the bank is recognised even when it is
    // reached through a link or another spelling of its path.
    if (target.canonicalFilePath() == QFileInfo(m_bank).canonicalFilePath()) {
        m_ui.message(text(kBankItself) + path, UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning);
        return {};
    }
    if (m_ui.message(text(kReplace).arg(path), UserInteraction::Buttons::YesNo,
                     UserInteraction::Icon::Question) != UserInteraction::Answer::Yes)
        return {};
    return path;
}

void FrmExport::exportCommand() {
    // Read once, so that the file filter, the added extension and the written content all follow
    // the same format.
    const interchange::Format chosen = format();
    const QString path = askForTarget(chosen);
    if (path.isEmpty())
        return;
    fileutil::QuestionExportSummary summary;
    // The lambda fills the summary by reference, so it is meaningful only when the job reports
    // true. On false the dialog stays open with its choices intact.
    const bool done = runFileJob(this, m_ui, QStringLiteral("Exporting questions..."),
                                 [&](const fileutil::Progress& progress) {
                                     summary = fileutil::exportQuestions(m_bank, path, chosen,
                                                                         chosenTest(), progress);
                                 });
    if (!done)
        return;
    // An empty path in the summary selects the warning icon; the dialog closes after the report in
    // either case.
    m_ui.message(fileutil::exportReport(summary), UserInteraction::Buttons::Ok,
                 summary.path.isEmpty() ? UserInteraction::Icon::Warning
                                        : UserInteraction::Icon::Information);
    accept();
}

} // namespace tobrin
