/*
 * Lets an instructor go through the responses of one taking and mark each as right or wrong by
 * hand. load() has to succeed first: it creates the HandGrading object that reads the rows, writes
 * the grades and recomputes the score. All navigation goes through moveTo(), which limits the
 * position and has showRow() refill the boxes. The question and its accepted answers come from the
 * bank file instead, and only on request. Closing recomputes the score and reports it.
 */
#include "results/FrmEG.h"

#include "authoring/FrmGridQ.h"
#include "common/Centring.h"
#include "common/ProgramIcon.h"
#include "data/DateFormats.h"
#include "testing/Grading.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tobrin {

namespace {

// `index` is the slot in txtFields and the number in the object name, not the place on screen.
// TestSeq, for example, is the fourth row shown but is kept in txtFields[7].
struct FieldBox {
    int index;
    const char* label;
    bool multiLine;
};

// In the order the window shows them.
constexpr std::array<FieldBox, 10> kBoxes{{
    {0, "ID:", false},
    {1, "TestName:", false},
    {2, "DateTime:", false},
    {7, "TestSeq:", false},
    {8, "QNbr:", false},
    {9, "DBQ:", false},
    {10, "Originating Test (When Randomly Generated)", false},
    {3, "Correct Answer:", false},
    {4, "Response (MC/TF):", false},
    {5, "Answer (Short/Essay):", true},
}};

// Drops one trailing colon, so "ID:" is announced as "ID"; a label without a colon stays as it is.
QString accessibleFrom(const char* label) {
    QString name = QString::fromLatin1(label);
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // A long answer can be read and selected from the keyboard at its Tab stop.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    return box;
}

// Serves both kinds of box that the form mixes. A null pointer or any other widget type is passed
// over.
void setBoxText(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setText(text);
        // Setting the text leaves the cursor at its end, which would scroll a long value so that
        // its beginning is out of sight.
        line->setCursorPosition(0);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) {
        multi->setPlainText(text);
    }
}

} // namespace

FrmEG::FrmEG(Database& results, const results::Taking& taking, const QString& bankPath,
             UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_db(results), m_taking(taking), m_bankPath(bankPath), m_ui(ui) {
    setObjectName(QStringLiteral("frmEG"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    setModal(true);
    centreOnFirstShow(this);

    auto* form = new QGridLayout;
    int row = 0;
    // Besides the keyboard link, the buddy is how showRow() and showQuestion() find the caption of
    // a box again, as the labels are not kept in members. A row added without it would leave its
    // caption behind when the box is hidden.
    const auto addRow = [&](const char* label, QWidget* box) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        l->setBuddy(box);
        box->setAccessibleName(accessibleFrom(label));
        form->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignTop);
        form->addWidget(box, row, 1);
        ++row;
    };
    for (const FieldBox& f : kBoxes) {
        const QString name = QStringLiteral("txtFields(%1)").arg(f.index);
        QWidget* box = nullptr;
        if (f.multiLine) {
            box = multiLineBox(this, name);
        } else {
            auto* line = new QLineEdit(this);
            line->setObjectName(name);
            line->setReadOnly(true);
            line->setFocusPolicy(Qt::ClickFocus); // shows only: no Tab stop
            box = line;
        }
        txtFields[f.index] = box;
        addRow(f.label, box);
    }
    txtRight = new QLineEdit(this);
    txtRight->setObjectName(QStringLiteral("txtRight"));
    txtRight->setReadOnly(true);
    txtRight->setFocusPolicy(Qt::ClickFocus);
    txtRight->setMaxLength(1);
    addRow("Answer Is Right:", txtRight);
    txtQ = multiLineBox(this, QStringLiteral("txtQ"));
    addRow("Question:", txtQ);
    Text1 = multiLineBox(this, QStringLiteral("Text1"));
    addRow("Acceptable Answers:", Text1);

    auto* navLabel = new QLabel(QStringLiteral("First | Previous               Next | Last"), this);
    navLabel->setTextFormat(Qt::PlainText);
    Data1 = new GridDataBar(this);
    connect(Data1->cmdFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    // Previous and Next may ask for a position outside the rows; moveTo() brings it back into
    // range.
    connect(Data1->cmdPrevious, &QToolButton::clicked, this, [this] { moveTo(m_position - 1); });
    connect(Data1->cmdNext, &QToolButton::clicked, this, [this] { moveTo(m_position + 1); });
    connect(Data1->cmdLast, &QToolButton::clicked, this,
            [this] { moveTo(m_grading ? m_grading->count() - 1 : 0); });

    // The group makes the two options exclusive, which showGrade() has to suspend when neither
    // applies.
    m_options = new QButtonGroup(this);
    optRight[0] = new QRadioButton(QStringLiteral("&Right"), this);
    optRight[0]->setObjectName(QStringLiteral("optRight(0)"));
    optRight[1] = new QRadioButton(QStringLiteral("&Wrong"), this);
    optRight[1]->setObjectName(QStringLiteral("optRight(1)"));
    m_options->addButton(optRight[0], 0);
    m_options->addButton(optRight[1], 1);

    const auto makeButton = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them,
        // such as the one that writes a grade.
        b->setAutoDefault(false);
        return b;
    };
    cmdUpdate = makeButton("cmdUpdate", "Change &Grade");
    Command1 = makeButton("Command1", "Show &Question");
    cmdHelp = makeButton("cmdHelp", "&Help");
    cmdClose = makeButton("cmdClose", "&Close");
    connect(cmdUpdate, &QPushButton::clicked, this, &FrmEG::changeGrade);
    connect(Command1, &QPushButton::clicked, this, &FrmEG::showQuestion);
    connect(cmdHelp, &QPushButton::clicked, this,
            [this] { m_ui.inform(QString::fromLatin1(kHelp)); });
    connect(cmdClose, &QPushButton::clicked, this, &FrmEG::closeWithRecompute);

    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextFormat(Qt::PlainText);
    lblFile->setWordWrap(true);
    lblFile->setText(QStringLiteral("Question Location: ") + m_bankPath);

    auto* options = new QHBoxLayout;
    options->addWidget(optRight[0]);
    options->addWidget(optRight[1]);
    options->addWidget(cmdUpdate);
    options->addStretch(1);
    auto* nav = new QVBoxLayout;
    nav->addWidget(navLabel);
    nav->addWidget(Data1);
    auto* buttons = new QHBoxLayout;
    buttons->addLayout(nav);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addLayout(buttons);
    layout->addWidget(lblFile);
    resize(760, 720);
}

FrmEG::~FrmEG() = default;

// Reads the taking's responses and shows the first. On false the user has already been told why,
// and there is no row to show.
bool FrmEG::load() {
    try {
        m_grading = std::make_unique<results::HandGrading>(m_db, m_taking);
    } catch (const DbError& e) {
        m_ui.error(e.message() + QString::fromLatin1(kOpenFailed));
        return false;
    }
    if (m_grading->count() == 0) {
        m_ui.inform(QString::fromLatin1(results::gradingtexts::kNothingToGrade));
        return false;
    }
    // -1 stands for no current row; the commands check for it before they use the position.
    m_position = -1;
    moveTo(0);
    return true;
}

void FrmEG::moveTo(int position) {
    if (!m_grading || m_grading->count() == 0)
        return;
    // With five responses the positions run from 0 to 4: Next on the last asks for 5 and stays at
    // 4, Previous on the first asks for -1 and stays at 0. The check for an empty list above is
    // needed because std::clamp requires the upper bound not to be below the lower one.
    m_position = std::clamp(position, 0, m_grading->count() - 1);
    showRow();
}

void FrmEG::showRow() {
    // Each step goes on whatever happened to the one before it.
    QApplication::restoreOverrideCursor();
    // The question text belongs to the row being left, so it is cleared and hidden together with
    // its captions until it is asked for again.
    for (QPlainTextEdit* box : {txtQ, Text1}) {
        box->clear();
        box->hide();
        for (QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == box)
                l->hide();
    }
    if (!m_grading || m_position < 0)
        return; // no row to show: the window opens only on a taking with responses
    // Positions count from 0, the caption from 1.
    Data1->setCaption(QStringLiteral("Record: ") + QString::number(m_position + 1));
    // Stays invalid when the row cannot be read, and showGrade() then leaves both options off
    // instead of showing the grade of the row before.
    QVariant isRight;
    try {
        const results::GradedResponse r = m_grading->row(m_position);
        setBoxText(txtFields[0], r.id.toString());
        setBoxText(txtFields[1], r.testName.toString());
        setBoxText(txtFields[2],
                   r.dateTime.isNull() ? QString() : dates::displayStored(r.dateTime));
        setBoxText(txtFields[7], r.testSeq.toString());
        setBoxText(txtFields[8], r.qnbr.toString());
        setBoxText(txtFields[9], r.dbq.toString());
        setBoxText(txtFields[10], r.origTest.toString());
        setBoxText(txtFields[3], r.correct.toString());
        setBoxText(txtFields[4], r.response.toString());
        setBoxText(txtFields[5], r.answer.toString());
        txtRight->setText(r.isRight.toString());
        isRight = r.isRight;
    } catch (const DbError& e) {
        m_ui.error(QString::fromLatin1(kDataError) + e.message());
    }
    showGrade(isRight);
}

// Maps the stored code to the options: "Y" is right, "N" is wrong, and anything else, null
// included, counts as not graded and clears both.
void FrmEG::showGrade(const QVariant& isRight) {
    const QString code = isRight.toString();
    if (code == QLatin1String("Y")) {
        optRight[0]->setChecked(true);
    } else if (code == QLatin1String("N")) {
        optRight[1]->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for the moment and then restored.
        m_options->setExclusive(false);
        optRight[0]->setChecked(false);
        optRight[1]->setChecked(false);
        m_options->setExclusive(true);
    }
}

// Choosing an option changes nothing by itself; the grade is written only here, on the button.
void FrmEG::changeGrade() {
    if (!m_grading || m_position < 0)
        return;
    // Stays empty when neither option is chosen, and is handed to setGrade() in that state too.
    std::optional<bool> right;
    if (optRight[0]->isChecked())
        right = true;
    else if (optRight[1]->isChecked())
        right = false;
    try {
        // The box shows the value that setGrade() returns, not the option chosen. If the call
        // throws, the box is left untouched, which is why the handler can take the former grade
        // from it.
        txtRight->setText(m_grading->setGrade(m_position, right).toString());
    } catch (const DbError& e) {
        // Nothing was written: the options go back to the stored grade.
        m_ui.error(e.message() + QString::fromLatin1(results::gradingtexts::kGradeKept));
        showGrade(txtRight->text());
    }
}

// Fetches the question by the current row's dbq number from the bank file. Both texts are filled
// in before the boxes are shown, and a failed lookup returns without showing them.
void FrmEG::showQuestion() {
    if (!m_grading || m_position < 0)
        return;
    try {
        const qint64 dbq = m_grading->row(m_position).dbq.toLongLong();
        const results::QuestionText q = results::lookupQuestion(m_bankPath, dbq);
        txtQ->setPlainText(q.question.toString());
        Text1->setPlainText(q.reqComp.toString());
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    for (QPlainTextEdit* box : {txtQ, Text1}) {
        box->show();
        for (QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == box)
                l->show();
    }
}

void FrmEG::closeWithRecompute() {
    // The window closes whatever happens: every grade was written together
    // with its score, so a failure here leaves nothing half-done.
    if (m_grading) {
        try {
            // The score is announced only if this succeeds; a failure shows its own message, and
            // the window closes in both cases.
            const double score = m_grading->recompute();
            m_ui.inform(QString::fromLatin1(kRecomputed) + testing::scoreText(score));
        } catch (const DbError& e) {
            m_ui.error(e.message());
        }
    }
    // The qualified name calls the base version directly. The dialog's result is therefore
    // Rejected even after grades were changed, so a caller cannot tell from it whether anything
    // was written.
    QDialog::reject();
}

} // namespace tobrin
