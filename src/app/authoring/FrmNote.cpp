/*
 * Edits two text fields of the current question through the QuestionSet shared with the editor.
 * bind() carries each change from a box to the set as a pending edit, and showRecord() carries the
 * set's values back to the boxes, with m_filling raised so that filling is not taken for typing.
 * limitLength() works on the same textChanged signal and cuts text that is too long. save() writes
 * the set's record and cancel() takes back these two fields; both end in closeWindow(), which also
 * handles the surrounding MDI subwindow.
 */
#include "authoring/FrmNote.h"

#include "authoring/FailedSave.h"
#include "common/Centring.h"
#include "common/EscapeKey.h"

#include "data/DateFormats.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace tobrin {

namespace {

QPlainTextEdit* textBox(const char* name, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Tab would otherwise be typed into the text and the keyboard could not leave the box by it.
    box->setTabChangesFocus(true);
    return box;
}

QLabel* caption(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

FrmNote::FrmNote(QuestionSet& set, UserInteraction& ui, QWidget* parent)
    : QWidget(parent), m_set(set), m_ui(ui) {
    centreOnFirstShow(this);
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QLatin1String(kCaption));

    txtNotes = textBox("txtNotes", this);
    txtRef = textBox("txtRef", this);
    txtDateupd = new QLineEdit(this);
    txtDateupd->setObjectName(QStringLiteral("txtDateupd"));
    txtDateupd->setReadOnly(true);
    // It only shows the date: a click may select it, Tab passes it by.
    txtDateupd->setFocusPolicy(Qt::ClickFocus);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    closeOnEscape(this, cmdCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(caption("Notes:", txtNotes, this), 0, 0);
    grid->addWidget(txtNotes, 1, 0);
    grid->addWidget(caption("Reference Text ", txtRef, this), 2, 0);
    grid->addWidget(txtRef, 3, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(caption("Date Added", txtDateupd, this));
    dateRow->addWidget(txtDateupd, 1);
    dateRow->addStretch(1);
    grid->addLayout(dateRow, 4, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    // Connected before bind(), as slots run in the order of connection: the text is already cut
    // when the bound slot reads the box, so the set does not receive the overlong text.
    limitLength(txtNotes);
    limitLength(txtRef);
    bind(txtNotes, QField::Notes);
    bind(txtRef, QField::RefCode);
    showRecord();

    connect(cmdSave, &QPushButton::clicked, this, &FrmNote::save);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmNote::cancel);

    resize(560, 440);
}

void FrmNote::bind(QPlainTextEdit* box, QField field) {
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, field] {
        if (m_filling || !m_set.hasCurrent())
            return;
        const QString text = box->toPlainText();
        try {
            // An emptied box is stored as null, not as an empty string.
            m_set.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
        } catch (const DbError& e) {
            m_ui.error(e.message());
        }
    });
}

void FrmNote::showRecord() {
    m_filling = true;
    const auto fill = [this](QPlainTextEdit* box, QField f) {
        const QString v = m_set.text(f);
        // setPlainText() would send the cursor to the start and clear the undo history, so an
        // unchanged box is not refilled.
        if (box->toPlainText() != v)
            box->setPlainText(v);
    };
    fill(txtNotes, QField::Notes);
    fill(txtRef, QField::RefCode);
    const QVariant date = m_set.value(QField::DateUpd);
    txtDateupd->setText(date.isNull() ? QString() : dates::displayStored(date));
    m_filling = false;
    const bool current = m_set.hasCurrent();
    // "&Cancel" is left out, so the window can still be closed when there is no question.
    for (QWidget* w : std::initializer_list<QWidget*>{txtNotes, txtRef, cmdSave})
        w->setEnabled(current);
}

// A plain text box has no maximum length of its own, so the limit is enforced after each change.
// Say the limit were 100 and 8 characters were pasted at position 50 into 97: the text is 105
// long, the cursor at 58 and the excess 5, so positions 53 to 58 go and the first 3 pasted
// characters stay.
void FrmNote::limitLength(QPlainTextEdit* box) {
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
        if (m_trimming)
            return;
        const int max = questionbank::kQuestionTextMax;
        const int excess = static_cast<int>(box->toPlainText().size()) - max;
        if (excess <= 0)
            return;
        // Like a line box's maximum length: what was just typed or pasted, before
        // the cursor, is cut back.
        m_trimming = true;
        QTextCursor c = box->textCursor();
        const int end = c.position();
        // With the cursor nearer the start than the excess, the cut begins at 0 and runs past the
        // cursor: cursor 2 and excess 5 remove positions 0 to 5.
        const int from = std::max(0, end - excess);
        c.setPosition(from);
        c.setPosition(std::min(from + excess, static_cast<int>(box->toPlainText().size())),
                      QTextCursor::KeepAnchor);
        // The removal emits textChanged again; m_trimming makes that inner call return at once.
        c.removeSelectedText();
        box->setTextCursor(c);
        m_trimming = false;
        m_ui.message(QString::fromLatin1(kTooLong).arg(max), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning);
    });
}

void FrmNote::save() {
    if (!m_set.hasCurrent()) {
        m_ui.error(QString::fromLatin1(kNoQuestion));
        return;
    }
    // Handed to saveWith() for when the record has to be shown again: it refills this window and
    // tells the editor to do the same.
    const auto reshow = [this] {
        showRecord();
        emit recordChanged();
    };
    if (!saving::saveWith(
            m_set, m_ui, [this] { m_set.save(); }, reshow))
        return;
    emit recordChanged();
    closeWindow();
}

// Only these two fields are reverted; other edits pending in the shared set, such as the editor's
// own, stay.
void FrmNote::cancel() {
    m_set.revert(QField::Notes);
    m_set.revert(QField::RefCode);
    closeWindow();
}

void FrmNote::closeWindow() {
    // In the MDI area the parent is the subwindow frame, which has to close along with its
    // content. Elsewhere the cast gives null and the widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmNote::event(QEvent* e) {
    // Inside the MDI area the subwindow gets a title bar without a close box.
    if (e->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // CustomizeWindowHint switches off the default title bar buttons, so only the title
            // and the minimise and maximise boxes named here appear. By the time ParentChange
            // arrives, parentWidget() is already the new parent.
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowMinMaxButtonsHint);
        }
    }
    return QWidget::event(e);
}

} // namespace tobrin
