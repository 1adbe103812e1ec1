/*
 * Runs the search over the question set: prompt, find, show, ask whether to continue. The set's
 * current record is the shared state; each move is followed by show(), so the editor displays the
 * question that the message describes. A DbError from the set or the editor ends the search with a
 * message.
 */
#include "authoring/SearchCommand.h"

#include "common/BusyCursor.h"
#include "data/DbError.h"

namespace tobrin {

// The parts are joined with + rather than arg(), so a "%1" in the search text or the question
// stays as typed.
QString search::hitMessage(const QString& text, int position, const QString& question) {
    return QStringLiteral("Search String = ") + text + QStringLiteral(" -- at position ") +
           QString::number(position) + QStringLiteral(".\n\n") + question;
}

void searchCommand(ProgramState& state, QuestionSet* set, UserInteraction& ui,
                   const std::function<void()>& showRecord) {
    using Buttons = UserInteraction::Buttons;
    using Icon = UserInteraction::Icon;
    const auto show = [&] {
        if (showRecord)
            showRecord();
    };

    if (!state.hasFile() || !set) {
        ui.inform(QString::fromLatin1(search::kPleaseOpenFile));
        return;
    }
    try {
        if (set->isEmpty()) {
            ui.inform(QString::fromLatin1(search::kNoRecords));
            return;
        }
        set->moveFirst();
        show();
        const std::optional<QString> typed = ui.input(QString::fromLatin1(search::kPrompt));
        // Cancel and an empty answer both become an empty needle, which skips the loop and selects
        // the closing text.
        const QString needle = typed.value_or(QString());

        BusyCursor busy; // the normal pointer comes back when the command ends
        for (int from = 0; !needle.isEmpty();) {
            const auto hit = set->find(needle, from);
            if (!hit)
                break;
            set->moveTo(hit->position);
            show();
            busy.restore();
            const auto answer = ui.message(
                search::hitMessage(needle, hit->charPos, set->text(QField::Question)),
                Buttons::OkCancel, Icon::Question, QString::fromLatin1(search::kContinueTitle));
            if (answer != UserInteraction::Answer::Ok)
                return; // the editor stays on the question found
            busy.show();
            // The search goes on from the next question, so one with several matches is reported
            // once: a hit at position 4 continues from 5.
            from = hit->position + 1;
        }
        set->moveFirst();
        show();
        busy.restore();
        ui.message(
            QString::fromLatin1(needle.isEmpty() ? search::kNoSearchString : search::kComplete),
            Buttons::Ok, Icon::Information, QString::fromLatin1(search::kDoneTitle));
    } catch (const DbError& e) {
        ui.error(e.message());
    }
}

} // namespace tobrin
