/*
 * Manages which questions belong to which tests of the current file, and switches the question
 * editor between one test and the whole file. An option button shows a pair of frames and
 * refreshes their lists; the commands then act on the selection in List1 or List2 and on the
 * question where the navigator m_data stands. Catalogue commands open the file in a block of their
 * own and let it go before the lists are read again. What the editor shows goes through
 * applyToEditor(), which writes the shared program state first and puts it back when the editor's
 * side throws. Most database failures end as a message in the command that met them.
 */
#include "exams/FrmTestMgt.h"

#include "authoring/EditorWidgets.h"
#include "authoring/FrmEdit.h"
#include "authoring/Mditb.h"
#include "authoring/SortOrders.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "exams/FrmRand.h"
#include "exams/TestCatalogue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tobrin {

using namespace controls;

namespace {

// Uses one caption for both the visible title and the accessible name; noTestSelected() later
// reads the title back to tell the user which list is meant.
QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setAccessibleName(caption);
    return f;
}

// Instruction texts of the four options; paragraphs are separated by a blank line.
const char* const kInstructions[4] = {
    "Instructions:  To Select a Test, Click on the Test Name in the Available Tests box, then "
    "click on the Selected Test Only button - or Double-Click on Test Name.  Current Test is "
    "reflected in screen title, above.\n\n"
    "To Select All Questions in the File, click on the Show All Questions button.",
    "Instructions:  To Add the displayed question to a test, Double-Click on the Test Name in "
    "the Available Tests box (or select the Add to Test button)\n\n"
    "To browse questions, use the left and right arrows beneath the question.\n\n"
    "To delete questions from tests, select the test from the Currently Assigned Tests list, "
    "and select Delete From Test.",
    "Instructions:  To Add a New Test, enter the Test Name in the box above, and select the Add "
    "New Test button.\n\n"
    "To Delete a test, Click on the Test Name in the Available Tests box, and select the Delete "
    "Selected Test button.",
    "Instructions:  To create a randomly-generated test....",
};

// Runs parallel to kInstructions: index i is the argument of chooseOption(), while the caption
// shows i + 1. The third button, "&3", therefore calls chooseOption(2) and is reached with Alt+3.
const char* const kOptionCaptions[4] = {
    "&1:  Select a Test to Edit or Print ",
    "&2:  Assign Questions to Tests     ",
    "&3:  Add New Test or Delete Test",
    "&4:  Randomly Generate Test      ",
};

} // namespace

// `state`, `ui` and `main` are held by reference and must outlive the window. It starts with the
// frames hidden, until an option is chosen. If the file cannot be opened or read, the window still
// comes up, but without a navigator.
FrmTestMgt::FrmTestMgt(ProgramState& state, UserInteraction& ui, Mditb& main, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_main(main) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmTestMgt"));
    setModal(true);
    buildControls();

    lblInstruct->setText(text(kInstructOpening));
    setWindowTitle(text(kCaptionPrefix) + m_main.lblCurrentTest->text());
    showFrames(nullptr, nullptr);

    // The navigator: a question set of its own on the current file, first on
    // the whole file.
    try {
        m_data = std::make_unique<QuestionSet>(m_state.currentFile);
        m_data->refresh();
    } catch (const DbError& e) {
        // Drops a set that was created but failed in refresh(), so a non-null m_data means that
        // the first load succeeded. The other methods rely on this and test only the pointer.
        m_data.reset();
        m_ui.error(e.message());
    }
    // data1Moved() returns at once while this is false, so the controls show no record before the
    // constructor is through.
    m_opened = true;
}

FrmTestMgt::~FrmTestMgt() = default;

// Creates the controls, lays them out, and connects the signals last, so that no handler can run
// while a control it uses is still null.
void FrmTestMgt::buildControls() {
    fraOptions = frame(QStringLiteral("fraOptions"), QStringLiteral("Select Option"), this);
    auto* options = new QVBoxLayout(fraOptions);
    for (int i = 0; i < 4; ++i) {
        cmdOptions[i] = button(QStringLiteral("cmdOptions(%1)").arg(i),
                               QString::fromLatin1(kOptionCaptions[i]), fraOptions);
        cmdOptions[i]->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
        options->addWidget(cmdOptions[i]);
        connect(cmdOptions[i], &QPushButton::clicked, this, [this, i] { chooseOption(i); });
    }

    lblInstruct = new QLabel(this);
    lblInstruct->setObjectName(QStringLiteral("lblInstruct"));
    lblInstruct->setAccessibleName(QStringLiteral("Instructions"));
    lblInstruct->setTextFormat(Qt::PlainText);
    lblInstruct->setWordWrap(true);
    lblInstruct->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInstruct->setMinimumWidth(260);
    QPalette blue = lblInstruct->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xff));
    lblInstruct->setPalette(blue);

    // Select a test for the editor.
    fSelect =
        frame(QStringLiteral("fSelect"), QStringLiteral("Select Test to Edit or Print"), this);
    cmdSeltest =
        button(QStringLiteral("cmdSeltest"), QStringLiteral("&Selected Test Only"), fSelect);
    cmdSelAll =
        button(QStringLiteral("cmdSelAll"), QStringLiteral("Show &All Questions in File"), fSelect);
    auto* select = new QVBoxLayout(fSelect);
    select->addWidget(cmdSeltest);
    select->addWidget(cmdSelAll);
    select->addStretch();

    // The tests of the file.
    fAvail = frame(QStringLiteral("fAvail"), QStringLiteral("Available Tests"), this);
    List1 = new QListWidget(fAvail);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Available Tests"));
    // Lets eventFilter() see the keys of the list before the list handles them.
    List1->installEventFilter(this);
    auto* avail = new QVBoxLayout(fAvail);
    avail->addWidget(List1);

    // The tests of one question, browsed with Data1.
    fQuestion = frame(QStringLiteral("fQuestion"),
                      QStringLiteral("Question Currently Assigned to Tests"), this);
    List2 = new QListWidget(fQuestion);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Currently Assigned Tests"));
    // Room for about six tests; longer lists scroll. With a line spacing of 15 pixels the limit is
    // 6 * 15 + 8 = 98.
    List2->setMaximumHeight(6 * List2->fontMetrics().lineSpacing() + 8);
    Text1 = new QPlainTextEdit(fQuestion);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Question"));
    // Has to come before the interaction flags: setReadOnly() sets flags of its own and would take
    // keyboard selection away again.
    Text1->setReadOnly(true);
    // The question can be read and selected from the keyboard at its Tab stop.
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab moves on to the next control instead of being kept by the text box, so keyboard users
    // can get past it.
    Text1->setTabChangesFocus(true);
    Data1 = new EditorNavBar(QStringLiteral("Data1"), fQuestion);
    Data1->setAccessibleName(QStringLiteral("Questions"));
    const QString navNames[4] = {QStringLiteral("First question"),
                                 QStringLiteral("Previous question"),
                                 QStringLiteral("Next question"), QStringLiteral("Last question")};
    QToolButton* navButtons[4] = {Data1->cmdFirst, Data1->cmdPrevious, Data1->cmdNext,
                                  Data1->cmdLast};
    for (int i = 0; i < 4; ++i) {
        navButtons[i]->setAccessibleName(navNames[i]);
        // Puts the navigation buttons in the Tab order as well as making them take focus on a
        // click.
        navButtons[i]->setFocusPolicy(Qt::StrongFocus);
    }
    cmdDelete = button(QStringLiteral("cmdDelete"), QStringLiteral("D&elete from Test"), fQuestion);
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add to Test"), fQuestion);
    auto* question = new QGridLayout(fQuestion);
    question->addWidget(List2, 0, 0, 1, 2);
    question->addWidget(Text1, 1, 0, 1, 2);
    question->addWidget(Data1, 2, 0, 1, 2);
    question->addWidget(cmdDelete, 3, 0);
    question->addWidget(cmdAdd, 3, 1);
    question->setRowStretch(1, 1);

    // Add and delete tests.
    fAdd =
        frame(QStringLiteral("fAdd"), QStringLiteral("Add/Delete Tests from Current File"), this);
    txtNewTest = new QLineEdit(fAdd);
    txtNewTest->setObjectName(QStringLiteral("txtNewTest"));
    txtNewTest->setAccessibleName(QStringLiteral("Name of New Test"));
    txtNewTest->setMaxLength(kTestNameMax);
    cmdNewTest = button(QStringLiteral("cmdNewTest"), QStringLiteral("Add &New Test"), fAdd);
    cmdDeltest =
        button(QStringLiteral("cmdDeltest"), QStringLiteral("&Delete Selected Test"), fAdd);
    auto* add = new QVBoxLayout(fAdd);
    add->addWidget(txtNewTest);
    add->addWidget(cmdNewTest);
    add->addSpacing(12);
    add->addWidget(cmdDeltest);
    add->addStretch();

    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print Test"), this);
    cmdEdit = button(QStringLiteral("cmdEdit"), QStringLiteral("&Close"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(fraOptions);
    left->addWidget(lblInstruct, 1);
    // The three frames share this column, and the layout gives no space to hidden ones, so
    // whichever is shown moves to the top. The closing stretch takes up the rest.
    auto* right = new QVBoxLayout;
    right->addWidget(fSelect);
    right->addWidget(fQuestion, 1);
    right->addWidget(fAdd);
    right->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdPrint);
    bottom->addWidget(cmdEdit);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->addLayout(left, 0, 0);
    grid->addWidget(fAvail, 0, 1);
    grid->addLayout(right, 0, 2);
    grid->addLayout(bottom, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnMinimumWidth(2, 320);
    setMinimumSize(900, 520);

    connect(cmdSeltest, &QPushButton::clicked, this, &FrmTestMgt::selectTest);
    connect(cmdSelAll, &QPushButton::clicked, this, &FrmTestMgt::showAll);
    connect(cmdAdd, &QPushButton::clicked, this, &FrmTestMgt::addToTest);
    connect(cmdDelete, &QPushButton::clicked, this, &FrmTestMgt::removeFromTest);
    connect(cmdNewTest, &QPushButton::clicked, this, &FrmTestMgt::addTest);
    connect(cmdDeltest, &QPushButton::clicked, this, &FrmTestMgt::deleteTest);
    connect(cmdEdit, &QPushButton::clicked, this, &FrmTestMgt::closeCommand);
    connect(cmdPrint, &QPushButton::clicked, this, &FrmTestMgt::printCommand);
    // The signal carries the clicked item, but the slot takes no argument; it works from the
    // list's selection, as the buttons do.
    connect(List1, &QListWidget::itemDoubleClicked, this, &FrmTestMgt::list1Activated);
    connect(Data1, &EditorNavBar::firstRequested, this,
            [this] { moveData1(&QuestionSet::moveFirst); });
    connect(Data1, &EditorNavBar::previousRequested, this,
            [this] { moveData1(&QuestionSet::movePrevious); });
    connect(Data1, &EditorNavBar::nextRequested, this,
            [this] { moveData1(&QuestionSet::moveNext); });
    connect(Data1, &EditorNavBar::lastRequested, this,
            [this] { moveData1(&QuestionSet::moveLast); });
}

// Returning true consumes the key, so neither the list nor the dialog also acts on Enter. Without
// a current item, as in an empty list, the key takes its usual way.
bool FrmTestMgt::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a test name does what a double-click does.
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && List1->currentItem()) {
            list1Activated();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Options ------------------------------------------------------------------------------

void FrmTestMgt::showFrames(QGroupBox* first, QGroupBox* second) {
    // A frame is visible only when it is one of the two arguments, so passing nullptr twice hides
    // all four.
    for (QGroupBox* f : {fSelect, fAvail, fQuestion, fAdd})
        f->setVisible(f == first || f == second);
}

// An index outside 0 to 3 is ignored. Options 0 to 2 each pair their own frame with the list of
// available tests and read that list again, so tests created meanwhile in the random window turn
// up with the next choice. Option 3 hides the frames and leaves early, since it has no list to
// fill.
void FrmTestMgt::chooseOption(int index) {
    if (index < 0 || index > 3)
        return;
    lblInstruct->setText(QString::fromLatin1(kInstructions[index]));
    switch (index) {
    case 0:
        showFrames(fSelect, fAvail);
        break;
    case 1:
        showFrames(fQuestion, fAvail);
        alignData1();
        break;
    case 2:
        showFrames(fAdd, fAvail);
        break;
    default: {
        showFrames(nullptr, nullptr);
        auto* random = new FrmRand(m_state, m_ui, this);
        // The dialog deletes itself when closed, and m_random is a QPointer that then becomes null
        // by itself. open() returns at once, so a local object would be destroyed while the dialog
        // is still on screen.
        random->setAttribute(Qt::WA_DeleteOnClose);
        m_random = random;
        random->open();
        return;
    }
    }
    // A list that cannot be read now stays as it was; the command that needs
    // it reports the file's failure.
    try {
        fillList1();
        if (index == 1)
            fillList2();
    } catch (const DbError&) {
    }
}

// ---- Lists and the navigator ------------------------------------------------------------------

Database FrmTestMgt::openFile() const {
    // Opens the file anew at each call. Failures pass through as DbError, so callers need a
    // handler or must let it travel on.
    return questionbank::open(m_state.currentFile);
}

// Returns an empty string when nothing is selected; callers treat that as "no test chosen".
QString FrmTestMgt::selectedTest() const {
    const QList<QListWidgetItem*> items = List1->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Reads the names before touching the widget, so a DbError leaves the old list and its selection
// in place. The selection is restored by name, not by row: if "Midterm" was in row 1 and a new
// test now stands before it, row 2 becomes current. If the name is gone, nothing is selected.
void FrmTestMgt::fillList1() {
    const QString keep = selectedTest();
    QStringList names;
    {
        Database db = openFile();
        names = exams::testNames(db);
    }
    List1->clear();
    List1->addItems(names);
    // The test chosen before stays chosen, if it is still there.
    for (int i = 0; i < List1->count(); ++i)
        if (!keep.isEmpty() && List1->item(i)->text() == keep) {
            List1->setCurrentRow(i);
            break;
        }
}

// Unlike fillList1(), clears first: after a failure, or without a current question, the list is
// empty and cannot show the tests of the question seen before.
void FrmTestMgt::fillList2() {
    List2->clear();
    if (!m_data || !m_data->hasCurrent())
        return;
    Database db = openFile();
    List2->addItems(exams::testsOfQuestion(db, m_data->currentDbq()));
}

// Brings caption, buttons, question text and List2 in line with the navigator's record. Positions
// count from 0 and the caption from 1, so position 4 in a set of 20 reads "Rec# 5 of 20". A
// DbError from the last step is left to the caller, with the other controls already updated.
void FrmTestMgt::data1Moved() {
    if (!m_opened || !m_data)
        return;
    Data1->setCaption(
        QStringLiteral("Rec# %1 of %2").arg(m_data->position() + 1).arg(m_data->count()));
    Data1->setPosition(m_data->position(), m_data->count());
    Text1->setPlainText(m_data->text(QField::Question));
    fillList2();
}

// `move` is one of QuestionSet's move methods, so the four buttons share one null check and one
// error path. If the move itself throws, the controls keep what they showed.
void FrmTestMgt::moveData1(void (QuestionSet::*move)()) {
    if (!m_data)
        return;
    try {
        (m_data.get()->*move)();
        data1Moved();
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// Gives the navigator the editor's source and goes to the editor's question, so that option 2
// starts on the question the user was editing. Without an editor question set it takes test and
// order from the program state, and `wanted` is 0.
void FrmTestMgt::alignData1() {
    if (!m_data)
        return;
    try {
        FrmEdit* editor = m_main.editor();
        QuestionSet* edited = editor && editor->hasQuestionSet() ? &editor->questionSet() : nullptr;
        const qint64 wanted = edited ? edited->currentDbq() : 0;
        // The editor's query: its test, in its order.
        if (edited)
            m_data->setSource(edited->testName(), edited->sortClause());
        else
            m_data->setSource(m_state.baseTestName, m_state.sortClause);
        m_data->refresh();
        if (m_data->isEmpty()) {
            data1Moved();
            return;
        }
        m_data->moveLast();
        // When the question is not found, the record on hand is displayed before the message
        // appears. The message gives the navigator's number first and the wanted one second: "No
        // Match 57 12" means that it stands on 57 while 12 was looked for.
        if (!m_data->moveToDbq(wanted)) {
            data1Moved();
            m_ui.inform(text(kNoMatch) + QString::number(m_data->currentDbq()) + QLatin1Char(' ') +
                        QString::number(wanted));
            return;
        }
        data1Moved();
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// ---- What the editor shows ----------------------------------------------------------------------

bool FrmTestMgt::applyToEditor(const QString& baseQuery, const QString& testName,
                               const QString& currentTest) {
    // The old values are saved before the state is changed, because applyOrder() takes no
    // arguments and works from the state. They are needed if a later step throws.
    const QString oldQuery = m_state.baseQuery;
    const QString oldTest = m_state.baseTestName;
    const QString oldCurrent = m_state.currentTest;
    m_state.baseQuery = baseQuery;
    m_state.baseTestName = testName;
    m_state.currentTest = currentTest;
    try {
        // The editor takes the base query followed by the sort clause.
        m_main.applyOrder();
        FrmEdit* editor = m_main.editor();
        // Without an editor there is nothing to count, so this reports success and the new state
        // stands.
        if (!editor || !editor->hasQuestionSet())
            return true;
        QuestionSet& set = editor->questionSet();
        // An empty set is not a failure: the state keeps the new test although false is returned.
        // selectTest() relies on showAll() to replace it.
        if (set.isEmpty())
            return false;
        set.moveLast();
        // Leaves the editor on the first question of the new set before showRecord() displays it.
        set.moveFirst();
        editor->showRecord();
        return true;
    } catch (const DbError&) {
        m_state.baseQuery = oldQuery;
        m_state.baseTestName = oldTest;
        m_state.currentTest = oldCurrent;
        // recordSource is derived from the base query and the sort clause, so it is rebuilt after
        // the base query is restored; otherwise it could still name the refused source. The labels
        // follow, and the rethrow leaves the message to the caller.
        m_state.recordSource = m_state.baseQuery + m_state.sortClause;
        m_main.showStateLabels();
        throw;
    }
}

// Three outcomes are kept apart. A test with questions is shown and the window closes. No
// selection or an empty test gives a notice and falls back to the whole file. A database failure
// gives an error, and the window stays open for another choice.
void FrmTestMgt::selectTest() {
    const QString name = selectedTest();
    // No test chosen is a test without questions (an empty name would mean
    // the whole file to the editor's question set).
    bool hasQuestions = false;
    if (!name.isEmpty()) {
        BusyCursor busy;
        try {
            hasQuestions = applyToEditor(testBaseQuery(), name, name);
        } catch (const DbError& e) {
            // Ends the busy cursor early, since the message box waits for the user while `busy` is
            // still in scope.
            busy.restore();
            m_ui.error(e.message() + text(kNoRecordsForTest));
            return;
        }
    }
    if (hasQuestions) {
        setWindowTitle(text(kCaptionPrefix) + name);
        close();
        return;
    }
    m_ui.inform(text(kNoRecordsForTest));
    showAll(); // and the window closes
}

void FrmTestMgt::showAll() {
    if (showAllInEditor())
        close();
}

// Leaves the closing to its callers: showAll() closes the window on success, while deleteTest()
// keeps it open.
bool FrmTestMgt::showAllInEditor() {
    {
        BusyCursor busy;
        try {
            // The empty test name stands for the whole file. The result is ignored on purpose of
            // the call: a file without questions still counts as showing all of them, and only an
            // exception makes this fail.
            applyToEditor(text(kWholeFileQuery), QString(), text(FrmEdit::kAllQuestions));
        } catch (const DbError& e) {
            busy.restore();
            m_ui.error(e.message());
            return false;
        }
    }
    setWindowTitle(text(kCaptionAll));
    return true;
}

// ---- Assignments
// ---------------------------------------------------------------------------------

void FrmTestMgt::addToTest() {
    // Takes the test from List1 and the question from the navigator, not from the editor, which
    // may stand on another question.
    const QString name = selectedTest();
    if (name.isEmpty()) {
        noTestSelected(fAvail);
        return;
    }
    try {
        if (!m_data || !m_data->hasCurrent())
            throw DbError(text(exams::kNoCurrentRecord));
        const qint64 dbq = m_data->currentDbq();
        {
            // The block releases this Database before fillList1() and fillList2() open the file
            // for themselves.
            Database db = openFile();
            exams::assign(db, dbq, name);
        }
        fillList1();
        fillList2();
        // The editor's list shows the tests of its own question.
        FrmEdit* editor = m_main.editor();
        // The editor's visible list is extended directly instead of being read again. This is
        // right only when both stand on the same question: with the navigator on 57 and the editor
        // on 58, the editor's list must stay as it is.
        if (editor && editor->hasQuestionSet() && editor->questionSet().currentDbq() == dbq &&
            !editor->lstTests->isHidden())
            editor->lstTests->addItem(name);
    } catch (const exams::CatalogueRefused& e) {
        m_ui.message(e.message(), UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// The frame's title fills the %1, so for fAvail the text reads: No test is selected. Select the
// test in "Available Tests" first.
void FrmTestMgt::noTestSelected(const QGroupBox* list) {
    m_ui.message(text(kNoTestSelected).arg(list->title()), UserInteraction::Buttons::Ok,
                 UserInteraction::Icon::Information);
}

// Works from the selection in List2, the tests of the displayed question, so a selection in List1
// has no effect here. The user is asked before the file is opened, and a refusal changes nothing.
// The editor's own list is not touched; closeCommand() brings it up to date.
void FrmTestMgt::removeFromTest() {
    const QList<QListWidgetItem*> items = List2->selectedItems();
    const QString name = items.isEmpty() ? QString() : items.first()->text();
    if (name.isEmpty()) {
        noTestSelected(fQuestion);
        return;
    }
    if (!m_ui.confirm(text(kRemoveQuestion) + name))
        return;
    try {
        if (!m_data || !m_data->hasCurrent())
            throw DbError(text(exams::kNoCurrentRecord));
        {
            Database db = openFile();
            exams::unassign(db, m_data->currentDbq(), name);
        }
        fillList2();
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// ---- Tests
// ------------------------------------------------------------------------------------------

void FrmTestMgt::addTest() {
    try {
        {
            Database db = openFile();
            exams::addTest(db, txtNewTest->text());
        }
        // Cleared only after the test was added, so a refused name stays in the field for
        // correction.
        txtNewTest->clear();
        fillList1();
    } catch (const exams::CatalogueRefused& e) {
        m_ui.message(e.message(), UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
    } catch (const DbError& e) {
        // An empty text sorts before a single space and gets the prompt for a name; "Quiz" does
        // not, and its database error is shown.
        if (txtNewTest->text() < QStringLiteral(" "))
            m_ui.inform(text(kEnterTestName));
        else
            m_ui.error(e.message());
    }
}

void FrmTestMgt::deleteTest() {
    const QString name = selectedTest();
    if (name.isEmpty()) {
        noTestSelected(fAvail);
        return;
    }
    if (!m_ui.confirm(text(kDeleteTest) + name))
        return;
    // Set inside the try block but used after it: if the deletion succeeds and only the refilling
    // of the lists fails, the editor must still leave the deleted test.
    bool shownTestGone = false;
    try {
        {
            Database db = openFile();
            exams::deleteTest(db, name);
            // Names compare as the file compares them.
            shownTestGone =
                !m_state.baseTestName.isEmpty() && !exams::testExists(db, m_state.baseTestName);
        }
        fillList1();
        fillList2();
    } catch (const DbError& e) {
        m_ui.error(e.message() + text(kNothingToDelete));
        // A second attempt to show what the file holds now. The user has already been told of the
        // failure, so another one here is dropped and the old list stays.
        try {
            fillList1();
        } catch (const DbError&) {
        }
    }
    // The editor no longer shows a test: it shows all questions, so that a
    // question inserted there is not put in a test that is gone.
    if (shownTestGone)
        showAllInEditor();
}

// The visible frame decides what activation means: adding the question under option 2, opening the
// test under option 1, nothing under option 3. isHidden() asks about the frame's own setting, so
// the answer does not depend on the window being on screen.
void FrmTestMgt::list1Activated() {
    if (!fQuestion->isHidden())
        addToTest();
    else if (!fSelect->isHidden())
        selectTest();
}

// ---- Leaving
// --------------------------------------------------------------------------------------

void FrmTestMgt::closeCommand() {
    if (FrmEdit* editor = m_main.editor())
        editor->showRecord(); // its list of tests is read again
    close();
}

void FrmTestMgt::printCommand() {
    // After close() only this local reference is used, so printing does not depend on the members
    // of a window that is already closed.
    Mditb& main = m_main;
    close();
    main.printEntry();
}

} // namespace tobrin
