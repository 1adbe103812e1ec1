#pragma once

#include "authoring/QuestionSet.h"
#include "interaction/UserInteraction.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tobrin {

// The notes window: notes, reference text and the date added of the editor's
// current question. It lives in the main window's MDI area as a subwindow
// without a close box; "&Save" and "&Cancel" close it.
//
// Its boxes are bound to the question set's current record, as the editor's
// are: what is typed is a pending edit of that question, saved when the set
// moves (with the editor's own edits) or by "&Save". After any move the window
// shows the question the set moved to (showRecord()), so a note always belongs
// to the question on screen.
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

    // Shows the set's current question (its pending edits included); a box that
    // already shows its value is left alone. Without a current question the
    // boxes are empty and nothing can be typed.
    void showRecord();
    // "&Save": saves the pending edits of the current question, emits
    // recordChanged() and closes. A failure is handled as the editor handles
    // its own (saving::handleFailedSave); the window then stays open.
    void save();
    // "&Cancel": drops the notes and reference edits not saved yet, and closes.
    void cancel();

signals:
    // The set's record was saved or read again: the editor shows it again.
    void recordChanged();

protected:
    bool event(QEvent* event) override;

private:
    void limitLength(QPlainTextEdit* box);
    void bind(QPlainTextEdit* box, QField field);
    // Closes the window (the MDI subwindow too, when in one).
    void closeWindow();

    QuestionSet& m_set;
    UserInteraction& m_ui;
    bool m_trimming = false;
    bool m_filling = false; // the window itself is filling the boxes
};

} // namespace tobrin
