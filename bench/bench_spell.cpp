// Spell checking a question of the largest size the editor takes (31,000
// characters, one paragraph: the worst case, since a keystroke has its whole
// paragraph checked again), with the installed en_US dictionary.
#include "authoring/SpellChecker.h"
#include "authoring/SpellHighlighter.h"
#include "authoring/SpellWords.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace tobrin;

namespace {

constexpr int kChars = 31000;

// Prose of ordinary words with a misspelling now and then, numbers, capitals
// and an address or two, as questions hold.
const QString& longQuestion() {
    static QString text;
    if (!text.isEmpty())
        return text;
    const QStringList vocabulary =
        QStringLiteral(
            "which of the following statements about water cycle is correct when temperature "
            "surrounding air rises during long summer afternoon evaporation condensation "
            "precipitation collection river ocean cloud mountain valley energy sunlight plants "
            "absorb release vapour droplets form fall ground flows back into sea students should "
            "explain their answer using diagram labelled arrows show each stage describe how "
            "human activity changes natural balance between these processes farmers cities "
            "forests deserts Europe Africa Atlantic NATO DNA 1990s 42 3.5 teh recieve "
            "occured seperate definately wich enviroment goverment www.example.org "
            "teacher@example.com don't it's children's")
            .split(u' ', Qt::SkipEmptyParts);
    QRandomGenerator rng(31);
    while (text.size() < kChars) {
        text += vocabulary[rng.bounded(static_cast<int>(vocabulary.size()))];
        text += rng.bounded(12) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    text.truncate(kChars);
    return text;
}

// The worst case for a first check: 31,000 characters of made-up words, nearly
// all of them different and none in the dictionary.
const QString& madeUpWords() {
    static QString text;
    if (!text.isEmpty())
        return text;
    QRandomGenerator rng(13);
    while (text.size() < kChars) {
        const int length = 3 + rng.bounded(8);
        for (int i = 0; i < length; ++i)
            text += QChar(u'a' + rng.bounded(26));
        text += QLatin1Char(' ');
    }
    text.truncate(kChars);
    return text;
}

std::shared_ptr<SpellChecker> openEnglish() {
    return SpellChecker::open(
        {spelling::systemDictionaryFolders(), {QStringLiteral("en_US")}, QString()});
}

// The long question in a document with its misspellings underlined once (so
// the session's cache holds its words); no highlighter without a dictionary.
struct Underlined {
    QTextDocument document;
    std::unique_ptr<SpellHighlighter> highlighter;
    Underlined() {
        document.setPlainText(longQuestion());
        if (std::shared_ptr<SpellChecker> checker = openEnglish()) {
            highlighter = std::make_unique<SpellHighlighter>(checker, &document);
            highlighter->rehighlight();
        }
    }
    ~Underlined() { highlighter.reset(); }
};

// Every word checked by a service that has seen none of them yet.
void checkFirstTime(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<SpellChecker> checker = openEnglish();
        if (!checker) {
            state.SkipWithError("no en_US dictionary is installed");
            return;
        }
        state.ResumeTiming();
        int misspelt = 0;
        for (const spelling::WordSpan& w : spelling::words(text))
            misspelt += checker->isCorrect(text.mid(w.start, w.length)) ? 0 : 1;
        benchmark::DoNotOptimize(misspelt);
        state.PauseTiming();
        checker.reset();
        state.ResumeTiming();
    }
}
void BM_CheckQuestionFirstTime(benchmark::State& state) {
    checkFirstTime(state, longQuestion());
}
BENCHMARK(BM_CheckQuestionFirstTime)->Unit(benchmark::kMillisecond);

void BM_CheckMadeUpWordsFirstTime(benchmark::State& state) {
    checkFirstTime(state, madeUpWords());
}
BENCHMARK(BM_CheckMadeUpWordsFirstTime)->Unit(benchmark::kMillisecond);

// What a keystroke costs in the editor: one character typed into the question
// has its paragraph underlined again.
void BM_TypeIntoLongQuestion(benchmark::State& state) {
    Underlined shown;
    if (!shown.highlighter) {
        state.SkipWithError("no en_US dictionary is installed");
        return;
    }
    QTextCursor cursor(&shown.document);
    cursor.setPosition(kChars / 2);
    bool insert = true;
    for (auto _ : state) {
        if (insert) {
            cursor.insertText(QStringLiteral("x"));
        } else {
            cursor.deletePreviousChar();
        }
        insert = !insert;
    }
}
BENCHMARK(BM_TypeIntoLongQuestion)->Unit(benchmark::kMillisecond);

// Showing a long question: the whole text underlined from scratch, with the
// verdicts the session has cached.
void BM_HighlightLongQuestion(benchmark::State& state) {
    Underlined shown;
    if (!shown.highlighter) {
        state.SkipWithError("no en_US dictionary is installed");
        return;
    }
    for (auto _ : state)
        shown.highlighter->rehighlight();
}
BENCHMARK(BM_HighlightLongQuestion)->Unit(benchmark::kMillisecond);

} // namespace
