#include "authoring/FrmNote.h"

#include "common/BusyCursor.h"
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

    // The question that is current now is the one this window edits, whatever
    // the editor does meanwhile.
    if (m_set.hasCurrent()) {
        m_dbq = m_set.currentDbq();
        const QVariant notes = m_set.value(QField::Notes);
        if (!notes.isNull())
            txtNotes->setPlainText(notes.toString());
        const QVariant ref = m_set.value(QField::RefCode);
        if (!ref.isNull())
            txtRef->setPlainText(ref.toString());
        m_dateUpd = m_set.value(QField::DateUpd);
        if (!m_dateUpd.isNull())
            txtDateupd->setText(dates::displayStored(m_dateUpd));
        m_loaded = {{QField::Notes, notes}, {QField::RefCode, ref}, {QField::DateUpd, m_dateUpd}};
    }
    limitLength(txtNotes);
    limitLength(txtRef);

    connect(cmdSave, &QPushButton::clicked, this, &FrmNote::save);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmNote::closeWindow);

    resize(560, 440);
}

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
        const int from = std::max(0, end - excess);
        c.setPosition(from);
        c.setPosition(std::min(from + excess, static_cast<int>(box->toPlainText().size())),
                      QTextCursor::KeepAnchor);
        c.removeSelectedText();
        box->setTextCursor(c);
        m_trimming = false;
        m_ui.message(QString::fromLatin1(kTooLong).arg(max), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning);
    });
}

void FrmNote::save() {
    if (m_dbq == 0) {
        m_ui.error(QString::fromLatin1(kNoQuestion));
        return;
    }
    for (;;) {
        BusyCursor busy;
        try {
            m_set.saveFields(m_dbq,
                             {{QField::Notes, txtNotes->toPlainText()},
                              {QField::RefCode, txtRef->toPlainText()},
                              {QField::DateUpd, m_dateUpd}},
                             m_loaded);
            break;
        } catch (const QuestionGone& gone) {
            busy.restore();
            cmdSave->setEnabled(false); // there is nothing left to save into
            saving::tellGone(m_ui, gone, QString::fromLatin1(saving::kGoneKeptHere));
            emit questionGone(gone);
            return;
        } catch (const SaveConflict& conflict) {
            busy.restore();
            const auto choice = saving::askAboutConflict(m_ui, conflict);
            if (choice == saving::ConflictChoice::Overwrite) {
                takeStored(conflict, false); // saved over what the file holds now
                continue;
            }
            if (choice == saving::ConflictChoice::TakeTheirs)
                takeStored(conflict, true);
            return;
        } catch (const DbError& e) {
            busy.restore();
            m_ui.error(e.message());
            return;
        }
    }
    emit saved();
    closeWindow();
}

void FrmNote::takeStored(const SaveConflict& conflict, bool show) {
    for (const auto& [f, v] : conflict.changedElsewhere()) {
        for (auto& loaded : m_loaded)
            if (loaded.first == f)
                loaded.second = v;
        if (!show)
            continue;
        const QString text = v.isNull() ? QString() : v.toString();
        if (f == QField::Notes)
            txtNotes->setPlainText(text);
        else if (f == QField::RefCode)
            txtRef->setPlainText(text);
        else if (f == QField::DateUpd) {
            m_dateUpd = v;
            txtDateupd->setText(v.isNull() ? QString() : dates::displayStored(v));
        }
    }
}

void FrmNote::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmNote::event(QEvent* e) {
    // Inside the MDI area the subwindow gets a title bar without a close box.
    if (e->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowMinMaxButtonsHint);
        }
    }
    return QWidget::event(e);
}

} // namespace tobrin
