/*
 * Turns the user's choice of questions and a name into a request for a random test, on a modal
 * dialog. The constructor builds the controls first and then lists the tests of the state's
 * current file, because the filling needs the list widget. A click on the create button reads the
 * controls through request(), hands the result with a new generator to exams::createRandomTest(),
 * and shows the messages that come back. Counts and name travel as raw text, and the window closes
 * by itself when the report says the creation finished.
 */
#include "exams/FrmRand.h"

#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tobrin {

namespace {

// Plain text format stops Qt from guessing whether a caption is rich text, so characters such as <
// or & followed by a name are not taken as markup.
QLabel* plainLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// `state` and `ui` are kept by reference and must outlive the window. An empty `random` is
// replaced here, so createTest() can call m_random without a check; calling an empty std::function
// would throw.
FrmRand::FrmRand(ProgramState& state, UserInteraction& ui, QWidget* parent,
                 std::function<exams::UniformRandom()> random)
    : QDialog(parent), m_state(state), m_ui(ui),
      m_random(random ? std::move(random)
                      : std::function<exams::UniformRandom()>(&exams::clockSeededRandom)) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmRand"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);
    buildControls();
    fillList();
}

// Array indexes carry meaning here: Option1[i] stands for the value i of exams::RandomOption, and
// xQuest[b] belongs to Option1[b + 1]. Reordering the captions without the enumeration would make
// request() ask for another kind of draw.
void FrmRand::buildControls() {
    fraOptions = new QGroupBox(QStringLiteral("Randomization Options:  "), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    fraOptions->setAccessibleName(QStringLiteral("Randomization Options"));
    const QString captions[4] = {
        QStringLiteral("Include All Questions in Selected Test, Shuffle Order"),
        QStringLiteral("Randomly Select"), QStringLiteral("Randomly Select"),
        QStringLiteral("Do Not Use Any Randomization Options")};
    const QString countCaptions[2] = {QStringLiteral("Questions from Selected Test(s)"),
                                      QStringLiteral("Questions from Entire File")};
    auto* options = new QGridLayout(fraOptions);
    options->setColumnStretch(2, 1);
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(captions[i], fraOptions);
        Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        // Rows 1 and 2 keep columns 1 and 2 free for the count box and its label; rows 0 and 3
        // have neither, so their buttons span all three columns.
        options->addWidget(Option1[i], i, 0, 1, i == 1 || i == 2 ? 1 : 3);
    }
    Option1[0]->setAccessibleName(captions[0]);
    Option1[3]->setAccessibleName(captions[3]);
    for (int b = 0; b < 2; ++b) {
        QRadioButton* owner = Option1[b + 1];
        owner->setAccessibleName(captions[b + 1] + QLatin1Char(' ') + countCaptions[b]);
        xQuest[b] = new QLineEdit(fraOptions);
        xQuest[b]->setObjectName(QStringLiteral("xQuest(%1)").arg(b));
        xQuest[b]->setAccessibleName(countCaptions[b]);
        // Nine digits give at most 999999999, which is still below the 32-bit signed limit of
        // 2147483647.
        xQuest[b]->setMaxLength(9);
        xQuest[b]->setFixedWidth(
            xQuest[b]->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
        auto* label =
            plainLabel(QStringLiteral("lblxQuest(%1)").arg(b), countCaptions[b], fraOptions);
        label->setBuddy(xQuest[b]);
        options->addWidget(xQuest[b], b + 1, 1);
        options->addWidget(label, b + 1, 2);
    }
    // The radio buttons share a parent and so exclude one another; with this one checked at the
    // start, request() finds a checked option.
    Option1[3]->setChecked(true);

    auto* lblTests =
        plainLabel(QStringLiteral("lblTests"), QStringLiteral("Select Test(s):"), this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Select Test(s)"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblTests->setBuddy(List1);
    auto* lblHint = plainLabel(
        QStringLiteral("lblHint"),
        QStringLiteral("To select more than one test, press Control key and click on tests."),
        this);
    lblHint->setWordWrap(true);

    auto* lblName =
        plainLabel(QStringLiteral("lblName"), QStringLiteral("Enter Name of New Test"), this);
    txtRanTest = new QLineEdit(this);
    txtRanTest->setObjectName(QStringLiteral("txtRanTest"));
    txtRanTest->setAccessibleName(QStringLiteral("Name of New Test"));
    txtRanTest->setMaxLength(100);
    lblName->setBuddy(txtRanTest);

    cmdSaveOpts = new QPushButton(QStringLiteral("&Create Test"), this);
    cmdSaveOpts->setObjectName(QStringLiteral("cmdSaveOpts"));
    cmdSaveOpts->setAccessibleName(QStringLiteral("Create Test"));
    // Without this, Enter in one of the text fields could press a button of the dialog, starting
    // the creation or closing the window.
    cmdSaveOpts->setAutoDefault(false);
    cmdQuit = new QPushButton(QStringLiteral("&Quit"), this);
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    cmdQuit->setAccessibleName(QStringLiteral("Quit"));
    cmdQuit->setAutoDefault(false);

    auto* tests = new QVBoxLayout;
    tests->addWidget(lblTests);
    tests->addWidget(List1, 1);
    tests->addWidget(lblHint);
    auto* name = new QVBoxLayout;
    name->addWidget(lblName);
    name->addWidget(txtRanTest);
    name->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(tests, 1);
    middle->addSpacing(16);
    middle->addLayout(name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSaveOpts);
    buttons->addWidget(cmdQuit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(fraOptions);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    setMinimumSize(560, 420);

    connect(cmdSaveOpts, &QPushButton::clicked, this, &FrmRand::createTest);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
}

// Runs inside the constructor, so a failure is reported before the window appears; the window
// still opens, with an empty list.
void FrmRand::fillList() {
    try {
        Database db = questionbank::open(m_state.currentFile);
        List1->addItems(exams::testNames(db));
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// Takes a snapshot of the controls and changes nothing. Both counts are copied whatever the option
// is, so the receiver has to pick the one that matters: with Option1[2] checked the option is 2
// and the count that goes with it is fileCount.
exams::RandomTestRequest FrmRand::request() const {
    exams::RandomTestRequest r;
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked())
            r.option = static_cast<exams::RandomOption>(i);
    r.selectedCount = xQuest[0]->text();
    r.fileCount = xQuest[1]->text();
    r.name = txtRanTest->text();
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected())
            r.selectedTests << List1->item(i)->text();
    return r;
}

// Each click makes one attempt with its own generator from m_random(). The report is declared
// outside the inner block because it is read after the busy cursor has ended.
void FrmRand::createTest() {
    exams::RandomTestReport report;
    {
        // The block ends the busy cursor before the messages, which wait for the user.
        BusyCursor busy;
        report = exams::createRandomTest(m_state.currentFile, request(), m_random());
    }
    for (const auto& m : std::as_const(report.messages)) {
        if (m.failure)
            m_ui.error(m.text);
        else
            m_ui.inform(m.text);
    }
    // An unfinished attempt leaves the window open with its entries, so the user can correct them
    // and try again.
    if (report.finished)
        close();
}

} // namespace tobrin
