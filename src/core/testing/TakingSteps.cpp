/*
 * Works out where a move through a taking leads and translates between stored response letters and
 * option positions. Nothing here changes the taking: the index functions return a 1-based index
 * that Taking::show accepts, or nothing when the move is impossible. storedChoice and choiceLetter
 * run in opposite directions over the same letter table.
 */
#include "testing/TakingSteps.h"

#include "testing/Grading.h"

namespace tobrin::testing {

namespace {

const char* const kLetters[5] = {"A", "B", "C", "D", "E"};

} // namespace

std::optional<int> nextIndex(const Taking& taking, int current) {
    // With four questions, 3 leads to 4 and 4 leads nowhere; 0, the index before anything is
    // shown, leads to the first question.
    if (!taking.hasSet() || current >= taking.setSize())
        return std::nullopt;
    return current + 1;
}

std::optional<int> previousIndex(const Taking& taking, int current) {
    if (!taking.hasSet() || current <= 1)
        return std::nullopt;
    return current - 1;
}

std::optional<int> positionIndex(const Taking& taking, int current, int target) {
    if (!taking.hasSet() || target < 1 || target > taking.setSize() || target == current)
        return std::nullopt;
    return target;
}

int storedChoice(const ShownQuestion& shown) {
    const QString& response = shown.response.response;
    if (shown.question.isType("mc")) {
        // All five letters are tried, not just the offered ones, so a stored "E" still gives 4
        // where choiceLetter would refuse that option.
        for (int i = 0; i < 5; ++i) {
            if (response.compare(QLatin1String(kLetters[i]), Qt::CaseInsensitive) == 0)
                return i;
        }
    } else if (shown.question.isType("tf")) {
        return response == QLatin1String("A") ? 0 : response == QLatin1String("B") ? 1 : -1;
    }
    return -1;
}

std::optional<QString> choiceLetter(const TestQuestion& question, int index) {
    // The upper bound also keeps the index inside the five-letter table.
    if (question.isType("mc") && index >= 0 && index < question.offeredChoices())
        return QLatin1String(kLetters[index]);
    if (question.isType("tf") && (index == 0 || index == 1))
        return QLatin1String(kLetters[index]);
    return std::nullopt;
}

PracticeQuestion practiceQuestion(const ShownQuestion& shown) {
    return {shown.question.correct, shown.question.notes, shown.question.refCode,
            shown.response.isRight, shown.question.qtype};
}

QString scoreMessage(const FinishResult& result) {
    return QStringLiteral("Score = ") + scoreText(result.score) +
           QStringLiteral("\nTotal Number of Questions = ") + QString::number(result.nbrQuest) +
           QStringLiteral("\nNumber of Correct Answers = ") + QString::number(result.nbrCorrect);
}

} // namespace tobrin::testing
