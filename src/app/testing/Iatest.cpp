#include "testing/Iatest.h"

#include "authoring/PictureViewers.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/ProgramIcon.h"
#include "data/DbError.h"
#include "testing/Grading.h"
#include "testing/TakingSteps.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tobrin {

namespace {

constexpr int kReadablePointSize = 12;
const char* const kLetters[5] = {"A", "B", "C", "D", "E"};

// Gives a control its objectName and its accessible name.
template <class W> W* named(W* widget, const QString& name, const QString& accessible) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessible);
    return widget;
}

QLabel* plainLabel(const QString& name, const QString& caption, const QString& accessible,
                   QWidget* parent) {
    auto* l = named(new QLabel(caption, parent), name, accessible);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(const QString& name, const QString& caption, const QString& accessible,
                    QWidget* parent) {
    auto* b = named(new QPushButton(caption, parent), name, accessible);
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* readOnlyBox(const QString& name, const QString& accessible, QWidget* parent) {
    auto* box = named(new QPlainTextEdit(parent), name, accessible);
    box->setReadOnly(true);
    // A text only to read takes no Tab stop; a click puts the cursor in it, for
    // the arrow keys to scroll it, and Tab leaves it again.
    box->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setTabChangesFocus(true);
    return box;
}

// The height of a read-only box that shows `lines` lines of its own font.
int linesHigh(const QPlainTextEdit* box, int lines) {
    return box->fontMetrics().lineSpacing() * lines + 2 * box->frameWidth() +
           int(box->document()->documentMargin() * 2) + 4;
}

// An answer option that does not check itself when clicked: the window checks
// it once the answer is committed, so an option never shows as given before it
// is in the results database. The arrow keys only move between the options of
// its group; Space (as a click) or Enter commits the one that has the focus.
class AnswerOption : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}

    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            if (plain) {
                moveAmongOptions(-1);
                return;
            }
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (plain) {
                moveAmongOptions(1);
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (plain && !event->isAutoRepeat()) {
                click();
                return;
            }
            break;
        default:
            break;
        }
        QRadioButton::keyPressEvent(event);
    }

private:
    // Moves the focus to the shown option `step` places on, stopping at the ends.
    void moveAmongOptions(int step) {
        if (!group())
            return;
        QList<QAbstractButton*> shown;
        for (QAbstractButton* b : group()->buttons()) {
            if (!b->isHidden() && b->isEnabled())
                shown << b;
        }
        const qsizetype at = shown.indexOf(this);
        const qsizetype to = at + step;
        if (at >= 0 && to >= 0 && to < shown.size())
            shown.at(to)->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

Iatest::Iatest(ProgramState& state, const QString& selectedEntry, const QString& typedId,
               UserInteraction& ui, QWidget* parent, testing::UniformSource draw,
               std::chrono::milliseconds patience, testing::PracticeClock clock,
               testing::WallClock wallClock)
    : QDialog(parent), m_state(state), m_ui(ui),
      m_practice(testing::PracticeSettings::from(state), clock), m_typed(std::move(clock)) {
    setObjectName(QStringLiteral("iatest"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    setModal(true);
    setWindowTitle(QStringLiteral("Test: ") + selectedEntry + QStringLiteral("    Student: ") +
                   typedId);
    buildControls();
    openTaking(selectedEntry, typedId, std::move(draw), patience, std::move(wallClock));
    // Sized once the navigation in use is known.
    fitToFont();
    resize(640, 480);
    centreOnFirstShow(this);
}

QWidget* Iatest::buildMultiPanel() {
    pMulti = named(new QWidget(this), QStringLiteral("pMulti"),
                   QStringLiteral("Multiple choice answers"));
    auto* grid = new QGridLayout(pMulti);
    grid->setContentsMargins(0, 0, 0, 0);
    m_corrGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        const QString letter = QLatin1String(kLetters[i]);
        // Each option is named with its text as each question is shown ("A, Berlin").
        optCorr[i] = named(new AnswerOption(QStringLiteral("&") + letter, pMulti),
                           QStringLiteral("optCorr(%1)").arg(i), letter);
        m_corrGroup->addButton(optCorr[i], i);
        txtChoice[i] = readOnlyBox(QStringLiteral("txt") + letter,
                                   QStringLiteral("Text of answer ") + letter, pMulti);
        // Heights follow the box's font (Change Font), once it has settled.
        txtChoice[i]->installEventFilter(this);
        grid->addWidget(optCorr[i], i, 0, Qt::AlignTop);
        grid->addWidget(txtChoice[i], i, 1);
        connect(optCorr[i], &QRadioButton::clicked, this, [this, i] { answered(optCorr[i]); });
        // A click on the answer's text chooses it as a click on its letter does.
        txtChoice[i]->viewport()->installEventFilter(this);
    }
    grid->setColumnStretch(1, 1);
    // Spare height goes below the last option, not between them.
    grid->setRowStretch(5, 1);
    return pMulti;
}

QWidget* Iatest::buildTrueFalsePanel() {
    pTF = named(new QWidget(this), QStringLiteral("pTF"), QStringLiteral("True or false answers"));
    // The options sit where the first multiple-choice answer would, right under
    // the question; the spare height stays below them.
    auto* column = new QVBoxLayout(pTF);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    column->addStretch(1);
    m_tfGroup = new QButtonGroup(this);
    const QString captions[2] = {QStringLiteral("&True"), QStringLiteral("&False")};
    const QString accessible[2] = {QStringLiteral("True"), QStringLiteral("False")};
    for (int i = 0; i < 2; ++i) {
        optTF[i] = named(new AnswerOption(captions[i], pTF), QStringLiteral("optTF(%1)").arg(i),
                         accessible[i]);
        m_tfGroup->addButton(optTF[i], i);
        row->addWidget(optTF[i]);
        connect(optTF[i], &QRadioButton::clicked, this, [this, i] { answered(optTF[i]); });
    }
    row->addStretch();
    return pTF;
}

QWidget* Iatest::buildShortAnswerPanel() {
    pSAE = named(new QWidget(this), QStringLiteral("pSAE"), QStringLiteral("Short answer"));
    auto* col = new QVBoxLayout(pSAE);
    col->setContentsMargins(0, 0, 0, 0);
    // Alt+E reaches the box from anywhere in the window: a new question puts
    // the keyboard on Next.
    auto* label = new QLabel(QLatin1Char('&') + QString::fromLatin1(kSaeLabel), pSAE);
    label->setObjectName(QStringLiteral("lblAns"));
    label->setTextFormat(Qt::PlainText);
    txtAns = named(new QPlainTextEdit(pSAE), QStringLiteral("txtAns"), QStringLiteral("Answer"));
    txtAns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Enter types a line break (the grading asks about it); Tab moves on.
    txtAns->setTabChangesFocus(true);
    label->setBuddy(txtAns);
    connect(txtAns, &QPlainTextEdit::textChanged, this, &Iatest::answerTyped);
    col->addWidget(label);
    col->addWidget(txtAns, 1);
    return pSAE;
}

void Iatest::buildControls() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setAccessibleName(QStringLiteral("Menu"));
    mnuOptions = menuBar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuFont = mnuOptions->addAction(QStringLiteral("Change &Font"), this, &Iatest::changeFont);
    mnuFont->setObjectName(QStringLiteral("mnuFont"));
    mnuAutoOn = mnuOptions->addAction(QStringLiteral("&Auto Advance to Next Question"), this,
                                      [this] { m_autoAdvance = true; });
    mnuAutoOn->setObjectName(QStringLiteral("mnuAutoOn"));
    mnuAutoOff = mnuOptions->addAction(QStringLiteral("Turn Auto Advance &OFF"), this,
                                       [this] { m_autoAdvance = false; });
    mnuAutoOff->setObjectName(QStringLiteral("mnuAutoOff"));

    txtQuestion = new QTextEdit(this);
    txtQuestion->setObjectName(QStringLiteral("txtQuestion"));
    txtQuestion->setAccessibleName(QStringLiteral("Question"));
    txtQuestion->setReadOnly(true);
    txtQuestion->setAcceptRichText(false);
    txtQuestion->setTabChangesFocus(true);
    txtQuestion->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Only to read: no Tab stop; a click lets the arrow keys scroll it.
    txtQuestion->setFocusPolicy(Qt::ClickFocus);
    txtQuestion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtQuestion->installEventFilter(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(160, 120);
    Image1->installEventFilter(this);
    showPicture({}); // empty: no Tab stop until a question has a picture

    // Practice feedback controls, hidden until used.
    cmdInfo =
        button(QStringLiteral("cmdInfo"), QStringLiteral("&Hint"), QStringLiteral("Hint"), this);
    txtNotes = readOnlyBox(QStringLiteral("txtNotes"), QStringLiteral("Hint"), this);
    txtCorrect = readOnlyBox(QStringLiteral("txtCorrect"), QStringLiteral("Correct answer"), this);
    // Each light carries a mark and a word as well as its colour, so that it
    // reads the same to a student who cannot tell red from green.
    const QString lights[2] = {QStringLiteral("Right"), QStringLiteral("Wrong")};
    const QString marks[2] = {QStringLiteral("\u2714 Right"), QStringLiteral("\u2718 Wrong")};
    const char* const styles[2] = {"color: black; background-color: #3cd33c;",
                                   "color: white; background-color: #d42020;"};
    for (int i = 0; i < 2; ++i) {
        imgLight[i] = plainLabel(QStringLiteral("imgLight(%1)").arg(i), marks[i], lights[i], this);
        imgLight[i]->setAlignment(Qt::AlignCenter);
        imgLight[i]->setStyleSheet(QLatin1String(styles[i]) +
                                   QStringLiteral("font-weight: bold; border-radius: 6px; "
                                                  "padding: 4px 10px;"));
    }
    lblTime = plainLabel(QStringLiteral("lblTime"), testing::clockText(0),
                         QString::fromLatin1(testing::kClockMeaning), this);
    lblTime->setToolTip(QString::fromLatin1(testing::kClockMeaning));
    // Readable at a glance: large white figures on a dark ground.
    QFont timeFont = lblTime->font();
    timeFont.setPointSize(std::max(timeFont.pointSize(), kReadablePointSize) + 8);
    timeFont.setBold(true);
    lblTime->setFont(timeFont);
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setStyleSheet(QStringLiteral(
        "color: white; background-color: #1e1e1e; border-radius: 6px; padding: 2px 10px;"));
    lblTime->setMinimumWidth(lblTime->fontMetrics().horizontalAdvance(testing::clockText(9999)) +
                             20);
    // The time limit: the time left beside Finish, the warning across the window.
    lblTimeLeft = plainLabel(QStringLiteral("lblTimeLeft"), testing::timeLeftText(0),
                             testing::timeLeftText(0), this);
    lblTimeLeft->setToolTip(QString::fromLatin1(testing::kTimeLeftMeaning));
    lblTimeLeft->setAccessibleDescription(QString::fromLatin1(testing::kTimeLeftMeaning));
    QFont leftFont = lblTimeLeft->font();
    leftFont.setPointSize(std::max(leftFont.pointSize(), kReadablePointSize) + 2);
    leftFont.setBold(true);
    lblTimeLeft->setFont(leftFont);
    lblTimeLeft->setMinimumWidth(
        lblTimeLeft->fontMetrics().horizontalAdvance(testing::timeLeftText(99 * 3600 + 3599)) + 8);
    lblTimeWarning =
        plainLabel(QStringLiteral("lblTimeWarning"), QString::fromLatin1(testing::kOneMinuteLeft),
                   QString::fromLatin1(testing::kOneMinuteLeft), this);
    lblTimeWarning->setWordWrap(true);
    lblTimeWarning->setStyleSheet(QStringLiteral(
        "color: black; background-color: #ffd54f; font-weight: bold; border-radius: 6px; "
        "padding: 4px 10px;"));
    m_limitTimer = new QTimer(this);
    m_limitTimer->setObjectName(QStringLiteral("tmrTimeLimit"));
    m_limitTimer->setInterval(1000);
    connect(m_limitTimer, &QTimer::timeout, this, &Iatest::limitTick);
    lblTimeLeft->hide();
    lblTimeWarning->hide();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("tmrClock"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &Iatest::clockTick);
    m_typingTimer = new QTimer(this);
    m_typingTimer->setObjectName(QStringLiteral("tmrTyping"));
    m_typingTimer->setSingleShot(true);
    connect(m_typingTimer, &QTimer::timeout, this, &Iatest::typingPaused);
    connect(cmdInfo, &QPushButton::clicked, this, &Iatest::showHint);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdInfo, txtNotes, txtCorrect, imgLight[0],
                                                      imgLight[1], lblTime})
        w->hide();

    cmdPrev = button(QStringLiteral("cmdPrev"), QStringLiteral("&Previous"),
                     QStringLiteral("Previous"), this);
    lblRec = plainLabel(QStringLiteral("lblRec"), {}, QStringLiteral("Question number"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("&Next Question"),
                     QStringLiteral("Next Question"), this);

    recNavigator =
        named(new QWidget(this), QStringLiteral("recNavigator"), QStringLiteral("Questions"));
    auto* nav = new QHBoxLayout(recNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    recFirst = button(QStringLiteral("recFirst"), QStringLiteral("|<"),
                      QStringLiteral("First question"), recNavigator);
    recPrevious = button(QStringLiteral("recPrevious"), QStringLiteral("<"),
                         QStringLiteral("Previous question"), recNavigator);
    recCaption = plainLabel(QStringLiteral("recCaption"), {}, QStringLiteral("Question number"),
                            recNavigator);
    recCaption->setAlignment(Qt::AlignCenter);
    recCaption->setMinimumWidth(120);
    recNext = button(QStringLiteral("recNext"), QStringLiteral(">"),
                     QStringLiteral("Next question"), recNavigator);
    recLast = button(QStringLiteral("recLast"), QStringLiteral(">|"),
                     QStringLiteral("Last question"), recNavigator);
    for (QPushButton* b : {recFirst, recPrevious, recNext, recLast})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral(">|")) + 24);
    nav->addWidget(recFirst);
    nav->addWidget(recPrevious);
    nav->addWidget(recCaption);
    nav->addWidget(recNext);
    nav->addWidget(recLast);
    cmdPrevN = button(QStringLiteral("cmdPrevN"), QStringLiteral("&Previous"),
                      QStringLiteral("Previous"), this);
    cmdNextN = button(QStringLiteral("cmdNextN"), QStringLiteral("&Next Question"),
                      QStringLiteral("Next Question"), this);
    // Alt+F answers "&False"; Finish takes Alt+I.
    cmdFinish = button(QStringLiteral("cmdFinish"), QStringLiteral("F&inish"),
                       QStringLiteral("Finish"), this);

    QFont readable = font();
    readable.setPointSize(std::max(readable.pointSize(), kReadablePointSize));
    setFont(readable);

    auto* top = new QHBoxLayout;
    top->addWidget(txtQuestion, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(Image1);
    auto* lightsRow = new QHBoxLayout;
    lightsRow->addWidget(imgLight[0]);
    lightsRow->addWidget(imgLight[1]);
    lightsRow->addWidget(lblTime);
    lightsRow->addStretch();
    side->addLayout(lightsRow);
    side->addWidget(cmdInfo);
    side->addStretch();
    top->addLayout(side);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdPrev);
    bottom->addWidget(lblRec);
    bottom->addWidget(cmdNext);
    bottom->addWidget(recNavigator);
    bottom->addWidget(cmdPrevN);
    bottom->addWidget(cmdNextN);
    bottom->addStretch();
    bottom->addWidget(lblTimeLeft);
    bottom->addWidget(cmdFinish);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top, 2);
    layout->addWidget(buildMultiPanel(), 3);
    layout->addWidget(buildTrueFalsePanel(), 3);
    layout->addWidget(buildShortAnswerPanel(), 2);
    layout->addWidget(txtCorrect);
    layout->addWidget(txtNotes);
    layout->addWidget(lblTimeWarning);
    layout->addLayout(bottom);
    pMulti->hide();
    pTF->hide();
    pSAE->hide();

    // Tab goes from the answers straight to the commands; the read-only texts
    // and an empty picture take no Tab stop, and the navigator comes last.
    const QList<QWidget*> tabOrder{optCorr[0],  optCorr[1], optCorr[2], optCorr[3], optCorr[4],
                                   optTF[0],    optTF[1],   txtAns,     cmdInfo,    cmdPrev,
                                   cmdNext,     cmdPrevN,   cmdNextN,   cmdFinish,  recFirst,
                                   recPrevious, recNext,    recLast,    Image1};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    m_refit = new QTimer(this);
    m_refit->setSingleShot(true);
    m_refit->setInterval(0);
    connect(m_refit, &QTimer::timeout, this, &Iatest::fitToFont);

    connect(cmdNext, &QPushButton::clicked, this, &Iatest::nextQuestion);
    connect(cmdNextN, &QPushButton::clicked, this, &Iatest::nextQuestion);
    connect(cmdPrev, &QPushButton::clicked, this, &Iatest::previousQuestion);
    connect(cmdPrevN, &QPushButton::clicked, this, &Iatest::previousQuestion);
    connect(recFirst, &QPushButton::clicked, this, [this] { moveToPosition(1); });
    connect(recPrevious, &QPushButton::clicked, this, [this] { moveToPosition(m_index - 1); });
    connect(recNext, &QPushButton::clicked, this, [this] { moveToPosition(m_index + 1); });
    connect(recLast, &QPushButton::clicked, this, [this] {
        if (m_taking)
            moveToPosition(m_taking->setSize());
    });
    connect(cmdFinish, &QPushButton::clicked, this, &Iatest::finish);
}

void Iatest::openTaking(const QString& selectedEntry, const QString& typedId,
                        testing::UniformSource draw, std::chrono::milliseconds patience,
                        testing::WallClock wallClock) {
    try {
        BusyCursor busy;
        m_taking.emplace(m_state, selectedEntry, typedId, std::move(draw), patience,
                         testing::Taking::BeforeOpening{}, std::move(wallClock));
    } catch (const DbError& e) {
        m_ui.error(e.message());
        m_mayClose = true;
        m_closeOnShow = true;
        return;
    }
    setNavigation(m_taking->randomMode() == QLatin1String("n"));
    if (const auto& over = m_taking->finishedOnOpening()) {
        // Taken up again after its time ran out: finished already.
        QString text = QString::fromLatin1(testing::kTimeWasUp);
        if (!m_state.hideScore)
            text += QStringLiteral("\n\n") + testing::scoreMessage(*over);
        m_ui.message(text);
        m_over = true;
        m_mayClose = true;
        m_closeOnShow = true;
        return;
    }
    startTimeLimit();
    if (!m_taking->hasSet()) {
        // The taking stays open; only Finish ends it.
        m_ui.error(m_taking->setFailure());
        return;
    }
    try {
        showQuestion(1);
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

void Iatest::setNavigation(bool byList) {
    recNavigator->setVisible(byList);
    cmdPrevN->setVisible(byList);
    cmdNextN->setVisible(byList);
    cmdPrev->setVisible(!byList);
    lblRec->setVisible(!byList);
    cmdNext->setVisible(!byList);
}

void Iatest::showStoredChoice() {
    // The options never check themselves (AnswerOption), and an exclusive group
    // unchecks the previous option through that same step: so every option is
    // set here, and exactly the stored answer shows as marked.
    int corr = -1;
    int truth = -1;
    if (m_taking && m_taking->hasCurrent()) {
        const testing::ShownQuestion& shown = m_taking->current();
        (shown.question.isType("tf") ? truth : corr) = testing::storedChoice(shown);
    }
    for (auto [group, checked] : {std::pair{m_corrGroup, corr}, std::pair{m_tfGroup, truth}}) {
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(group->id(b) == checked);
        group->setExclusive(true);
    }
}

void Iatest::showQuestion(int index) {
    practiceReset();
    txtCorrect->hide();
    txtNotes->hide();

    m_busy = true;
    const testing::ShownQuestion* shown = nullptr;
    try {
        shown = &m_taking->show(index);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_index = index;
    const testing::TestQuestion& q = shown->question;
    const bool multi = q.isType("mc");
    const bool truth = q.isType("tf");
    const bool shortAnswer = q.isType("sa");
    txtQuestion->setPlainText(q.question);
    const int offered = q.offeredChoices();
    for (int i = 0; i < 5; ++i) {
        const QString& answer = q.answers[static_cast<size_t>(i)];
        txtChoice[i]->setPlainText(answer);
        optCorr[i]->setAccessibleName(testing::answerOptionName(i, answer));
        optCorr[i]->setVisible(i < offered);
        txtChoice[i]->setVisible(i < offered);
    }
    if (shortAnswer)
        txtAns->clear();
    pMulti->setVisible(multi);
    pTF->setVisible(truth);
    pSAE->setVisible(shortAnswer);

    showStoredChoice();
    if (shortAnswer && !shown->response.answer.isNull()) {
        txtAns->setPlainText(shown->response.answer.toString());
        txtAns->moveCursor(QTextCursor::End); // typing goes on where the answer ends
    }
    m_typingTimer->stop();
    m_typed.forget();
    showPicture(q.picName.toString());

    m_busy = false;
    if (isVisible())
        (cmdNext->isHidden() ? cmdNextN : cmdNext)->setFocus();
    recCaption->setText(QStringLiteral("Rec# %1 of %2")
                            .arg(shown->listPosition)
                            .arg(m_taking->questions().listSize()));
    lblRec->setText(QStringLiteral("%1 of %2").arg(index).arg(m_taking->setSize()));
    practiceStart();
}

void Iatest::showPicture(const QString& path) {
    m_picture = path;
    Image1->clear();
    Image1->setToolTip(QString());
    // An empty frame is nothing to reach: only a picture takes a Tab stop.
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->setAccessibleName(QStringLiteral("No picture"));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        Image1->setToolTip(QStringLiteral("Picture not found: %1").arg(path));
        Image1->setAccessibleName(Image1->toolTip());
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    Image1->setPixmap(QPixmap::fromImage(image.scaled(
        Image1->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Image1->setAccessibleName(QStringLiteral("Picture (double-click or Enter for full size)"));
    Image1->setFocusPolicy(Qt::StrongFocus);
}

void Iatest::fitToFont() {
    // Every answer line shows whole in the box's own font: one line at least,
    // three before the box scrolls.
    for (QPlainTextEdit* box : txtChoice) {
        box->setMinimumHeight(linesHigh(box, 1));
        box->setMaximumHeight(linesHigh(box, 3));
    }
    txtCorrect->setFixedHeight(linesHigh(txtCorrect, 2));
    txtNotes->setFixedHeight(linesHigh(txtNotes, 4));
    holdRoomForEverything();
}

void Iatest::holdRoomForEverything() {
    // The window's least size is that of its fullest state: the tallest answer
    // panel with every option, with whatever practice help the taking can show
    // (the correct answer, the hint, a light, the clock). Revealing them then
    // never makes the window grow (off the centre of the screen), and it never
    // has to shrink back.
    QWidget* const panels[3] = {pMulti, pTF, pSAE};
    QList<QWidget*> varying{pMulti, pTF, pSAE};
    for (int i = 0; i < 5; ++i)
        varying << optCorr[i] << txtChoice[i];
    const testing::PracticeSettings& may = m_practice.settings();
    if (may.mayRevealAnswer())
        varying << txtCorrect;
    if (may.mayHint())
        varying << cmdInfo << txtNotes;
    if (may.mayLight())
        varying << imgLight[1];
    if (may.mayShowClock())
        varying << lblTime;
    if (m_taking && m_taking->timeLimit())
        varying << lblTimeLeft << lblTimeWarning;
    QList<bool> wasHidden;
    for (QWidget* w : varying)
        wasHidden << w->isHidden();
    // Hiding a panel for a moment moves the focus out of it: it comes back.
    const QPointer<QWidget> focused = focusWidget();
    QSize least;
    for (QWidget* panel : panels) {
        for (QWidget* w : varying)
            w->setVisible(w == panel ||
                          std::find(std::begin(panels), std::end(panels), w) == std::end(panels));
        layout()->invalidate();
        least = least.expandedTo(layout()->totalMinimumSize());
    }
    for (qsizetype i = 0; i < varying.size(); ++i)
        varying.at(i)->setVisible(!wasHidden.at(i));
    layout()->invalidate();
    if (focused && focused != focusWidget())
        focused->setFocus(Qt::OtherFocusReason);

    const QSize before = size();
    setMinimumSize(least); // explicit: what is shown no longer sets it
    if (isVisible() && size() != before)
        centreNow(this);
}

void Iatest::leaveShortAnswer() {
    if (!m_taking || !m_taking->hasCurrent())
        return;
    m_typingTimer->stop();
    const QString typed = txtAns->toPlainText();
    // On failure the box keeps what was typed and the student stays on it.
    const auto grade = m_taking->storeShortAnswer(typed, [this] {
        return m_ui.message(QString::fromLatin1(testing::kControlCharQuestion),
                            UserInteraction::Buttons::YesNo,
                            UserInteraction::Icon::Question) == UserInteraction::Answer::Yes;
    });
    if (grade && grade->answer != typed) {
        m_busy = true; // the graded text is not typing
        txtAns->setPlainText(grade->answer);
        m_busy = false;
    }
    m_typed.forget();
}

void Iatest::answerTyped() {
    if (m_busy || !m_taking || !m_taking->hasCurrent())
        return;
    m_typed.edited(txtAns->toPlainText());
    m_typingTimer->start(m_typed.untilDue());
}

void Iatest::typingPaused() {
    m_typingTimer->stop();
    if (m_busy || !m_taking)
        return;
    // A failure stays quiet here; leaving the question stores the text again
    // and reports it.
    m_typed.saveIfDue(*m_taking);
    const std::chrono::milliseconds left = m_typed.untilDue();
    if (left > std::chrono::milliseconds(0))
        m_typingTimer->start(left);
}

void Iatest::moveTo(int index, bool reportRcount) {
    if (endIfTimeIsUp())
        return;
    try {
        leaveShortAnswer();
    } catch (const DbError& e) {
        // The typed answer was not stored: stay on the question, text in the box.
        m_ui.error(e.message());
        return;
    }
    if (m_over) // the time ran out while a question about the answer waited
        return;
    try {
        showQuestion(index);
    } catch (const DbError& e) {
        QString text = e.message();
        if (reportRcount)
            text += QStringLiteral("\nrcount ") + QString::number(index + 1);
        m_ui.error(text);
    }
}

void Iatest::nextQuestion() {
    if (!m_taking)
        return;
    if (const auto to = testing::nextIndex(*m_taking, m_index))
        moveTo(*to, m_taking->randomMode() != QLatin1String("n"));
}

void Iatest::previousQuestion() {
    if (!m_taking)
        return;
    if (const auto to = testing::previousIndex(*m_taking, m_index))
        moveTo(*to, m_taking->randomMode() != QLatin1String("n"));
}

void Iatest::moveToPosition(int index) {
    if (!m_taking)
        return;
    if (const auto to = testing::positionIndex(*m_taking, m_index, index))
        moveTo(*to, false);
}

void Iatest::answered(QRadioButton* option) {
    if (m_busy || !m_taking || !m_taking->hasCurrent() || endIfTimeIsUp())
        return;
    const bool truth = option == optTF[0] || option == optTF[1];
    if (!m_taking->current().question.isType(truth ? "tf" : "mc"))
        return; // an option of a panel the question does not use
    int index = truth ? (option == optTF[0] ? 0 : 1) : -1;
    for (int i = 0; i < 5; ++i) {
        if (option == optCorr[i])
            index = i;
    }
    const std::optional<QString> letter =
        testing::choiceLetter(m_taking->current().question, index);
    if (!letter)
        return; // an option the question does not offer
    bool right = false;
    try {
        BusyCursor busy;
        right = m_taking->answerChoice(*letter).isRight == QLatin1String("Y");
    } catch (const DbError& e) {
        // Not recorded: the stored answer stays the one marked.
        showStoredChoice();
        m_ui.error(e.message());
        return;
    }
    showStoredChoice();
    practiceAfterAnswer(right);
    if (m_autoAdvance)
        nextQuestion();
}

void Iatest::finish() {
    if (!m_taking) {
        closeTaking(QDialog::Rejected);
        return;
    }
    if (endIfTimeIsUp())
        return;
    try {
        leaveShortAnswer();
    } catch (const DbError& e) {
        // The last typed answer is not stored: the test is not over.
        m_ui.error(e.message());
        return;
    }
    try {
        const UserInteraction::Answer sure =
            m_ui.message(QString::fromLatin1(testing::kFinishQuestion),
                         UserInteraction::Buttons::YesNo, UserInteraction::Icon::Question);
        // The time may have run out while the question waited: then it is over already.
        if (m_over || endIfTimeIsUp() || sure != UserInteraction::Answer::Yes)
            return;
        testing::FinishResult result;
        {
            BusyCursor busy;
            result = m_taking->finish();
        }
        if (!m_state.hideScore)
            m_ui.message(testing::scoreMessage(result));
        closeTaking(QDialog::Accepted);
    } catch (const DbError& e) {
        m_ui.error(e.message());
        closeTaking(QDialog::Rejected);
    }
}

void Iatest::closeTaking(int result) {
    m_clockTimer->stop();
    m_typingTimer->stop();
    m_limitTimer->stop();
    m_mayClose = true;
    // Ended before it was ever shown (its time ran out as it opened): it
    // closes again as soon as it is shown.
    if (!isVisible())
        m_closeOnShow = true;
    done(result);
}

void Iatest::startTimeLimit() {
    if (!m_taking || !m_taking->timeLimit())
        return;
    lblTimeLeft->show();
    limitTick();
    if (!m_over)
        m_limitTimer->start();
}

void Iatest::limitTick() {
    if (!m_taking || m_over)
        return;
    const std::optional<qint64> left = m_taking->secondsLeft();
    if (!left)
        return;
    const QString text = testing::timeLeftText(*left);
    lblTimeLeft->setText(text);
    lblTimeLeft->setAccessibleName(text);
    switch (m_watch.check(*left)) {
    case testing::TimeWatch::Event::OneMinuteLeft: {
        // Said once, without stopping anything: a line that appears and is
        // announced, never a box to close.
        lblTimeWarning->show();
        QAccessibleEvent alert(lblTimeWarning, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
        emit timeWarned();
        break;
    }
    case testing::TimeWatch::Event::TimeUp:
        timeIsUp();
        break;
    case testing::TimeWatch::Event::None:
        break;
    }
}

bool Iatest::endIfTimeIsUp() {
    if (m_over)
        return true;
    if (!m_taking || !m_taking->timeIsUp())
        return false;
    timeIsUp();
    return true;
}

void Iatest::timeIsUp() {
    if (m_over)
        return;
    m_over = true;
    m_limitTimer->stop();
    m_typingTimer->stop();
    m_clockTimer->stop();
    lblTimeLeft->setText(testing::timeLeftText(0));
    lblTimeLeft->setAccessibleName(lblTimeLeft->text());
    // The answer typed on the screen is stored and graded as leaving the
    // question stores it; nothing asks whether the student is finished.
    std::optional<QString> typed;
    if (m_taking->hasCurrent() && m_taking->current().question.isType("sa"))
        typed = txtAns->toPlainText();
    try {
        testing::FinishResult result;
        {
            BusyCursor busy;
            result = m_taking->finishAtTimeUp(typed);
        }
        QString text = QString::fromLatin1(testing::kTimeIsUp);
        if (!m_state.hideScore)
            text += QStringLiteral("\n\n") + testing::scoreMessage(result);
        m_ui.message(text);
        closeTaking(QDialog::Accepted);
    } catch (const DbError& e) {
        // The taking stays unfinished: taken up again, it is finished at once.
        m_ui.error(e.message());
        closeTaking(QDialog::Rejected);
    }
}

void Iatest::practiceReset() {
    m_practice.reset();
    showPractice();
}

void Iatest::practiceStart() {
    m_practice.questionShown(testing::practiceQuestion(m_taking->current()));
    showPractice();
}

void Iatest::practiceAfterAnswer(bool right) {
    m_practice.choiceAnswered(right);
    showPractice();
}

void Iatest::showHint() {
    m_practice.hintPressed();
    showPractice();
}

void Iatest::clockTick() {
    m_practice.tick();
    showPractice();
}

void Iatest::showPractice() {
    using Light = testing::PracticeFeedback::Light;
    const testing::PracticeFeedback& p = m_practice;
    cmdInfo->setVisible(p.hintButtonShown());
    if (p.notesShown())
        txtNotes->setPlainText(p.notesText());
    txtNotes->setVisible(p.notesShown());
    if (p.correctShown())
        txtCorrect->setPlainText(p.correctText());
    txtCorrect->setVisible(p.correctShown());
    imgLight[0]->setVisible(p.light() == Light::Right);
    imgLight[1]->setVisible(p.light() == Light::Wrong);
    lblTime->setText(p.timeText());
    lblTime->setVisible(p.timeShown());
    if (!p.clockRunning())
        m_clockTimer->stop();
    else if (!m_clockTimer->isActive())
        m_clockTimer->start();
}

void Iatest::changeFont() {
    // The dialog opens at the font the boxes show; Cancel leaves them so.
    QFont f = txtQuestion->font();
    const auto chosen =
        m_ui.font({f.family(), f.pointSize(), f.bold()}, QStringLiteral("Change Font"));
    if (!chosen)
        return;
    if (!chosen->family.isEmpty())
        f.setFamily(chosen->family);
    if (chosen->pointSize > 0)
        f.setPointSize(chosen->pointSize);
    f.setBold(chosen->bold);
    txtQuestion->setFont(f);
    for (QPlainTextEdit* box : txtChoice)
        box->setFont(f);
}

void Iatest::showFullPicture() {
    if (m_picture.isEmpty())
        return;
    auto* viewer = new Frmwholetst(m_picture, m_ui, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

bool Iatest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FontChange && m_refit)
        m_refit->start(); // once Change Font has set every box
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 5; ++i) {
            // A drag that selects text to read it is not a choice.
            if (watched == txtChoice[i]->viewport() && !txtChoice[i]->textCursor().hasSelection()) {
                optCorr[i]->setFocus(Qt::MouseFocusReason);
                answered(optCorr[i]);
            }
        }
    }
    if (watched == Image1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            showFullPicture();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                showFullPicture();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Iatest::closeEvent(QCloseEvent* event) {
    if (m_mayClose) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    m_ui.inform(QString::fromLatin1(kCloseRefused));
}

void Iatest::reject() {
    // Escape and the close box: only Finish ends the test.
    if (m_mayClose) {
        QDialog::reject();
        return;
    }
    m_ui.inform(QString::fromLatin1(kCloseRefused));
}

void Iatest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_closeOnShow)
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    else if (m_taking && m_taking->hasCurrent())
        (cmdNext->isHidden() ? cmdNextN : cmdNext)->setFocus();
}

} // namespace tobrin
