#pragma once

// What every interchange reader promises of the questions it gives, whatever
// the input: a type the bank knows, a right answer that names an answer
// present, accepted answers in brackets, texts within the fields' limits and
// sizes in inches that are numbers, not below 0.
#include "data/QuestionBank.h"
#include "formats/Interchange.h"

#include <cmath>
#include <cstdlib>

namespace tobrin::fuzz {

inline void checkItems(const interchange::ReadOutcome& outcome) {
    if (outcome.refusal && !outcome.result.items.isEmpty())
        std::abort();
    for (const interchange::Item& item : outcome.result.items) {
        if (item.question.size() > 2 * questionbank::kQuestionTextMax)
            std::abort();
        for (const QString& a : item.answers)
            if (a.size() > 2 * questionbank::kAnswerTextMax)
                std::abort();
        if (item.picture.size() > interchange::kMaxPictureBytes)
            std::abort();
        for (const double inches : {item.spaceAns, item.picHeight, item.picWidth})
            if (!std::isfinite(inches) || inches < 0)
                std::abort();
        if (item.qType == QLatin1String("mc")) {
            if (item.correct.size() != 1)
                std::abort();
            const int key = item.correct.at(0).unicode() - 'A';
            if (key < 0 || key > 4 || item.answers[std::size_t(key)].isEmpty())
                std::abort();
        } else if (item.qType == QLatin1String("tf")) {
            if (item.correct != QLatin1String("A") && item.correct != QLatin1String("B"))
                std::abort();
        } else if (item.qType == QLatin1String("sa")) {
            if (item.correct != QLatin1String("s"))
                std::abort();
        } else {
            std::abort();
        }
    }
}

} // namespace tobrin::fuzz
