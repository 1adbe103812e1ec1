#pragma once

#include "authoring/QuestionFields.h"
#include "data/DbError.h"
#include "interaction/UserInteraction.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tobrin {

using FieldValues = QList<QPair<QField, QVariant>>;

// What the user sees of a field: the caption of its box or button.
QString fieldCaption(QField f);

// A question that is no longer in the file (deleted, for example on another
// station), met by a save, a delete or a move onto it. When a save met it,
// nothing was saved and `unsaved()` holds the edits that were pending, as typed.
class QuestionGone : public DbError {
public:
    QuestionGone(qint64 dbq, bool bySave, FieldValues unsaved = {});

    qint64 dbq() const { return m_dbq; }
    const FieldValues& unsaved() const { return m_unsaved; }
    // The texts of the unsaved edits, ready for the clipboard: one text alone as
    // it is, several each under its box's caption. Empty when none holds text.
    QString unsavedText() const;

private:
    qint64 m_dbq;
    FieldValues m_unsaved;
};

// A save over fields that another station changed after this one read them.
// Nothing was saved; `changedElsewhere()` holds those fields with the values the
// file holds now.
class SaveConflict : public DbError {
public:
    SaveConflict(qint64 dbq, FieldValues changedElsewhere);

    qint64 dbq() const { return m_dbq; }
    const FieldValues& changedElsewhere() const { return m_changed; }
    QList<QField> fields() const;

private:
    qint64 m_dbq;
    FieldValues m_changed;
};

namespace saving {

// Put after a SaveConflict's text when the user is asked what to do.
inline constexpr const char* kConflictChoice =
    "Do you want to save your text over theirs?\n\n"
    "Yes: save what you typed in these boxes.\n"
    "No: show their text in these boxes instead of yours.\n"
    "Cancel: keep your text on screen, not saved for now.";
// Put after a QuestionGone's text by the editor, which has copied the text.
inline constexpr const char* kGoneCopied =
    "What you typed for it has been copied to the clipboard: paste it (Ctrl+V) into a "
    "question to keep it.";
// Put after a QuestionGone's text by a window that keeps what was typed.
inline constexpr const char* kGoneKeptHere =
    "What you typed stays in this window, so that you can copy it.";

enum class ConflictChoice { Overwrite, TakeTheirs, KeepEditing };
// Shows the conflict with kConflictChoice: Yes overwrites, No takes theirs,
// anything else keeps editing.
ConflictChoice askAboutConflict(UserInteraction& ui, const SaveConflict& conflict);
// Shows that the question is gone, with `afterwards` (kGoneCopied, say) after it
// unless that is empty.
void tellGone(UserInteraction& ui, const QuestionGone& gone, const QString& afterwards);

} // namespace saving

} // namespace tobrin
