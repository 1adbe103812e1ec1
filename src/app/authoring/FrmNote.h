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
    // and the window stays.
    void save();
    // "&Cancel": closes without saving (the MDI subwindow too, when in one).
    void closeWindow();

signals:
    void saved();

protected:
    bool event(QEvent* event) override;

private:
    void limitLength(QPlainTextEdit* box);

    QuestionSet& m_set;
    UserInteraction& m_ui;
    qint64 m_dbq = 0;
    QVariant m_dateUpd; // stored as read; the box shows it in the display form
    bool m_trimming = false;
};

} // namespace tobrin
