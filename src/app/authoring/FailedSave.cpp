/*
 * Turns a DbError from a save into a message or a question for the user, and into a bool that
 * tells whether the edits were stored in the end. saveWith() runs the write and hands a failure to
 * handleFailedSave(), which picks the case by the exception's dynamic type. A conflict goes on to
 * resolveConflict(), whose second save may fail and lead back to handleFailedSave(), so the two
 * can alternate for as long as the user keeps overwriting.
 */
#include "authoring/FailedSave.h"

#include "common/BusyCursor.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tobrin::saving {

void offerUnsaved(UserInteraction& ui, const QuestionGone& gone) {
    const QString typed = gone.unsavedText();
    if (!typed.isEmpty())
        QGuiApplication::clipboard()->setText(typed);
    tellGone(ui, gone, typed.isEmpty() ? QString() : QString::fromLatin1(kGoneCopied));
}

bool resolveConflict(QuestionSet& set, UserInteraction& ui, const SaveConflict& conflict,
                     const std::function<void()>& reshow) {
    const auto choice = askAboutConflict(ui, conflict);
    if (choice == ConflictChoice::Overwrite) {
        set.keepMyEdits(conflict);
        BusyCursor busy;
        try {
            set.save();
            return true;
        } catch (const DbError& e) {
            // The busy pointer goes first, because the handling may open a message and wait for
            // the user.
            busy.restore();
            return handleFailedSave(set, ui, e, reshow);
        }
    }
    if (choice == ConflictChoice::TakeTheirs) {
        set.takeStoredValues(conflict);
        reshow();
    }
    return false;
}

bool handleFailedSave(QuestionSet& set, UserInteraction& ui, const DbError& failure,
                      const std::function<void()>& reshow) {
    if (const auto* gone = dynamic_cast<const QuestionGone*>(&failure)) {
        offerUnsaved(ui, *gone);
        try {
            set.refreshKeepingPlace();
        } catch (const QuestionGone&) {
            // Deleted too: the set is on its place; nothing was pending.
        } catch (const DbError& e) {
            ui.error(e.message());
        }
        // Runs even when the reading failed, so that the windows show what the set holds now.
        reshow();
        return false;
    }
    if (const auto* conflict = dynamic_cast<const SaveConflict*>(&failure))
        return resolveConflict(set, ui, *conflict, reshow);
    ui.error(failure.message());
    return false;
}

bool saveWith(QuestionSet& set, UserInteraction& ui, const std::function<void()>& write,
              const std::function<void()>& reshow) {
    BusyCursor busy;
    try {
        write();
        return true;
    } catch (const DbError& e) {
        busy.restore();
        return handleFailedSave(set, ui, e, reshow);
    }
}

} // namespace tobrin::saving
