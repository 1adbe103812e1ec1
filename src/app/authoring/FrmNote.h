#pragma once

#include "authoring/QuestionSet.h"
#include "interaction/UserInteraction.h"

#include <QVariant>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tobrin {

// The notes window: notes, reference text and the date added of the question
// that is current when it opens. It lives in the main window's MDI area as a
// subwindow without a close box; "&Save" and "&Cancel" close it.
class FrmNote : public QWidget {
    Q_OBJECT
public:
    FrmNote(QuestionSet& set, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Notes & References";
    static constexpr const char* kTooLong =
        "This box holds at most %1 characters; the rest was not taken.";
    static constexpr const char* kNoQuestion = "There is no current question.";

    QPlainTextEdit* txtNotes = nullptr;
    QPlainTextEdit* txtRef = nullptr;
    QLineEdit* txtDateupd = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The question the window edits: the current one when it opened.
    qint64 dbq() const { return m_dbq; }

    // "&Save": writes Notes and RefCode (and DateUpd unchanged) of that
    // question, emits saved() and closes. A failure is shown, nothing is saved
    // and the window stays with what was typed. When another station changed
    // these fields since the window opened, the user chooses to save over them,
    // to take their text into the boxes, or to go on editing. When the question
    // was deleted, Save is disabled and questionGone() emitted.
    void save();
    // "&Cancel": closes without saving (the MDI subwindow too, when in one).
    void closeWindow();

signals:
    void saved();
    // Saving found the question deleted; `failure` carries the other edits that
    // were pending on it in the question set.
    void questionGone(const tobrin::QuestionGone& failure);

protected:
    bool event(QEvent* event) override;

private:
    void limitLength(QPlainTextEdit* box);
    // The values of a conflict become the ones read; with `show`, the boxes show them.
    void takeStored(const SaveConflict& conflict, bool show);

    QuestionSet& m_set;
    UserInteraction& m_ui;
    qint64 m_dbq = 0;
    QVariant m_dateUpd;   // stored as read; the box shows it in the display form
    FieldValues m_loaded; // the fields as read, for noticing changes made elsewhere
    bool m_trimming = false;
};

} // namespace tobrin
