/*
 * Lets the user pick a file of questions, turn it into a new bank file and look at the result. The
 * controls carry the state between the steps: the combo box holds the format, lblOpen the source
 * path and txtIname the name of the new file. The import runs as a cancellable job through
 * runFileJob, and after a success the name box gets its extension, so that the viewer command can
 * open what was just made. At most one viewer is tracked at a time.
 */
#include "fileutil/FrmImport.h"

#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"
#include "fileutil/CsvImport.h"
#include "fileutil/FrmIView.h"
#include "fileutil/InterchangeReport.h"
#include "fileutil/JobProgress.h"
#include "fileutil/QuestionInterchange.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobrin {

using namespace controls;

FrmImport::FrmImport(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui) {
    reportAsDialog(this);
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    Label4 = label(text(kReadHelp), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0x00, 0x00));
    Label4->setPalette(red);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);

    cmbFormat = new NamedComboBox(this);
    cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
    // Each item carries its format value as item data, so format() and setFormat() do not depend
    // on the order of the rows.
    for (const interchange::FormatInfo& f : interchange::kFormats)
        cmbFormat->addItem(QString::fromLatin1(f.name), static_cast<int>(f.format));
    auto* formatCaption = new QLabel(text(kFormatCaption), this);
    formatCaption->setBuddy(cmbFormat);
    cmbFormat->setAccessibleName(QStringLiteral("File format"));

    Command1 = button(QStringLiteral("Command1"), QStringLiteral("&Open CSV File"), this);
    lblOpen = label(text(kNoFile), this);
    lblOpen->setObjectName(QStringLiteral("lblOpen"));
    lblOpen->setAccessibleName(QStringLiteral("Current File"));
    lblOpen->setFrameShape(QFrame::StyledPanel);
    lblOpen->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblOpen->setMinimumWidth(320);

    auto* importTo = label(QStringLiteral("Import to >>"), this);
    txtIname = new QLineEdit(this);
    txtIname->setObjectName(QStringLiteral("txtIname"));
    txtIname->setAccessibleName(QStringLiteral("New filename (no extension)"));
    auto* nameCaption = label(QStringLiteral("New filename (no extension)"), this);
    nameCaption->setBuddy(txtIname);

    cmdImport = button(QStringLiteral("cmdImport"), QStringLiteral("&Begin Import"), this);
    cmdView = button(QStringLiteral("cmdView"), QStringLiteral("&View File"), this);
    cmdQuit = button(QStringLiteral("cmdQuit"), QStringLiteral("&Quit"), this);

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(12);
    steps->setVerticalSpacing(10);
    int row = 0;
    // `row` is captured by reference: the number lands in the row being filled at the time of the
    // call, so each ++row has to come before the next step.
    auto step = [&](const char* number) {
        steps->addWidget(label(QString::fromLatin1(number), this), row, 0, Qt::AlignTop);
    };
    steps->addWidget(formatCaption, row, 1, Qt::AlignRight);
    steps->addWidget(cmbFormat, row, 2, Qt::AlignLeft);
    ++row;
    step("1.");
    steps->addWidget(Command1, row, 1);
    steps->addWidget(lblOpen, row, 2);
    ++row;
    step("2.");
    steps->addWidget(importTo, row, 1, Qt::AlignRight);
    auto* name = new QVBoxLayout;
    name->setSpacing(2);
    name->addWidget(txtIname);
    name->addWidget(nameCaption);
    steps->addLayout(name, row, 2);
    ++row;
    step("3.");
    steps->addWidget(cmdImport, row, 1);
    ++row;
    step("4.");
    steps->addWidget(cmdView, row, 1);
    steps->setColumnStretch(2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdQuit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addSpacing(8);
    layout->addLayout(steps);
    layout->addStretch();
    layout->addLayout(bottom);

    // Connected only after the box is filled: the first addItem moves the current index from -1 to
    // 0, and showFormat would then run while Command1 is still null. The button therefore starts
    // with a caption of its own.
    connect(cmbFormat, &QComboBox::currentIndexChanged, this, &FrmImport::showFormat);
    connect(Command1, &QPushButton::clicked, this, &FrmImport::openCommand);
    connect(cmdImport, &QPushButton::clicked, this, &FrmImport::importCommand);
    connect(cmdView, &QPushButton::clicked, this, &FrmImport::viewCommand);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, cmdQuit);

    setTabOrder(cmbFormat, Command1);
    setTabOrder(Command1, txtIname);
    setTabOrder(txtIname, cmdImport);
    setTabOrder(cmdImport, cmdView);
    setTabOrder(cmdView, cmdQuit);
}

interchange::Format FrmImport::format() const {
    return static_cast<interchange::Format>(cmbFormat->currentData().toInt());
}

// `format` has to be one of the listed formats. For any other, findData returns -1, and that index
// leaves the box with nothing chosen.
void FrmImport::setFormat(interchange::Format format) {
    cmbFormat->setCurrentIndex(cmbFormat->findData(static_cast<int>(format)));
}

void FrmImport::showFormat() {
    const QString caption =
        QStringLiteral("&Open %1 File").arg(QString::fromLatin1(interchange::info(format()).name));
    // The accessible name is set apart from the caption, so both have to change together or a
    // screen reader would announce the former format.
    Command1->setText(caption);
    Command1->setAccessibleName(spoken(caption));
}

void FrmImport::openCommand() {
    BusyCursor busy;
    const interchange::Format chosen = format();
    // CSV has a single filter, which already admits every file; the other formats offer their own
    // filter first and all files second.
    const QStringList filters = chosen == interchange::Format::Csv
                                    ? QStringList{text(kOpenFilter)}
                                    : QStringList{interchange::fileFilter(chosen), text(kAllFiles)};
    const QString path = m_ui.openFile(text(kOpenTitle), m_state.paths.dataDir, filters);
    // A cancelled dialog keeps the file chosen before.
    if (!path.isEmpty())
        lblOpen->setText(path);
}

void FrmImport::importCommand() {
    // The inputs are read once, before the job starts. The job's progress box processes events
    // while it runs, and the job should work on the values as they were at the click.
    const QString name = txtIname->text();
    const QString file = lblOpen->text();
    const interchange::Format chosen = format();
    // The CSV branch leaves this true, since a failure there arrives as an exception and makes
    // `done` false. Only the other formats can run to their end without making a file.
    bool made = true;
    QString report = text(kComplete);
    const bool done =
        runFileJob(this, m_ui, QStringLiteral("Importing questions..."),
                   [&](const fileutil::Progress& progress) {
                       if (chosen == interchange::Format::Csv) {
                           const fileutil::ImportResult r =
                               fileutil::importCsv(m_state.paths, file, name, progress);
                           report += QStringLiteral("\n\n") + fileutil::importCounts(r);
                           return;
                       }
                       const fileutil::QuestionImportSummary summary =
                           fileutil::importQuestions(m_state.paths, file, name, chosen, progress);
                       // An empty path in the summary means that no file was made. The report is
                       // still shown, but with the warning icon, and the name box keeps its text.
                       made = !summary.path.isEmpty();
                       report = fileutil::importReport(summary);
                   });
    // Nothing more to say here: runFileJob has already shown a refusal or an error, and a cancel
    // stays quiet.
    if (!done)
        return;
    // The viewer opens the file the box names.
    if (made)
        txtIname->setText(name + QStringLiteral(".tbd"));
    m_ui.message(report, UserInteraction::Buttons::Ok,
                 made ? UserInteraction::Icon::Information : UserInteraction::Icon::Warning);
}

// Replaces the open viewer with a new one on the file in the name box. The old one is closed
// first, even if the new file then cannot be read. m_viewer is a QPointer, so it turns null by
// itself once a closed viewer has been deleted.
void FrmImport::viewCommand() {
    if (m_viewer)
        m_viewer->close();
    auto* viewer = new FrmIView(m_state.paths.dataDir + u'/' + txtIname->text(), m_ui, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // The viewer's constructor has already shown the error. This window was never shown, so it is
    // deleted directly instead of through close().
    if (!viewer->hasData()) {
        delete viewer;
        return;
    }
    m_viewer = viewer;
    viewer->show();
}

} // namespace tobrin
