/*
 * Builds the question editor's window and keeps its controls in step with the current record of a
 * QuestionSet. openFile() creates that set; from then on showRecord() copies the record into the
 * boxes and buttons, while boxEdited() and the click handlers write changes back. m_filling and
 * m_loading mark the times when the program, not the user, changes the controls. Commands that may
 * meet a failed save run through attempt(), which leaves the failure to the saving functions and
 * repeats the command if they stored the edits. Closing saves first, then closes the child windows
 * and drops the set.
 */
#include "authoring/FrmEdit.h"

#include "authoring/FailedSave.h"
#include "authoring/FrmEditWindows.h"
#include "authoring/FrmGridQ.h"
#include "authoring/FrmNote.h"
#include "authoring/FrmPicedit.h"
#include "authoring/Mditb.h"
#include "authoring/QuestionEditing.h"
#include "authoring/SaveFailures.h"
#include "authoring/SortOrders.h"
#include "authoring/SpellChecker.h"
#include "common/BusyCursor.h"
#include "common/Controls.h"
#include "data/DateFormats.h"
#include "data/DbError.h"
#include "data/PrefsRecord.h"
#include "data/QuestionBank.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tobrin {

using controls::text;

namespace {

// A QLabel guesses by default whether its text is rich text. With the format fixed, a caption is
// shown character for character.
QLabel* plainLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Dynamic properties that eventFilter() reads from the widget under the pointer. The first carries
// the text for lblBut; the second marks a widget that counts as window background, which
// contextMenuEvent() also asks for.
const char* const kTipProperty = "tobrinTip";
const char* const kBackgroundProperty = "tobrinBackground";

// The type codes in the order of the type buttons.
const char* const kTypeCodes[3] = {editing::kMultipleChoice, editing::kTrueFalse,
                                   editing::kShortAnswer};

// The index serves both as the button id in m_typeGroup and as the choice of panel in
// showPanelFor(). A code that matches none of the three gives -1, which both take as "no type".
int typeIndex(const QString& code) {
    for (int i = 0; i < 3; ++i)
        if (code == QLatin1String(kTypeCodes[i]))
            return i;
    return -1;
}

// Unchecks every button of an exclusive group.
void clearGroup(QButtonGroup* group) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and put back after it. The handlers listen to clicked, which setChecked() does
    // not emit, so nothing is written to the record here.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Checking one button of an exclusive group unchecks the others. An id of -1, or one the group
// does not have, leaves no button checked. For a stored answer "C" the id is 2, which checks
// optCorr[2].
void checkOnly(QButtonGroup* group, int id) {
    if (id < 0 || !group->button(id))
        clearGroup(group);
    else
        group->button(id)->setChecked(true);
}

} // namespace

// The order of the calls matters: buildKeys() and connectControls() use buttons and menu actions
// that the calls before them create. Editing starts disabled because there is no set until
// openFile() has run.
FrmEdit::FrmEdit(ProgramState& state, UserInteraction& ui, Mditb& main, QWidget* parent)
    : QWidget(parent), m_state(state), m_ui(ui), m_main(main) {
    setObjectName(QStringLiteral("frmEdit"));
    // Without tracking, move events arrive only while a mouse button is held, and mouseMoveEvent()
    // could not empty the tips.
    setMouseTracking(true);
    buildControls();
    buildMenus();
    buildKeys();
    connectControls();
    enableEditing(false);
}

FrmEdit::~FrmEdit() = default;

// ---- Building ---------------------------------------------------------------------------

void FrmEdit::buildControls() {
    // Command buttons down the left edge, the tip label under them.
    auto command = [this](const QString& name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // This is not a Qt tool tip. eventFilter(), installed below, reads the property when the
        // pointer enters the button and writes it to lblBut.
        b->setProperty(kTipProperty, tip);
        b->setMinimumHeight(30);
        b->installEventFilter(this);
        return b;
    };
    cmdInsert = command(QStringLiteral("cmdInsert"), QStringLiteral("&1 Insert"),
                        QStringLiteral("Insert New Question"));
    cmdNotes = command(QStringLiteral("cmdNotes"), QStringLiteral("&2 Notes"),
                       QStringLiteral("Add References and Notes"));
    cmdPicture = command(QStringLiteral("cmdPicture"), QStringLiteral("&3 Picture"),
                         QStringLiteral("Add or Change Picture"));
    cmdDelete = command(QStringLiteral("cmdDelete"), QStringLiteral("&4 Delete"),
                        QStringLiteral("Delete this question"));
    cmdManTest = command(QStringLiteral("cmdManTest"), QStringLiteral("&5 Tests"),
                         QStringLiteral("Add/Del, Select tests, add question to test"));
    cmdPrint = command(QStringLiteral("cmdPrint"), QStringLiteral("&6 Print"),
                       QStringLiteral("Print this test"));
    cmdTable = command(QStringLiteral("cmdTable"), QStringLiteral("&7 Table"),
                       QStringLiteral("View data in table format"));
    cmdSpell = command(QStringLiteral("cmdSpell"), QStringLiteral("&8 Spell"),
                       QStringLiteral("Spell Check"));

    lblBut = plainLabel(QStringLiteral("lblBut"), QStringLiteral("Tips"), this);
    lblBut->setWordWrap(true);
    lblBut->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblBut->setFrameShape(QFrame::StyledPanel);
    lblBut->setFrameShadow(QFrame::Sunken);
    lblBut->setMargin(4);
    // Three lines of text plus 12 pixels, 8 of which go to the margin of 4 above and below. A line
    // spacing of 16 gives 3 * 16 + 12 = 60.
    lblBut->setMinimumHeight(3 * fontMetrics().lineSpacing() + 12);

    auto* commands = new QVBoxLayout;
    commands->setSpacing(6);
    for (QPushButton* b :
         {cmdInsert, cmdNotes, cmdPicture, cmdDelete, cmdManTest, cmdPrint, cmdTable, cmdSpell})
        commands->addWidget(b);
    commands->addSpacing(8);
    commands->addWidget(lblBut);
    commands->addStretch();
    // The column's width is measured from one of the tips, so it follows the font: a text 130
    // pixels wide gives 146. A tip too long for that wraps, since lblBut has word wrap on.
    const int commandWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("Add or Change Picture")) + 16;
    for (QPushButton* b :
         {cmdInsert, cmdNotes, cmdPicture, cmdDelete, cmdManTest, cmdPrint, cmdTable, cmdSpell})
        b->setFixedWidth(commandWidth);
    lblBut->setFixedWidth(commandWidth);

    // The question text.
    txtQuestion =
        new EditorTextBox(QStringLiteral("txtQuestion"), questionbank::kQuestionTextMax, this);
    txtQuestion->setMinimumHeight(6 * fontMetrics().lineSpacing());
    txtQuestion->setAccessibleName(QStringLiteral("Question"));

    // The type buttons.
    auto* typeBox = new QGroupBox(this);
    typeBox->setObjectName(QStringLiteral("fraType"));
    m_typeGroup = new QButtonGroup(this);
    const QString typeCaptions[3] = {QStringLiteral("&Multiple Choice"),
                                     QStringLiteral("&True/False"),
                                     QStringLiteral("&Short or Essay")};
    auto* typeRow = new QHBoxLayout(typeBox);
    typeRow->setContentsMargins(10, 6, 10, 6);
    typeRow->setSpacing(24);
    for (int i = 0; i < 3; ++i) {
        optqtype[i] = new QRadioButton(typeCaptions[i], typeBox);
        optqtype[i]->setObjectName(QStringLiteral("optqtype(%1)").arg(i));
        // The id must follow the order of kTypeCodes, because checkOnly() finds the button by the
        // index that typeIndex() returns. Id 1 stands for editing::kTrueFalse and for optqtype[1]
        // alike.
        m_typeGroup->addButton(optqtype[i], i);
        typeRow->addWidget(optqtype[i]);
    }
    typeRow->addStretch();

    // The answer area: the three panels take turns in it.
    auto* answers = new QFrame(this);
    answers->setObjectName(QStringLiteral("fraAnswers"));
    answers->setFrameShape(QFrame::StyledPanel);
    auto* answerLayout = new QVBoxLayout(answers);
    answerLayout->setContentsMargins(8, 8, 8, 8);

    pMulti = new QWidget(answers);
    pMulti->setObjectName(QStringLiteral("pMulti"));
    auto* multi = new QGridLayout(pMulti);
    multi->setContentsMargins(0, 0, 0, 0);
    multi->setHorizontalSpacing(10);
    multi->setVerticalSpacing(6);
    m_corrGroup = new QButtonGroup(this);
    // Holds the addresses of the five member pointers, so that the loop can create each box and
    // store it in its own member. With i = 2 the letter is C, the object name txtC, and the box
    // lands in txtC.
    EditorTextBox** answerBoxes[5] = {&txtA, &txtB, &txtC, &txtD, &txtE};
    const int answerHeight = 2 * fontMetrics().lineSpacing() + 14;
    for (int i = 0; i < 5; ++i) {
        const QString letter(QChar(u'A' + i));
        optCorr[i] = new QRadioButton(letter, pMulti);
        optCorr[i]->setObjectName(QStringLiteral("optCorr(%1)").arg(i));
        optCorr[i]->setAccessibleName(QStringLiteral("Correct answer ") + letter);
        m_corrGroup->addButton(optCorr[i], i);
        auto* box =
            new EditorTextBox(QStringLiteral("txt") + letter, questionbank::kAnswerTextMax, pMulti);
        box->setFixedHeight(answerHeight);
        box->setAccessibleName(QStringLiteral("Answer ") + letter);
        *answerBoxes[i] = box;
        multi->addWidget(optCorr[i], i, 0, Qt::AlignTop);
        multi->addWidget(box, i, 1);
    }
    multi->setColumnStretch(1, 1);

    pTF = new QWidget(answers);
    pTF->setObjectName(QStringLiteral("pTF"));
    auto* tf = new QVBoxLayout(pTF);
    tf->setContentsMargins(0, 0, 0, 0);
    tf->setSpacing(10);
    m_tfGroup = new QButtonGroup(this);
    // Alt+T is taken by the True/False type button, so this one answers to Alt+R.
    optTF[0] = new QRadioButton(QStringLiteral("T&rue"), pTF);
    // Alt+F stays with the File menu.
    optTF[1] = new QRadioButton(QStringLiteral("F&alse"), pTF);
    for (int i = 0; i < 2; ++i) {
        optTF[i]->setObjectName(QStringLiteral("optTF(%1)").arg(i));
        m_tfGroup->addButton(optTF[i], i);
        tf->addWidget(optTF[i]);
    }
    tf->addStretch();

    pEssay = new QWidget(answers);
    pEssay->setObjectName(QStringLiteral("pEssay"));
    auto* essay = new QVBoxLayout(pEssay);
    essay->setContentsMargins(0, 0, 0, 0);
    essay->setSpacing(4);
    lblSpaceAns =
        plainLabel(QStringLiteral("lblSpaceAns"),
                   QStringLiteral("Space for Answer (inches - eg .1 or 2.5  etc.)"), pEssay);
    txtSpaceAns = new NumberBox(QStringLiteral("txtSpaceAns"),
                                boxtext::NumberValidator::Kind::Decimal, 20, pEssay);
    txtSpaceAns->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14 + 12);
    txtSpaceAns->setCaption(fieldCaption(QField::SpaceAns));
    lblReqPts = plainLabel(QStringLiteral("lblReqPts"),
                           QStringLiteral("Answer or Required  Concepts"), pEssay);
    txtReqPts =
        new EditorTextBox(QStringLiteral("txtReqPts"), questionbank::kQuestionTextMax, pEssay);
    lblSpaceAns->setBuddy(txtSpaceAns);
    lblReqPts->setBuddy(txtReqPts);
    essay->addWidget(lblSpaceAns);
    essay->addWidget(txtSpaceAns);
    essay->addSpacing(8);
    essay->addWidget(lblReqPts);
    essay->addWidget(txtReqPts, 1);

    answerLayout->addWidget(pMulti);
    answerLayout->addWidget(pTF);
    answerLayout->addWidget(pEssay);
    // The area keeps one height whichever panel it shows (or none), so that
    // the question box and the type buttons above it stay where they are.
    int panelHeight = 5 * answerHeight + 4 * 6;
    // The starting value is five answer boxes and the four gaps of 6 pixels between them; a panel
    // that needs more raises it. With a line spacing of 16, answerHeight is 2 * 16 + 14 = 46 and
    // the start is 5 * 46 + 24 = 254.
    for (QWidget* panel : {pMulti, pTF, pEssay})
        panelHeight = std::max(panelHeight, panel->minimumSizeHint().height());
    // The fixed height applies to the whole frame, so the layout's margins of 8 and the frame's
    // own are added. Without them the panels would be squeezed by that amount.
    const QMargins frame = answerLayout->contentsMargins() + answers->contentsMargins();
    answers->setFixedHeight(panelHeight + frame.top() + frame.bottom());
    // All three start hidden; showPanelFor() brings up one of them once a question's type is
    // known.
    pMulti->hide();
    pTF->hide();
    pEssay->hide();

    auto* centre = new QVBoxLayout;
    centre->setSpacing(8);
    centre->addWidget(txtQuestion, 1);
    centre->addWidget(typeBox);
    centre->addWidget(answers);

    // The thumbnail and the test list.
    m_rightColumn = new QWidget(this);
    m_rightColumn->setObjectName(QStringLiteral("fraRight"));
    auto* right = new QVBoxLayout(m_rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    lblViewPicture = plainLabel(QStringLiteral("lblViewPicture"),
                                QStringLiteral("Dbl-Click to View Picture"), m_rightColumn);
    Image1 = new QLabel(m_rightColumn);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setFrameShadow(QFrame::Sunken);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(208, 156);
    Image1->setAccessibleName(QStringLiteral("Picture"));
    Image1->setAccessibleDescription(QStringLiteral("Dbl-Click to View Picture"));
    Image1->setBackgroundRole(QPalette::Base);
    Image1->setAutoFillBackground(true);
    // QLabel has no signal for a double-click, so eventFilter() picks the event up and opens the
    // viewer.
    Image1->installEventFilter(this);
    lblCurrentTests = plainLabel(QStringLiteral("lblCurrentTests"), QStringLiteral("Current Tests"),
                                 m_rightColumn);
    lstTests = new QListWidget(m_rightColumn);
    lstTests->setObjectName(QStringLiteral("lstTests"));
    lstTests->setFixedWidth(Image1->width());
    // The list only informs. It takes neither a selection nor the focus, so Tab passes it by.
    lstTests->setSelectionMode(QAbstractItemView::NoSelection);
    lstTests->setFocusPolicy(Qt::NoFocus);
    lstTests->setAccessibleName(QStringLiteral("Current Tests"));
    right->addWidget(lblViewPicture);
    right->addWidget(Image1);
    right->addSpacing(12);
    right->addWidget(lblCurrentTests);
    right->addWidget(lstTests, 1);

    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    body->addLayout(commands);
    body->addLayout(centre, 1);
    body->addWidget(m_rightColumn);

    // The navigation bar, the options and Close.
    Data1 = new EditorNavBar(QStringLiteral("Data1"), this);
    lblOptions =
        plainLabel(QStringLiteral("lblOptions"), QStringLiteral(" Current Options:"), this);
    lblOptPictures = plainLabel(QStringLiteral("lblOptPictures"), QString(), this);
    lblOptTests = plainLabel(QStringLiteral("lblOptTests"), QString(), this);
    QFont small = lblOptions->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    for (QLabel* l : {lblOptions, lblOptPictures, lblOptTests}) {
        l->setFont(small);
        l->setForegroundRole(QPalette::PlaceholderText);
    }
    cmdExit = new QPushButton(QStringLiteral("&Close"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setMinimumWidth(commandWidth);
    cmdExit->setMinimumHeight(30);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(Data1);
    bottom->addSpacing(10);
    bottom->addWidget(lblOptions);
    bottom->addWidget(lblOptPictures);
    bottom->addWidget(lblOptTests);
    bottom->addStretch();
    bottom->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(10);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    setTabOrder(txtQuestion, optqtype[0]);

    // Moving over the window's background, its labels and frames included,
    // empties the tips.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblBut, typeBox, answers, pMulti, pTF, pEssay, lblSpaceAns, lblReqPts, m_rightColumn,
             lblViewPicture, lblCurrentTests, lblOptions, lblOptPictures, lblOptTests}) {
        // Tracking is needed for eventFilter() to get moves without a pressed button. A child
        // widget does not take the setting over from the window, so it is switched on for each
        // one.
        w->setMouseTracking(true);
        w->setProperty(kBackgroundProperty, true);
        w->installEventFilter(this);
    }
}

void FrmEdit::buildMenus() {
    auto action = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuCloseFile = action(mnuFile, QStringLiteral("mnuCloseFile"), QStringLiteral("&Close File"));

    mnuEdit = new QMenu(QStringLiteral("&Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // The key names are plain caption text. These actions get no shortcut of their own, so a
    // focused text box goes on handling Ctrl+X, Ctrl+C and Ctrl+V itself.
    mnuCut = action(mnuEdit, QStringLiteral("mnuCut"),
                    QStringLiteral("C&ut                          Ctrl-X"));
    mnuCopy = action(mnuEdit, QStringLiteral("mnuCopy"),
                     QStringLiteral("&Copy                       Ctrl-C"));
    mnuPaste = action(mnuEdit, QStringLiteral("mnuPaste"),
                      QStringLiteral("&Paste                      Ctrl-V"));

    mnuHelp = new QMenu(QStringLiteral("Hel&p"), this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = action(mnuHelp, QStringLiteral("mnuContents"), QStringLiteral("&Contents"));

    mnuPopup = new QMenu(QStringLiteral("Edit Questions"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuPopup->addSection(QStringLiteral("Edit Questions"));
    mnuPopHelp = action(mnuPopup, QStringLiteral("mnuPopHelp"), QStringLiteral("Help"));
    mnuPopInsert =
        action(mnuPopup, QStringLiteral("mnuPopInsert"), QStringLiteral("Insert New Question"));
    mnuPopDelete =
        action(mnuPopup, QStringLiteral("mnuPopDelete"), QStringLiteral("Delete Current Question"));
}

void FrmEdit::buildKeys() {
    // Each key clicks its button while the button is there to click, so that
    // a key does only what the mouse could do. The keys work wherever the
    // focus is inside the editor, the boxes included: none of them is a key
    // the boxes use themselves.
    auto key = [this](const QKeySequence& keys, QAbstractButton* button, const QString& what) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The button is the context object of the connection, so the connection ends with it and
        // the captured pointer is not used afterwards.
        connect(shortcut, &QShortcut::activated, button, [button] {
            // The correct-answer buttons are invisible while pMulti is hidden, so Ctrl+Shift+C
            // does nothing on a true/false question, for example.
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
        const QString shown = keys.toString(QKeySequence::NativeText);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(what, shown));
        button->setAccessibleDescription(shown);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_Home), Data1->cmdFirst, QStringLiteral("First question"));
    key(QKeySequence(Qt::CTRL | Qt::Key_PageUp), Data1->cmdPrevious,
        QStringLiteral("Previous question"));
    key(QKeySequence(Qt::CTRL | Qt::Key_PageDown), Data1->cmdNext, QStringLiteral("Next question"));
    key(QKeySequence(Qt::ALT | Qt::Key_End), Data1->cmdLast, QStringLiteral("Last question"));
    // The codes of the letter keys follow on from Key_A, so i = 3 gives Ctrl+Shift+D for
    // optCorr[3].
    for (int i = 0; i < 5; ++i)
        key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_A + i)), optCorr[i],
            QStringLiteral("Correct answer %1").arg(QChar(u'A' + i)));
}

void FrmEdit::connectControls() {
    connect(cmdInsert, &QPushButton::clicked, this, &FrmEdit::insertCommand);
    connect(cmdNotes, &QPushButton::clicked, this, &FrmEdit::notesCommand);
    connect(cmdPicture, &QPushButton::clicked, this, &FrmEdit::pictureCommand);
    connect(cmdDelete, &QPushButton::clicked, this, &FrmEdit::deleteCommand);
    connect(cmdManTest, &QPushButton::clicked, this, &FrmEdit::testsCommand);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { m_main.printEntry(); });
    connect(cmdTable, &QPushButton::clicked, this, &FrmEdit::tableCommand);
    connect(cmdSpell, &QPushButton::clicked, this, &FrmEdit::spellCommand);
    connect(cmdExit, &QPushButton::clicked, this, &FrmEdit::exitCommand);

    // The radio buttons are connected by clicked, not toggled. It comes from the user, or from
    // click() in a key's handler, but not when checkOnly() sets a button to match the record.
    for (int i = 0; i < 3; ++i)
        connect(optqtype[i], &QRadioButton::clicked, this, [this, i] { typeClicked(i); });
    for (int i = 0; i < 5; ++i)
        connect(optCorr[i], &QRadioButton::clicked, this, [this, i] { correctClicked(i); });
    for (int i = 0; i < 2; ++i)
        connect(optTF[i], &QRadioButton::clicked, this, [this, i] { trueFalseClicked(i); });

    // Ties a box to one field of the record. Each change passes the box's whole text to
    // boxEdited(), which ignores it while fillBoxes() is at work.
    auto bind = [this](EditorTextBox* box, QField field) {
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, box, field] { boxEdited(field, box->toPlainText()); });
        connect(box, &EditorTextBox::lengthLimited, this, &FrmEdit::showLengthLimited);
    };
    // The question and answer boxes add the spelling choices to their menu.
    for (EditorTextBox* box : {txtQuestion, txtA, txtB, txtC, txtD, txtE}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& pos) {
            QMenu* menu = boxContextMenu(box, pos);
            // popup() returns at once, so the menu cannot be deleted here; the attribute makes it
            // delete itself when it closes. The position of a scroll area's menu request is in
            // viewport coordinates, hence the mapping through viewport().
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(box->viewport()->mapToGlobal(pos));
        });
    }
    bind(txtQuestion, QField::Question);
    bind(txtA, QField::A);
    bind(txtB, QField::B);
    bind(txtC, QField::C);
    bind(txtD, QField::D);
    bind(txtE, QField::E);
    bind(txtReqPts, QField::ReqComp);
    connect(txtSpaceAns, &QLineEdit::textChanged, this,
            [this](const QString& t) { boxEdited(QField::SpaceAns, t); });
    connect(txtSpaceAns, &NumberBox::lengthLimited, this, &FrmEdit::showLengthLimited);
    connect(txtSpaceAns, &NumberBox::refused, this, [this](const QString& message) {
        m_ui.message(message, UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
    });

    // Each button passes the set's member function to run, so that the four moves share the
    // failure handling in navigate().
    connect(Data1, &EditorNavBar::firstRequested, this,
            [this] { navigate(&QuestionSet::moveFirst); });
    connect(Data1, &EditorNavBar::previousRequested, this,
            [this] { navigate(&QuestionSet::movePrevious); });
    connect(Data1, &EditorNavBar::nextRequested, this,
            [this] { navigate(&QuestionSet::moveNext); });
    connect(Data1, &EditorNavBar::lastRequested, this,
            [this] { navigate(&QuestionSet::moveLast); });

    // Closing from a menu waits until the menu has finished with its action.
    connect(
        mnuCloseFile, &QAction::triggered, this, [this] { closeWindow(); }, Qt::QueuedConnection);
    connect(mnuCut, &QAction::triggered, this, [this] { m_main.cutCommand(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { m_main.copyCommand(); });
    connect(mnuPaste, &QAction::triggered, this, [this] { m_main.pasteCommand(); });
    connect(mnuContents, &QAction::triggered, this, [this] { m_main.showHelp(); });
    connect(mnuPopHelp, &QAction::triggered, this, [this] { m_main.showHelp(); });
    connect(mnuPopInsert, &QAction::triggered, this, &FrmEdit::insertCommand);
    connect(mnuPopDelete, &QAction::triggered, this, &FrmEdit::deleteCommand);
}

// mnuPopup is not in the list; contextMenuEvent() opens that one at the pointer.
QList<QMenu*> FrmEdit::menus() const {
    return {mnuFile, mnuEdit, mnuHelp};
}

// ---- Opening -------------------------------------------------------------------------------

bool FrmEdit::openFile() {
    BusyCursor busy;
    // Stays false until the set has its source and the shared state is filled in. Until then
    // showRecord() stops after the boxes and the child windows.
    m_state.editorReady = false;
    try {
        const QString path = m_state.currentFile;
        setWindowTitle(text(kCaptionPrefix) + path);
        // A DbError from here on, unless caught closer by, reaches the outer handler. That one
        // drops the set again, so that no half-opened file stays behind in m_set.
        m_set = std::make_unique<QuestionSet>(path);
        m_set->setSource(QString(), QString());

        m_state.currentTest = text(kAllQuestions);
        m_state.sortDescription = text(kSortedByDateAdded);
        m_main.showStateLabels();
        m_state.windowMode = QStringLiteral("edit");

        PrefsRecord prefs;
        // Preferences that cannot be read do not keep the file from opening. The error is shown
        // with the normal pointer, the busy pointer comes back for the rest of the work, and a
        // default PrefsRecord takes their place.
        try {
            prefs = PrefsRecord::load(m_state.paths.prefsRecord());
        } catch (const DbError& e) {
            busy.restore();
            m_ui.error(e.message());
            busy.show();
            prefs = PrefsRecord();
        }
        m_noThumbnail = prefs.hideThumbnail();
        m_noTestList = prefs.hideTestList();
        showOptions();
        if (spelling::checksAsYouType(m_state.paths.settingsFile()))
            attachHighlighters();

        // The shared state goes back to the whole file, with no test and no sort clause, which
        // matches the empty source given to the set above. applyOrder() reads the test name and
        // the clause from here.
        m_state.baseQuery = text(kWholeFileQuery);
        m_state.baseTestName.clear();
        m_state.sortClause.clear();
        m_state.recordSource = m_state.baseQuery;
        // Has to be true before the record is shown below, or showRecord() would leave out the
        // type buttons, the thumbnail and the test list.
        m_state.editorReady = true;
        m_set->refresh();
        // Must follow refresh(), because setReadOnly() asks the set for a current question to
        // decide whether the boxes are enabled. It must also come before the test for an empty
        // file, which reads m_readOnly.
        setReadOnly(m_set->database().isReadOnly());
        // Inside an MDI area the parent is the sub-window, and that is the window to maximize.
        // Without one the editor shows itself as an ordinary widget.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->showMaximized();
        else
            show();

        // insertQuestion() calls showRecord() itself, so the other branch covers the remaining
        // cases, an empty read-only file among them. It runs here without attempt(): a DbError
        // from it makes the opening fail as a whole.
        if (m_set->isEmpty() && !m_readOnly)
            insertQuestion(); // and the focus goes to its text
        else
            showRecord();
        txtQuestion->setFocus();
        if (m_readOnly) {
            busy.restore();
            const QString name = QFileInfo(path).fileName();
            QString message = text(kReadOnlyFile).arg(name);
            if (m_set->isEmpty())
                message += QStringLiteral("\n\n") + text(kNoQuestions).arg(name);
            m_ui.message(message, UserInteraction::Buttons::Ok, UserInteraction::Icon::Information);
        }
        return true;
    } catch (const DbError& e) {
        busy.restore();
        // The set goes before the message opens. Handlers that test m_set do nothing from then on,
        // even while the message waits for an answer.
        m_set.reset();
        m_ui.error(text(Mditb::kNotTobrinFile) + e.message());
        return false;
    }
}

// Applies the two preferences read by openFile(). The column as a whole is hidden only when both
// parts are off, which gives its width to the question and the answers.
void FrmEdit::showOptions() {
    lblViewPicture->setVisible(!m_noThumbnail);
    Image1->setVisible(!m_noThumbnail);
    lblCurrentTests->setVisible(!m_noTestList);
    lstTests->setVisible(!m_noTestList);
    m_rightColumn->setVisible(!(m_noThumbnail && m_noTestList));
    lblOptPictures->setText(m_noThumbnail ? QStringLiteral("   Do Not Show Pictures")
                                          : QStringLiteral("   Show Pictures"));
    lblOptTests->setText(m_noTestList ? QStringLiteral("   Do Not Show Tests")
                                      : QStringLiteral("   Show Tests"));
}

// The reference is valid only until closing drops the set or openFile() replaces it, so callers
// should not keep it. With no file open the call throws instead of returning.
QuestionSet& FrmEdit::questionSet() {
    if (!m_set)
        throw DbError(QStringLiteral("The question editor has no file open."));
    return *m_set;
}

// ---- Record display ----------------------------------------------------------------------------

void FrmEdit::showRecord() {
    if (!m_set)
        return;
    BusyCursor busy;
    // The set counts from zero and the caption from one: position 2 in a set of 12 reads "Rec# 3
    // of 12".
    Data1->setCaption(
        QStringLiteral("Rec# %1 of %2").arg(m_set->position() + 1).arg(m_set->count()));
    Data1->setPosition(m_set->position(), m_set->count());
    fillBoxes();
    enableEditing(m_set->hasCurrent());
    // The notes and picture windows always show the question shown here.
    for (const QPointer<QWidget>& w : std::as_const(m_children)) {
        // A child window that has been deleted leaves a null QPointer. Both casts then give null,
        // so the entry is passed over.
        if (auto* notes = qobject_cast<FrmNote*>(w.data()))
            notes->showRecord();
        else if (auto* picture = qobject_cast<FrmPicedit*>(w.data()))
            picture->showRecord();
    }
    // While openFile() has not finished its preparations, the boxes are enough; what follows
    // depends on the shared state.
    if (!m_state.editorReady)
        return;

    Image1->clear();
    Image1->setToolTip(QString());
    // A question whose type has not been chosen yet shows no answer panel and no checked type
    // button. This stands before the return below, which skips setButtonsFromRecord().
    if (m_set->value(QField::QType).isNull()) {
        showPanelFor(QString());
        clearGroup(m_typeGroup);
    }
    if (!m_set->hasCurrent()) {
        lstTests->clear();
        return;
    }
    // Tells the click handlers that the program is setting the buttons. It has to be cleared on
    // the failure path as well: left true, it would make them ignore the user's choices from then
    // on.
    m_loading = true;
    try {
        setButtonsFromRecord();
        showThumbnail();
        fillTestList();
    } catch (const DbError& e) {
        m_loading = false;
        Image1->clear();
        busy.restore();
        showFailure(e.message());
        return;
    }
    m_loading = false;
}

void FrmEdit::fillBoxes() {
    // The boxes show the record's buffer, pending edits included; a box that
    // already shows its value is left alone (cursor and undo history stay).
    m_filling = true;
    // Putting text into a box sets off its textChanged signal, which leads to boxEdited().
    // m_filling stops the values from being written straight back to the set as if the user had
    // typed them.
    auto fill = [this](EditorTextBox* box, QField f) {
        const QString v = m_set->text(f);
        if (box->toPlainText() != v)
            box->showText(v);
    };
    fill(txtQuestion, QField::Question);
    fill(txtA, QField::A);
    fill(txtB, QField::B);
    fill(txtC, QField::C);
    fill(txtD, QField::D);
    fill(txtE, QField::E);
    fill(txtReqPts, QField::ReqComp);
    // A stored number is shown with the decimal point of the user's locale.
    const QString space = boxtext::valueText(m_set->value(QField::SpaceAns));
    if (txtSpaceAns->text() != space)
        txtSpaceAns->setText(space);
    m_filling = false;
}

// Disabling a panel disables the boxes inside it. The type buttons lie outside these panels, so
// they are reached through their group.
void FrmEdit::enableEditing(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtQuestion, pMulti, pTF, pEssay})
        w->setEnabled(on);
    // A read-only file shows its type and answer buttons, but they change nothing.
    for (QButtonGroup* group : {m_typeGroup, m_corrGroup, m_tfGroup})
        for (QAbstractButton* b : group->buttons())
            b->setEnabled(on && !m_readOnly);
}

// Moving, printing, copying and the table view stay available. The text boxes are made read-only
// rather than disabled by this flag, so their text can still be selected and copied. The last call
// applies the new flag to the radio buttons; it allows for m_set being null.
void FrmEdit::setReadOnly(bool on) {
    m_readOnly = on;
    for (QPushButton* b : {cmdInsert, cmdNotes, cmdPicture, cmdDelete, cmdManTest, cmdSpell})
        b->setEnabled(!on);
    for (QAction* a : {mnuCut, mnuPaste, mnuPopInsert, mnuPopDelete})
        a->setEnabled(!on);
    for (EditorTextBox* box : {txtQuestion, txtA, txtB, txtC, txtD, txtE, txtReqPts})
        box->setReadOnly(on);
    txtSpaceAns->setReadOnly(on);
    enableEditing(m_set && m_set->hasCurrent());
}

void FrmEdit::showPanelFor(const QString& type) {
    // Hide first, so that the area never holds two panels at once.
    const int i = typeIndex(type);
    // Index 0 is multiple choice, 1 true/false and 2 short answer. An index of -1 hides all three
    // and shows none.
    if (i != 0)
        pMulti->hide();
    if (i != 1)
        pTF->hide();
    if (i != 2)
        pEssay->hide();
    if (i == 0)
        pMulti->show();
    else if (i == 1)
        pTF->show();
    else if (i == 2)
        pEssay->show();
}

// Sets buttons and panel from what the set holds, not from what was clicked, so a click that was
// refused or failed falls back to the record's value. Callers set m_loading around it. For a
// true/false question with the answer "B", truth becomes 1 and checks optTF[1], while letter stays
// -1 and clears the letter buttons.
void FrmEdit::setButtonsFromRecord() {
    const QString type = m_set->text(QField::QType);
    const QString correct = m_set->text(QField::Correct);
    checkOnly(m_typeGroup, typeIndex(type));
    showPanelFor(type);
    int letter = -1;
    int truth = -1;
    if (type == QLatin1String(editing::kMultipleChoice)) {
        // The whole string must match one capital letter. A lower-case "c", "AB" or an empty
        // answer leaves every letter button unchecked.
        for (int i = 0; i < 5; ++i)
            if (correct == QString(QChar(u'A' + i)))
                letter = i;
    } else if (type == QLatin1String(editing::kTrueFalse)) {
        if (correct == QLatin1String("A"))
            truth = 0;
        else if (correct == QLatin1String("B"))
            truth = 1;
    }
    checkOnly(m_corrGroup, letter);
    checkOnly(m_tfGroup, truth);
}

// ---- Editing ------------------------------------------------------------------------------------

void FrmEdit::boxEdited(QField field, const QString& value) {
    if (m_filling || !m_set || !m_set->hasCurrent())
        return;
    try {
        // The edit becomes pending in the set and is stored by a later save, so a failure at this
        // point is only shown.
        m_set->setValue(field, value);
    } catch (const DbError& e) {
        showFailure(e.message());
    }
}

// `move` points to a member function of the set. It is called through m_set.get() because
// unique_ptr has no ->* operator.
void FrmEdit::navigate(void (QuestionSet::*move)()) {
    if (!m_set)
        return;
    // When the move fails, it did not happen: the question and its edits stay on screen.
    if (attempt([this, move] { (m_set.get()->*move)(); }))
        showRecord();
}

// False means that no file is open or that the edits did not get stored. insertCommand() and
// tableCommand() stop on it, so that they do not leave a question with unsaved text.
bool FrmEdit::saveRecord() {
    if (!m_set)
        return false;
    return attempt([this] { m_set->save(); });
}

// Runs a command on the set and returns true once it has gone through. Callers check m_set first.
// saveWith() also returns true when the command threw but the edits were then saved; `ran` is
// still false in that case and the loop goes round again. Say moveNext() meets a SaveConflict and
// the user overwrites: the first pass stores the edits, the second makes the move. A command must
// therefore bear being started more than once.
bool FrmEdit::attempt(const std::function<void()>& command) {
    // When the failure's handling saved the edits after all, the command runs again.
    for (bool ran = false; !ran;) {
        if (!saving::saveWith(
                *m_set, m_ui,
                [&] {
                    // The flag is set only after the command has returned; an exception skips it.
                    command();
                    ran = true;
                },
                [this] { showRecord(); }))
            return false;
    }
    return true;
}

bool FrmEdit::saveFailed(const DbError& failure) {
    return saving::handleFailedSave(*m_set, m_ui, failure, [this] { showRecord(); });
}

void FrmEdit::typeClicked(int index) {
    if (!m_set)
        return;
    const QString chosen = QLatin1String(kTypeCodes[index]);
    // The panel changes before any question is asked, so the chosen type's controls are already in
    // view. Each refusal below sets it back from the record.
    showPanelFor(chosen);
    if (m_loading)
        return;
    // With no question to change, the click is undone on screen.
    if (!m_set->hasCurrent()) {
        setButtonsFromRecord();
        return;
    }
    if (editing::typeChangeNeedsConfirmation(m_set->value(QField::QType), chosen) &&
        !m_ui.confirm(text(editing::kTypeChangeQuestion))) {
        // Back to the stored type, its button and its panel.
        m_loading = true;
        setButtonsFromRecord();
        m_loading = false;
        return;
    }
    // The type rule gives a short answer the space 1 when the box's text sorts
    // below "0": it gets the box's number in the plain form ("0.5" for a typed
    // ".5"), and a text that is no number is refused, not replaced by 1.
    QString space = txtSpaceAns->text();
    const auto number = boxtext::toNumber(space);
    // An empty box is let through; only text that is there but is no number stops the change of
    // type.
    if (chosen == QLatin1String(editing::kShortAnswer) && !space.isEmpty() && !number) {
        showFailure(boxtext::typeMismatch(space, txtSpaceAns->caption()));
        m_loading = true;
        setButtonsFromRecord();
        m_loading = false;
        return;
    }
    // The C locale writes a point whatever the user's locale is. Where the comma is the decimal
    // sign, a typed "2,5" is passed on as "2.5".
    if (number)
        space = boxtext::numberText(*number, QLocale::c());
    // The result is not tested, because success and failure end alike: the boxes and buttons are
    // set again from what the set now holds.
    attempt([&] { editing::applyType(*m_set, chosen, space); });
    fillBoxes();
    m_loading = true;
    setButtonsFromRecord();
    m_loading = false;
}

void FrmEdit::correctClicked(int index) {
    if (m_loading || !m_set || !m_set->hasCurrent())
        return;
    // Index 3 stores the letter D. The buttons are read back afterwards, so a choice that could
    // not be made does not stay on screen.
    attempt([&] { editing::setCorrectLetter(*m_set, QChar(u'A' + index)); });
    m_loading = true;
    setButtonsFromRecord();
    m_loading = false;
}

void FrmEdit::trueFalseClicked(int index) {
    if (m_loading || !m_set || !m_set->hasCurrent())
        return;
    // Index 0 is the True button, the one that setButtonsFromRecord() checks for a stored "A". The
    // boxes are filled again too, in case answer texts changed along with the choice.
    attempt([&] { editing::setTrueFalse(*m_set, index == 0); });
    fillBoxes();
    m_loading = true;
    setButtonsFromRecord();
    m_loading = false;
}

// ---- Insert and delete
// ---------------------------------------------------------------------------

void FrmEdit::insertCommand() {
    // Pending edits belong to the question on screen and are stored before a new one takes its
    // place. If that fails, the command ends and the editor stays with the old question. The
    // insertion then has its own attempt().
    if (!m_set || m_readOnly || !saveRecord())
        return;
    attempt([this] { insertQuestion(); });
}

// Lets a DbError pass to the caller: insertCommand() and deleteCommand() run it inside attempt(),
// openFile() inside its own try block. It also shows the new record, so callers need not.
void FrmEdit::insertQuestion() {
    // One transaction: next identifier from FileCtrl, the new row with its date
    // and scramble keys, and its place in the test being edited.
    const QString test =
        m_state.currentTest == QLatin1String(kAllQuestions) ? QString() : m_state.currentTest;
    // kAllQuestions is a wording for the whole file, not the name of a test, so it is passed on as
    // an empty name.
    m_set->insertQuestion(test, dates::nowToMinute());
    showPanelFor(QString());
    showRecord();
    txtQuestion->setFocus();
}

void FrmEdit::deleteCommand() {
    if (!m_set || m_readOnly)
        return;
    if (!m_ui.confirm(text(kDeleteQuestion)))
        return;
    if (!m_set->hasCurrent())
        return;
    // Remembers that insertQuestion() has already shown the record, which would otherwise be shown
    // twice.
    bool inserted = false;
    attempt([&] {
        m_set->deleteCurrent(); // its test memberships go with it
        // After the last of 12 questions is deleted, the move runs past the end, refresh() reads
        // the 11 that are left and moveLast() goes to the eleventh. Elsewhere the move reaches the
        // following question and no new reading is needed. When nothing is left, a new question is
        // inserted, so that the editor has a record to show.
        m_set->moveNext();
        if (m_set->eof()) {
            m_set->refresh();
            if (m_set->isEmpty()) {
                insertQuestion();
                inserted = true;
                return;
            }
            m_set->moveLast();
        }
    });
    if (!inserted)
        showRecord();
}

// ---- Other windows
// ----------------------------------------------------------------------------------

void FrmEdit::tableCommand() {
    // The table works on the same set as the editor, so the edits must be stored before it opens.
    // If they are not, it stays closed.
    if (!saveRecord())
        return;
    openModal(new FrmGridQ(*m_set, m_ui, this), &FrmGridQ::editorMoved);
}

// Takes the wanted test and sort clause from m_state and shows the set in that order. It either
// returns with the order applied or throws a DbError, so the caller must be ready to catch one.
// The old source is kept so that it can be put back after a failure.
void FrmEdit::applyOrder() {
    if (!m_set)
        return;
    const QString oldTest = m_set->testName();
    const QString oldClause = m_set->sortClause();
    // Ends by the break after a successful reading or by a throw. Another pass is made only after
    // a pending edit that stood in the way has been dealt with.
    for (;;) {
        try {
            // Declared inside the try block, so it is destroyed before a handler runs and the
            // messages appear with the normal pointer.
            BusyCursor busy;
            m_set->setSource(m_state.baseTestName, m_state.sortClause);
            m_set->refresh();
            break;
        } catch (const DbError& e) {
            // The set keeps the source it showed (an unknown clause never got in).
            try {
                // A second failure while putting the old source back is swallowed, so that the
                // first one decides what happens next.
                m_set->setSource(oldTest, oldClause);
            } catch (const DbError&) {
            }
            // The question being edited was deleted or changed elsewhere: the
            // editor's own handling first; the order applies once nothing of it
            // is left to save.
            if (dynamic_cast<const QuestionGone*>(&e)) {
                // The result is of no use here, since handleFailedSave() returns false for a
                // deleted question even though its text has been dealt with. The loop simply tries
                // the order again.
                saveFailed(e);
                continue;
            }
            if (dynamic_cast<const SaveConflict*>(&e)) {
                // True only when the user's text was stored over the other one. Taking the stored
                // text or going on editing both end in the message that the order was not applied.
                if (saveFailed(e))
                    continue;
                throw DbError(text(kOrderNotApplied));
            }
            // The inner handler has finished by now, so this passes on the failure of the reading,
            // not one from putting the source back.
            throw;
        }
    }
    showRecord();
}

// Registers a window that showRecord() keeps up to date and runClosingDuties() closes. The list
// does not own its windows; entries whose window has been deleted are removed first, so it does
// not grow with each opening.
void FrmEdit::track(QWidget* window) {
    m_children.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    m_children << window;
}

void FrmEdit::showFailure(const QString& message) {
    m_ui.error(message);
}

void FrmEdit::showLengthLimited(int maxLength) {
    m_ui.message(text(kLengthLimited).arg(maxLength), UserInteraction::Buttons::Ok,
                 UserInteraction::Icon::Warning);
}

// ---- Pointer, pop-up menu
// ---------------------------------------------------------------------------

bool FrmEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        // After the click has finished: the modal viewer must not swallow its release.
        QMetaObject::invokeMethod(this, &FrmEdit::viewPicture, Qt::QueuedConnection);
        return true;
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // Only the command buttons carry a tip. For other widgets the property is invalid and
        // lblBut keeps its text at this step.
        const QVariant tip = watched->property(kTipProperty);
        if (tip.isValid())
            lblBut->setText(tip.toString());
    }
    // Entering a background widget is not enough to empty the tips; it takes a move over it. The
    // command buttons lack this property, so a move across one keeps its tip.
    if (event->type() == QEvent::MouseMove && watched->property(kBackgroundProperty).toBool())
        clearTips();
    // Hands the event on to its widget, since the filter only watches here.
    return QWidget::eventFilter(watched, event);
}

// Covers the parts of the window that no child lies over; moves over the labels and frames come
// through eventFilter().
void FrmEdit::mouseMoveEvent(QMouseEvent* event) {
    clearTips();
    QWidget::mouseMoveEvent(event);
}

// The main window has a tip label of its own, which is emptied together with this one.
void FrmEdit::clearTips() {
    lblBut->clear();
    m_main.lblTip->clear();
}

void FrmEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Only the window's background has the pop-up menu: a right-click on a
    // button (which passes the event on) opens nothing.
    const QWidget* under = childAt(event->pos());
    // childAt() gives null where no child lies under the pointer, which counts as background too.
    // An ignored event goes on to the parent widget.
    if (under && !under->property(kBackgroundProperty).toBool()) {
        event->ignore();
        return;
    }
    mnuPopup->popup(event->globalPos());
    event->accept();
}

// ---- Closing
// ----------------------------------------------------------------------------------------

void FrmEdit::exitCommand() {
    // Only this button asks first; the Close File menu item goes straight to closeWindow(). In
    // both cases closeEvent() still sees to unsaved edits.
    if (m_ui.confirm(text(Mditb::kClosingQuestion)))
        closeWindow();
}

// Returns false when closeEvent() refused. Inside an MDI area the sub-window has to be closed, as
// closing the editor alone would leave its frame standing. Calling it again after the editor has
// closed does nothing and returns true.
bool FrmEdit::closeWindow() {
    if (m_closed)
        return true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->close();
    return close();
}

// True means that closing may go on. The handlers for QuestionGone and SaveConflict have to stand
// before the one for DbError, which would catch both of them as their base class.
bool FrmEdit::saveBeforeClosing() {
    if (!m_set)
        return true;
    BusyCursor busy;
    try {
        m_set->save();
        return true;
    } catch (const QuestionGone& gone) {
        busy.restore();
        saving::offerUnsaved(m_ui, gone); // nothing is left to save
        return true;
    } catch (const SaveConflict& conflict) {
        // Only a successful overwrite lets the window close. If the user takes the stored text,
        // the editor stays open and shows it.
        busy.restore();
        // else the editor stays open on the question
        return saving::resolveConflict(*m_set, m_ui, conflict, [this] { showRecord(); });
    } catch (const DbError& e) {
        busy.restore();
        // For any other failure, such as a lock held elsewhere, the user decides: Ok gives up the
        // edits and closes, any other answer keeps the editor open.
        return m_ui.message(e.message() + QStringLiteral("\n\n") + text(kDiscardOnClose),
                            UserInteraction::Buttons::OkCancel,
                            UserInteraction::Icon::Warning) == UserInteraction::Answer::Ok;
    }
}

void FrmEdit::closeEvent(QCloseEvent* event) {
    // The duties have run already and the set is gone, so a second close is simply accepted.
    if (m_closed) {
        event->accept();
        return;
    }
    if (!saveBeforeClosing()) {
        event->ignore();
        return;
    }
    runClosingDuties();
    event->accept();
}

void FrmEdit::runClosingDuties() {
    // Set first, so that a request to close that arrives while the child windows are closing finds
    // the work under way and does not start it again.
    m_closed = true;
    // The child windows edit the same set, so they are closed while it still exists. One that sits
    // in an MDI sub-window is closed through that sub-window.
    for (const QPointer<QWidget>& w : std::as_const(m_children))
        if (w) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            else
                w->close();
        }
    m_children.clear();
    Image1->clear();
    // From here on questionSet() throws and the handlers find no set to work on.
    m_set.reset();
    m_state.editorReady = false;
    // Called last, when the set is gone and editorReady is false, so the main window finds the
    // shared state already settled.
    m_main.fileClosed();
}

} // namespace tobrin
