/*
 * Turns what the browser side holds about a taking into the JSON objects its page reads. The calls
 * nest: replyJson writes the view of a reply, the view writes its question, and the question
 * writes its feedback. The functions share no state and only read what they are given. A missing
 * question, time limit or picture goes out as null under its usual key, while a reply leaves out a
 * message or view it doesn't have.
 */
#include "ViewJson.h"

#include "testing/PracticeFeedback.h"
#include "testing/TimeLimit.h"
#include "testing/TypedAnswerSaver.h"

#include <QJsonArray>

namespace tobrin::web {

namespace {

using browser::ChoiceView;
using browser::FeedbackView;
using browser::QuestionView;

// The label comes from a constant rather than from the feedback, so it goes out even when
// clockShown is false.
QJsonObject toJson(const FeedbackView& f) {
    return QJsonObject{{QStringLiteral("light"), f.light},
                       {QStringLiteral("clockShown"), f.clockShown},
                       {QStringLiteral("clock"), f.clockText},
                       {QStringLiteral("clockLabel"), QLatin1String(testing::kClockMeaning)},
                       {QStringLiteral("clockRunning"), f.clockRunning},
                       {QStringLiteral("revealed"), f.revealed},
                       {QStringLiteral("hintOffered"), f.hintOffered},
                       {QStringLiteral("hint"), f.hint}};
}

// A question numbered 3 with a picture gets "/picture/3"; one without gets null, so the key is
// there either way.
QJsonObject toJson(const QuestionView& q) {
    QJsonArray choices;
    // Appending keeps the order of q.choices. A question with no choices gives an empty array, not
    // null.
    for (const ChoiceView& c : q.choices)
        choices.append(
            QJsonObject{{QStringLiteral("letter"), c.letter}, {QStringLiteral("label"), c.label}});
    QJsonObject o{
        {QStringLiteral("number"), q.number}, {QStringLiteral("count"), q.count},
        {QStringLiteral("text"), q.text},     {QStringLiteral("kind"), browser::kindName(q.kind)},
        {QStringLiteral("choices"), choices}, {QStringLiteral("chosen"), q.chosen},
        {QStringLiteral("typed"), q.typed},   {QStringLiteral("feedback"), toJson(q.feedback)}};
    // The picture goes by the question's place in the caller's own set, never by its file.
    o.insert(QStringLiteral("picture"),
             q.hasPicture ? QJsonValue(QStringLiteral("/picture/%1").arg(q.number))
                          : QJsonValue(QJsonValue::Null));
    return o;
}

} // namespace

QJsonObject toJson(const browser::TakingView& view) {
    // The pause is cast to qint64, an integer type QJsonValue has a constructor for.
    QJsonObject o{{QStringLiteral("student"), view.student},
                  {QStringLiteral("test"), view.test},
                  {QStringLiteral("finished"), view.finished},
                  {QStringLiteral("setFailure"), view.setFailure},
                  {QStringLiteral("finishQuestion"), view.finishQuestion},
                  {QStringLiteral("result"), view.result},
                  // How long typing pauses before the text so far is sent, as at a station.
                  {QStringLiteral("typingPauseMs"),
                   static_cast<qint64>(testing::TypedAnswerSaver::kPause.count())}};
    // Both branches are wrapped in QJsonValue because the two sides of ?: need one common type.
    // The question is dereferenced only when there is one.
    o.insert(QStringLiteral("question"),
             view.question ? QJsonValue(toJson(*view.question)) : QJsonValue(QJsonValue::Null));
    // The time limit: the page counts the seconds down between replies.
    o.insert(QStringLiteral("timeLimit"),
             view.timeLimit
                 ? QJsonValue(QJsonObject{
                       {QStringLiteral("secondsLeft"), view.timeLimit->secondsLeft},
                       {QStringLiteral("timeLeft"), view.timeLimit->timeLeft},
                       {QStringLiteral("label"), QLatin1String(testing::kTimeLeftMeaning)},
                       {QStringLiteral("warning"), view.timeLimit->warning},
                       {QStringLiteral("warningAt"), testing::kWarningSeconds}})
                 : QJsonValue(QJsonValue::Null));
    return o;
}

QJsonObject replyJson(const browser::Reply& reply) {
    QJsonObject o;
    if (!reply.message.isEmpty())
        o.insert(QStringLiteral("message"), reply.message);
    // A reply with neither message nor view ends up as an empty object.
    if (reply.view)
        o.insert(QStringLiteral("view"), toJson(*reply.view));
    return o;
}

} // namespace tobrin::web
