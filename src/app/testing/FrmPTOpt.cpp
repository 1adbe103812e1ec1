/*
 * Builds a modal dialog for the administration options of one question-bank file and moves its
 * values between the widgets, the user and the options database. The widgets hold the only copy of
 * the inputs: showForm writes a FileOptionsForm into them and form reads one back, while the rules
 * and storage stay in the testing functions. getFile clears the options, asks for a path and loads
 * what is stored for it; saveOptions sends the current form to the database and closes the dialog
 * once it is accepted. Both open the database for the length of one command and report a DbError
 * to the user as a message.
 */
#include "testing/FrmPTOpt.h"

#include "authoring/EditorWidgets.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/ProgramIcon.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "data/ResultsDatabase.h"
#include "testing/TestChoice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tobrin {

namespace {

using testing::FileOptionsForm;

// Room for a 16-bit number and a little more, so that one that does not fit
// reaches the rules and is refused by name.
constexpr int kNumberLength = 6;
// Test names are at most this long in the results database.
constexpr int kTestNameLength = 100;

// Returns the widget it was given, with its type kept, so that a constructor call can be wrapped
// and assigned in one expression.
template <class W> W* named(W* widget, const QString& name, const QString& accessible) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessible);
    return widget;
}

// Plain text format keeps QLabel from guessing at rich text, so a caption that contains markup
// characters appears as written.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// QDialog makes its push buttons auto-default; turning that off keeps Enter in a text box from
// clicking one of them, such as Save or Quit.
QPushButton* button(const QString& name, const QString& text, const QString& accessible,
                    QWidget* parent) {
    auto* b = named(new QPushButton(text, parent), name, accessible);
    b->setAutoDefault(false);
    return b;
}

// Takes whole numbers of up to kNumberLength characters. The width is measured as six zeros in the
// font the box has now, plus 16 pixels, so a later font change does not adjust it.
NumberBox* numberBox(const QString& name, const QString& accessible, QWidget* parent) {
    auto* box = new NumberBox(name, boxtext::NumberValidator::Kind::Whole, kNumberLength, parent);
    box->setAccessibleName(accessible);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    return box;
}

// The length limit applies to what the user types or pastes; setStored raises it when a stored
// name is longer.
QLineEdit* nameBox(const QString& name, const QString& accessible, QWidget* parent) {
    auto* box = named(new QLineEdit(parent), name, accessible);
    box->setMaxLength(kTestNameLength);
    keepNulOut(box);
    return box;
}

// Puts a stored text into its box whole, even one longer than the box takes
// when typed.
void setStored(QLineEdit* box, const QString& text) {
    // QLineEdit cuts a text set from code to maxLength, so the limit has to grow before setText. A
    // stored name of 120 characters in a box limited to 100 raises the limit to 120; without this,
    // saving again would write back the shortened name. The limit is not lowered afterwards.
    if (text.size() > box->maxLength())
        box->setMaxLength(static_cast<int>(text.size()));
    box->setText(text);
}

} // namespace

// The window flags are listed in full because CustomizeWindowHint switches off the default title
// bar hints: the title, system menu and close button are there only because they are named here.
FrmPTOpt::FrmPTOpt(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_state(state), m_ui(ui) {
    setObjectName(QStringLiteral("frmPTOpt"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    setModal(true);
    buildControls();
    centreOnFirstShow(this);
}

// Creates the controls, lays them out, connects them and shows an empty form. No tab order is set,
// so Tab follows the order in which the controls are created; moving a creation moves its Tab stop
// as well. The array indexes matter too: form and showForm use them as the values of the practice
// and random choices.
void FrmPTOpt::buildControls() {
    cmdOpen = button(QStringLiteral("cmdOpen"), QStringLiteral("&Get File"),
                     QStringLiteral("Get File"), this);
    txtFile = named(new QLineEdit(this), QStringLiteral("txtFile"), QStringLiteral("File"));
    // The key of the options is the path exactly as the file dialog gave it.
    // Only shown: no Tab stop, but a click selects it for copying.
    txtFile->setReadOnly(true);
    txtFile->setFocusPolicy(Qt::ClickFocus);
    txtFile->setMinimumWidth(360);

    // Practice test options
    Frame1 = named(new QGroupBox(QStringLiteral("Practice Test Options: Set for each File"), this),
                   QStringLiteral("Frame1"), QStringLiteral("Practice Test Options"));
    auto* practice = new QGridLayout(Frame1);
    auto* practiceGroup = new QButtonGroup(this);
    const QString units[2] = {QStringLiteral("Seconds"), QStringLiteral("Attempts")};
    for (int i = 0; i < 2; ++i) {
        // The first two options show the same text and differ visibly only by the unit at the end
        // of the row, so the accessible name spells the unit out.
        optPT[i] = named(new QRadioButton(QStringLiteral("Show Correct Answer after"), Frame1),
                         QStringLiteral("optPT(%1)").arg(i),
                         QStringLiteral("Show Correct Answer after a number of ") + units[i]);
        txtOpt[i] = numberBox(QStringLiteral("txtOpt(%1)").arg(i), units[i], Frame1);
        txtOpt[i]->setCaption(FileOptionsForm::revealCaption(i));
        practice->addWidget(optPT[i], i, 0);
        practice->addWidget(txtOpt[i], i, 1);
        practice->addWidget(caption(units[i], Frame1), i, 2);
    }
    // The attempts are counted as "greater than": the note says at which
    // wrong answer the number typed shows the correct answer.
    lblAttemptsNote = caption({}, Frame1);
    lblAttemptsNote->setObjectName(QStringLiteral("lblAttemptsNote"));
    // Row 1 is the attempts row (i = 1 above), so the note stands beside the number it explains,
    // in the column that takes the spare width.
    practice->addWidget(lblAttemptsNote, 1, 3);
    const auto noteAttempts = [this](const QString& box) {
        const QString note = testing::attemptsNote(box);
        lblAttemptsNote->setText(note);
        lblAttemptsNote->setAccessibleName(note);
        txtOpt[1]->setAccessibleDescription(note);
    };
    connect(txtOpt[1], &QLineEdit::textChanged, this, noteAttempts);
    // textChanged fires only when the text changes, and the box starts empty, so the note for an
    // empty box has to be set by hand once.
    noteAttempts({});
    optPT[2] = named(new QRadioButton(QStringLiteral("Do Not Show Correct Answer"), Frame1),
                     QStringLiteral("optPT(2)"), QStringLiteral("Do Not Show Correct Answer"));
    practice->addWidget(optPT[2], 2, 0, 1, 3);
    chkHint = named(new QCheckBox(QStringLiteral("Show Notes Field as Hints"), Frame1),
                    QStringLiteral("chkHint"), QStringLiteral("Show Notes Field as Hints"));
    practice->addWidget(chkHint, 3, 0, 1, 3);
    practice->setColumnStretch(3, 1);
    for (int i = 0; i < 3; ++i)
        practiceGroup->addButton(optPT[i], i);

    cmdHelp =
        button(QStringLiteral("cmdHelp"), QStringLiteral("&Help"), QStringLiteral("Help"), this);
    chkSScore =
        named(new QCheckBox(QStringLiteral("Do NOT Display Score Upon Completion of Test"), this),
              QStringLiteral("chkSScore"),
              QStringLiteral("Do NOT Display Score Upon Completion of Test"));
    // The time limit of every taking of the file; empty for none.
    lblTimeLimit = new QLabel(QStringLiteral("Time &limit (minutes)"), this);
    lblTimeLimit->setObjectName(QStringLiteral("lblTimeLimit"));
    lblTimeLimit->setAccessibleName(FileOptionsForm::timeLimitCaption());
    txtTimeLimit =
        numberBox(QStringLiteral("txtTimeLimit"), FileOptionsForm::timeLimitCaption(), this);
    txtTimeLimit->setCaption(FileOptionsForm::timeLimitCaption());
    txtTimeLimit->setAccessibleDescription(QStringLiteral("Empty for no time limit"));
    txtTimeLimit->setPlaceholderText(QStringLiteral("none"));
    // The buddy makes the label's mnemonic work: Alt+L puts the focus in the time limit box.
    lblTimeLimit->setBuddy(txtTimeLimit);

    // Randomization options
    Frame2 = named(new QGroupBox(QStringLiteral("Randomization Options:  Set for each File"), this),
                   QStringLiteral("Frame2"), QStringLiteral("Randomization Options"));
    auto* random = new QGridLayout(Frame2);
    auto* randomGroup = new QButtonGroup(this);
    Option1[0] = new QRadioButton(
        QStringLiteral("Include All Questions in Test, Shuffle Question Order"), Frame2);
    Option1[0]->setAccessibleName(Option1[0]->text());
    random->addWidget(Option1[0], 0, 0, 1, 4);
    Label3 = caption(QStringLiteral("Use Test Name of:"), Frame2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAccessibleName(Label3->text());
    random->addWidget(Label3, 1, 3);
    txtRanFile = nameBox(QStringLiteral("txtRanFile"),
                         QStringLiteral("Use Test Name of: (Questions from Entire File)"), Frame2);
    // Both name boxes stand under the single label Label3, so their accessible names say which
    // selection each belongs to.
    txtRanEach = nameBox(QStringLiteral("txtRanEach"),
                         QStringLiteral("Use Test Name of: (Questions from Each Test)"), Frame2);
    // Option1[0] is the shuffle option, so the three counted selections are shifted by one: i = 1
    // makes Option1[2] and xQuest[1] in grid row 2. That is the row where txtRanFile goes below,
    // and i = 2 gives row 3, shared with txtRanEach.
    for (int i = 0; i < 3; ++i) {
        const QString source = FileOptionsForm::countCaption(i);
        Option1[i + 1] = new QRadioButton(QStringLiteral("Randomly Select"), Frame2);
        Option1[i + 1]->setAccessibleName(QStringLiteral("Randomly Select ") + source);
        xQuest[i] = numberBox(QStringLiteral("xQuest(%1)").arg(i),
                              QStringLiteral("Number of ") + source, Frame2);
        xQuest[i]->setCaption(source);
        random->addWidget(Option1[i + 1], i + 1, 0);
        random->addWidget(xQuest[i], i + 1, 1);
        random->addWidget(caption(source, Frame2), i + 1, 2);
    }
    random->addWidget(txtRanFile, 2, 3);
    random->addWidget(txtRanEach, 3, 3);
    Option1[4] = new QRadioButton(QStringLiteral("Do Not Use Any Randomization Options"), Frame2);
    Option1[4]->setAccessibleName(Option1[4]->text());
    random->addWidget(Option1[4], 4, 0, 1, 4);
    random->setColumnStretch(3, 1);
    // The object names are set here because the five buttons are created in three different
    // places. The group id equals the array index.
    for (int i = 0; i < 5; ++i) {
        Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        randomGroup->addButton(Option1[i], i);
    }

    cmdSaveOpts = button(QStringLiteral("cmdSaveOpts"), QStringLiteral("&Save File Options"),
                         QStringLiteral("Save File Options"), this);
    cmdQuit = button(QStringLiteral("cmdQuit"), QStringLiteral("&Quit (Don't Save Changes)"),
                     QStringLiteral("Quit (Don't Save Changes)"), this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(cmdOpen);
    fileRow->addWidget(txtFile, 1);
    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(chkSScore);
    scoreRow->addStretch();
    scoreRow->addWidget(cmdHelp);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(lblTimeLimit);
    limitRow->addWidget(txtTimeLimit);
    limitRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSaveOpts);
    buttons->addWidget(cmdQuit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(Frame1);
    layout->addLayout(scoreRow);
    layout->addLayout(limitRow);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &FrmPTOpt::getFile);
    connect(cmdSaveOpts, &QPushButton::clicked, this, &FrmPTOpt::saveOptions);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmPTOpt::showHelp);
    // Escape (reject) closes as Quit does.
    connect(cmdQuit, &QPushButton::clicked, this, &QDialog::reject);
    // A number box left holding what it cannot store says so at once, by its caption.
    for (NumberBox* box : {txtOpt[0], txtOpt[1], txtTimeLimit, xQuest[0], xQuest[1], xQuest[2]})
        connect(box, &NumberBox::refused, this, [this](const QString& message) {
            m_ui.message(message, UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
        });

    // Has to come last, since showForm writes to controls made throughout this method. It also
    // checks one button in each group, so form finds a choice even before a file is opened.
    showForm(FileOptionsForm{});
}

// Copies the box texts as they stand, without converting numbers or checking anything; that is
// left to the code that receives the form. If no button of a group were checked, the field would
// keep the default of FileOptionsForm.
FileOptionsForm FrmPTOpt::form() const {
    FileOptionsForm f;
    f.file = txtFile->text();
    for (int i = 0; i < 3; ++i) {
        if (optPT[i]->isChecked())
            f.practice = i;
    }
    f.revealBoxes = {txtOpt[0]->text(), txtOpt[1]->text()};
    f.hints = chkHint->isChecked();
    f.hideScore = chkSScore->isChecked();
    for (int i = 0; i < 5; ++i) {
        if (Option1[i]->isChecked())
            f.random = i;
    }
    for (int i = 0; i < 3; ++i)
        f.countBoxes[static_cast<size_t>(i)] = xQuest[i]->text();
    f.ranFileName = txtRanFile->text();
    f.ranEachName = txtRanEach->text();
    f.timeLimit = txtTimeLimit->text();
    return f;
}

// Needs f.practice in 0 to 2 and f.random in 0 to 4, because both index the button arrays
// directly. Checking one button unchecks the others through its exclusive group. Texts go through
// setStored, so that form can return them uncut.
void FrmPTOpt::showForm(const FileOptionsForm& f) {
    setStored(txtFile, f.file);
    optPT[f.practice]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        setStored(txtOpt[i], f.revealBoxes[static_cast<size_t>(i)]);
    chkHint->setChecked(f.hints);
    chkSScore->setChecked(f.hideScore);
    Option1[f.random]->setChecked(true);
    for (int i = 0; i < 3; ++i)
        setStored(xQuest[i], f.countBoxes[static_cast<size_t>(i)]);
    setStored(txtRanFile, f.ranFileName);
    setStored(txtRanEach, f.ranEachName);
    setStored(txtTimeLimit, f.timeLimit);
}

// Leaves the dialog in one of three states: the chosen file's options shown, the options reset
// with an error reported, or the dialog closed because the path is a template shell.
void FrmPTOpt::getFile() {
    FileOptionsForm reset;
    reset.file = txtFile->text(); // kept when the dialog is cancelled
    // The reset is shown before the file dialog opens, so options of the previous file are not
    // left beside a new path if loading fails. After a cancel, the old path stands over default
    // options.
    showForm(reset);
    try {
        const QString path = m_ui.openFile(QString::fromLatin1(kOpenTitle), m_state.paths.dataDir,
                                           {QString::fromLatin1(kFilter)});
        // A cancelled dialog takes the same route as a database failure: the throw lands in the
        // handler below, which shows the text.
        if (path.isEmpty())
            throw DbError(QString::fromLatin1(testing::kNoFileChosen));
        // Set before the database is opened, so a failed read still shows which file was chosen.
        txtFile->setText(path);
        if (testing::isTemplateShell(path)) {
            m_ui.message(QString::fromLatin1(questionbank::kReservedNameMessage),
                         UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
            reject();
            return;
        }
        // Declared inside the try block, so the busy cursor object is already destroyed when the
        // handler shows its message.
        BusyCursor busy;
        Database fopt = openFileOptions(m_state.paths);
        showForm(testing::getFileOptions(fopt, path));
    } catch (const DbError& e) {
        m_ui.error(e.message());
    }
}

// The dialog closes only after a save that went through. When a count is needed or the database
// fails, it stays open with the inputs untouched, ready for another try.
void FrmPTOpt::saveOptions() {
    try {
        BusyCursor busy;
        Database fopt = openFileOptions(m_state.paths);
        if (testing::saveFileOptionsForm(fopt, form()) == testing::SaveVerdict::NeedsCount) {
            // The cursor object is still in scope here, unlike in the handler below, so it is
            // restored by hand before the message waits for the user.
            busy.restore();
            m_ui.message(QString::fromLatin1(testing::kEnterNumberOfQuestions),
                         UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
            return;
        }
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    accept();
}

void FrmPTOpt::showHelp() {
    m_ui.message(QString::fromLatin1(testing::kOptionsHelp), UserInteraction::Buttons::Ok,
                 UserInteraction::Icon::Information);
}

} // namespace tobrin
