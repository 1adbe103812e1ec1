/*
 * Builds the window where a student chooses a file, a test, an I.D. and a test type, and carries
 * those choices on to a taking. openFile fills List1 through listTests; begin reads the list and
 * the I.D. through selectedEntry and typedId, asks testing::refusalToBegin and, when nothing is
 * refused, calls beginTaking. The test type goes another way: the radio buttons write it into the
 * shared ProgramState as soon as they change. The state and the UserInteraction are held by
 * reference, so both must outlive the window.
 */
#include "testing/Seltest.h"

#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/EscapeKey.h"
#include "common/ProgramIcon.h"

#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/ResultsDatabase.h"
#include "testing/Admission.h"
#include "testing/FileOptions.h"
#include "testing/Iatest.h"
#include "testing/ResultsStore.h"
#include "testing/Taking.h"
#include "testing/TakingQuestions.h"
#include "testing/TestChoice.h"
#include "testing/TestListing.h"

#include <QAction>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

namespace tobrin {

namespace {

QString text(const char* s) {
    return QString::fromLatin1(s);
}

QLabel* plainLabel(const QString& caption, const QString& name, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

Seltest::Seltest(ProgramState& state, UserInteraction& ui, QWidget* parent)
    // A dialog-type window stays above the welcome window and, unlike a tool
    // window, gets the keyboard back when a message over it closes.
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state),
      m_ui(ui) {
    setObjectName(QStringLiteral("seltest"));
    reportAsWindow(this);
    // The entry and the I.D. are read when Begin is accepted and handed over at construction.
    // open() returns at once, so the test window has to live on the heap, and it deletes itself
    // when closed.
    beginTaking = [this](Seltest& sel) {
        auto* test = new Iatest(m_state, sel.selectedEntry(), sel.typedId(), m_ui, &sel);
        test->setAttribute(Qt::WA_DeleteOnClose);
        test->open();
    };
    setWindowTitle(text(kCaption));
    setWindowIcon(programIcon());
    centreOnFirstShow(this);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setAccessibleName(tr("Menu bar"));
    // A menu title that acts when clicked.
    mnuHelp = menuBar->addAction(tr("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    connect(mnuHelp, &QAction::triggered, this, &Seltest::helpRequested);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &Seltest::helpRequested);

    Label2 = plainLabel(stepsText(), QStringLiteral("Label2"), this);

    cmdOpen = new QPushButton(tr("&Open File"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));

    Label1[0] =
        plainLabel(tr("Select a Test from the List Below"), QStringLiteral("Label1(0)"), this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(Label1[0]->text());
    Label1[0]->setBuddy(List1);
    // Without this filter eventFilter would not see the list's focus events, and a list of one
    // test could not be chosen by keyboard.
    List1->installEventFilter(this);

    Label1[1] = plainLabel(tr("Enter Your I.D."), QStringLiteral("Label1(1)"), this);
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtID->setAccessibleName(Label1[1]->text());
    Label1[1]->setBuddy(txtID);

    optTestType[0] = new QRadioButton(tr("&Practice Test"), this);
    optTestType[0]->setObjectName(QStringLiteral("optTestType(0)"));
    optTestType[1] = new QRadioButton(tr("&Actual Exam"), this);
    optTestType[1]->setObjectName(QStringLiteral("optTestType(1)"));

    // Made in the order of Tab: Begin before Quit.
    cmdBegin = new QPushButton(tr("&Begin"), this);
    cmdBegin->setObjectName(QStringLiteral("cmdBegin"));
    cmdQuit = new QPushButton(tr("&Quit"), this);
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));

    auto* types = new QVBoxLayout;
    types->addWidget(optTestType[0]);
    types->addWidget(optTestType[1]);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBegin);
    buttons->addWidget(cmdQuit);

    auto* layout = new QVBoxLayout(this);
    // A plain QWidget has no place of its own for a menu bar; the layout keeps it along the top
    // edge and leaves room for it.
    layout->setMenuBar(menuBar);
    layout->addWidget(Label2);
    layout->addWidget(cmdOpen, 0, Qt::AlignLeft);
    layout->addWidget(Label1[0]);
    layout->addWidget(List1, 1);
    layout->addWidget(Label1[1]);
    layout->addWidget(txtID);
    layout->addLayout(types);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &Seltest::openFile);
    connect(cmdBegin, &QPushButton::clicked, this, &Seltest::begin);
    // The I.D. is the last thing typed: Enter there begins.
    connect(txtID, &QLineEdit::returnPressed, this, &Seltest::begin);
    connect(cmdQuit, &QPushButton::clicked, this, &QWidget::close);
    // A change of type fires toggled on both buttons, so each handler acts on being switched on
    // and ignores being switched off. Going from practice to exam writes "e" once, whichever
    // signal comes first.
    connect(optTestType[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_state.testType = QStringLiteral("p");
    });
    connect(optTestType[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_state.testType = QStringLiteral("e");
    });
    closeOnEscape(this, cmdQuit);

    // Done after the handlers are connected. The shared state may still hold the type of an
    // earlier window, so it is set to "p" together with the button and the two start out in
    // agreement.
    optTestType[0]->setChecked(true);
    m_state.testType = QStringLiteral("p");
    resize(420, 460);
}

// Splits kSteps at each run of blanks that stands before a digit and a closing bracket. The
// lookahead leaves the number at the head of its part: "1)  Open a File    2)  Select a Test"
// becomes "1)  Open a File" and "2)  Select a Test". The blanks after "1)" stay, as a letter
// follows them. A step number of two digits would not be split off.
QString Seltest::stepsText() {
    // One numbered step a line: the window never wraps a step on its own.
    static const QRegularExpression beforeStep(QStringLiteral("\\s+(?=\\d\\))"));
    return text(kSteps).split(beforeStep).join(QLatin1Char('\n'));
}

// Acts beside the list's own handling and passes the event on. An existing selection is left
// alone, and focus gained by a mouse click is not acted on, so that the click itself picks the
// row.
bool Seltest::eventFilter(QObject* watched, QEvent* event) {
    // Reached with the keyboard, the list chooses the test it shows as
    // current: with a single test the arrow keys could not choose anything.
    if (watched == List1 && event->type() == QEvent::FocusIn && List1->count() > 0 &&
        List1->selectedItems().isEmpty()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            // currentRow is -1 when no item is current, which max turns into row 0; the count
            // checked above makes that row exist. Selecting is a separate step because
            // selectedEntry wants an item that is both current and selected.
            List1->setCurrentRow(std::max(List1->currentRow(), 0));
            List1->currentItem()->setSelected(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// An item can be current without being selected; that counts as no choice and gives an empty
// string, as an empty list does.
QString Seltest::selectedEntry() const {
    const QListWidgetItem* item = List1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QString Seltest::typedId() const {
    return txtID->text();
}

void Seltest::say(const QString& message) {
    m_ui.message(message);
}

void Seltest::openFile() {
    const QString path =
        m_ui.openFile(text(kOpenTitle), m_state.paths.dataDir, {text(kFileFilter)});
    // An empty path means no file was chosen: the list and its selection stay as they were.
    if (path.isEmpty())
        return;
    // The template shell is refused with everything left as it was.
    if (testing::isTemplateShell(path)) {
        say(text(questionbank::kReservedNameMessage));
        return;
    }
    // Emptied before the new file is read, so that when listTests returns nothing, having already
    // told the user why, no test of the former file can still be chosen.
    List1->clear();
    if (const auto tests = listTests(m_state, path, m_ui))
        List1->addItems(*tests);
}

void Seltest::begin() {
    std::optional<QString> refusal;
    try {
        // The student lookup is passed in as a function, which keeps the database work out of the
        // rules for admission. A DbError thrown by it comes out through refusalToBegin and is
        // caught below.
        refusal = testing::refusalToBegin(selectedEntry(), typedId(), [this](const QString& id) {
            // Ends with the lookup, also when that throws, so the busy pointer is gone before a
            // message is shown.
            BusyCursor busy;
            testing::ResultsStore results(m_state.paths);
            return results.findStudent(id);
        });
    } catch (const DbError& e) {
        say(e.message());
        return;
    }
    if (refusal) {
        say(*refusal);
        return;
    }
    // Calling an empty std::function would throw, so a window whose beginTaking was cleared does
    // nothing here.
    if (beginTaking)
        beginTaking(*this);
}

} // namespace tobrin
