/*
 * Builds the messages of the two save failures and puts them to the user. Each exception composes
 * its text from the question number and the field captions while it is constructed, and keeps the
 * field values for the code that catches it. The functions in the saving namespace then show that
 * text with a follow-up sentence and, for a conflict, translate the pressed button into a choice.
 */
#include "authoring/SaveFailures.h"

#include <QStringList>

namespace tobrin {

namespace {

// The sentence about saving is added for a save only; a delete or a move that meets a missing
// question had nothing to save.
QString goneText(qint64 dbq, bool bySave) {
    QString text = QStringLiteral("Question %1 no longer exists in the file: it was deleted, "
                                  "perhaps on another station.")
                       .arg(dbq);
    if (bySave)
        text += QStringLiteral(" Nothing was saved.");
    return text;
}

// Names the changed fields by caption and leaves their values out: changes to A and Notes read
// "changed it: Answer A, Notes."
QString conflictText(qint64 dbq, const FieldValues& changed) {
    QStringList captions;
    for (const auto& [f, v] : changed)
        captions << fieldCaption(f);
    return QStringLiteral("While you were editing question %1, another user or station changed "
                          "it: %2. Nothing was saved.")
        .arg(dbq)
        .arg(captions.join(QStringLiteral(", ")));
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a field without
// a caption. A number outside the enum gives an empty text.
QString fieldCaption(QField f) {
    switch (f) {
    case QField::DBQ:
        return QStringLiteral("Question number");
    case QField::Question:
        return QStringLiteral("Question");
    case QField::A:
        return QStringLiteral("Answer A");
    case QField::B:
        return QStringLiteral("Answer B");
    case QField::C:
        return QStringLiteral("Answer C");
    case QField::D:
        return QStringLiteral("Answer D");
    case QField::E:
        return QStringLiteral("Answer E");
    case QField::Correct:
        return QStringLiteral("Correct answer");
    case QField::Class:
        return QStringLiteral("Class");
    case QField::RefCode:
        return QStringLiteral("Reference Text");
    case QField::Notes:
        return QStringLiteral("Notes");
    case QField::PicName:
        return QStringLiteral("Picture Name");
    case QField::Action:
        return QStringLiteral("Action");
    case QField::DateUpd:
        return QStringLiteral("Date Added");
    case QField::DateLoad:
        return QStringLiteral("Date Loaded");
    case QField::QType:
        return QStringLiteral("Type of question");
    case QField::SpaceAns:
        return QStringLiteral("Space for Answer");
    case QField::ReqComp:
        return QStringLiteral("Answer or Required Concepts");
    case QField::R1:
        return QStringLiteral("Scramble key 1");
    case QField::R2:
        return QStringLiteral("Scramble key 2");
    case QField::picheight:
        return QStringLiteral("Print Height");
    case QField::picwidth:
        return QStringLiteral("Print Width");
    }
    return QString();
}

QuestionGone::QuestionGone(qint64 dbq, bool bySave, FieldValues unsaved)
    : DbError(goneText(dbq, bySave)), m_dbq(dbq), m_unsaved(std::move(unsaved)) {}

// Collects the edits worth pasting elsewhere, in the order they were passed to the constructor.
QString QuestionGone::unsavedText() const {
    QList<QPair<QField, QString>> texts;
    for (const auto& [f, v] : m_unsaved) {
        // What was typed into a box; the type and answer buttons' codes are not text.
        if (f == QField::QType || f == QField::Correct || f == QField::DateUpd ||
            f == QField::DateLoad || f == QField::R1 || f == QField::R2 || f == QField::DBQ)
            continue;
        const QString s = v.toString();
        // Trimming only decides whether there is anything to keep; the text itself is returned
        // with its spaces and line breaks.
        if (!v.isNull() && !s.trimmed().isEmpty())
            texts.append({f, s});
    }
    // A single text goes without a caption, so it can be pasted into a box unchanged.
    if (texts.size() == 1)
        return texts.first().second;
    QStringList blocks;
    // With several texts each block is the caption, a colon and the text on the next line, and an
    // empty line parts the blocks.
    for (const auto& [f, s] : texts)
        blocks << fieldCaption(f) + QStringLiteral(":\n") + s;
    return blocks.join(QStringLiteral("\n\n"));
}

// The base class is initialised before the members, so conflictText() reads the list before it is
// moved into m_changed.
SaveConflict::SaveConflict(qint64 dbq, FieldValues changedElsewhere)
    : DbError(conflictText(dbq, changedElsewhere)), m_dbq(dbq),
      m_changed(std::move(changedElsewhere)) {}

QList<QField> SaveConflict::fields() const {
    QList<QField> out;
    for (const auto& [f, v] : m_changed)
        out << f;
    return out;
}

namespace saving {

// Only asks: the pending edits and the file are left alone, and the caller has to carry out the
// choice.
ConflictChoice askAboutConflict(UserInteraction& ui, const SaveConflict& conflict) {
    switch (ui.message(conflict.message() + QStringLiteral("\n\n") +
                           QString::fromLatin1(kConflictChoice),
                       UserInteraction::Buttons::YesNoCancel, UserInteraction::Icon::Warning)) {
    case UserInteraction::Answer::Yes:
        return ConflictChoice::Overwrite;
    case UserInteraction::Answer::No:
        return ConflictChoice::TakeTheirs;
    // Every answer but Yes and No lands here, so an unclear answer neither overwrites the file nor
    // drops the user's text.
    default:
        return ConflictChoice::KeepEditing;
    }
}

void tellGone(UserInteraction& ui, const QuestionGone& gone, const QString& afterwards) {
    ui.message(afterwards.isEmpty() ? gone.message()
                                    : gone.message() + QStringLiteral("\n\n") + afterwards,
               UserInteraction::Buttons::Ok, UserInteraction::Icon::Warning);
}

} // namespace saving

} // namespace tobrin
