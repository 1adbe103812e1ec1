/*
 * Marks the misspelt words of a document: each block is cut into word spans, the shared checker
 * judges them one by one, and a word being accepted sends the whole document through again.
 */
#include "authoring/SpellHighlighter.h"

#include "authoring/SpellChecker.h"
#include "authoring/SpellWords.h"

#include <QTextCharFormat>

namespace tobrin {

SpellHighlighter::SpellHighlighter(std::shared_ptr<SpellChecker> checker, QTextDocument* document)
    : QSyntaxHighlighter(document), m_checker(std::move(checker)) {
    // Connects through the member, because the parameter has already been moved from.
    connect(m_checker.get(), &SpellChecker::wordsAccepted, this, &QSyntaxHighlighter::rehighlight);
}

void SpellHighlighter::highlightBlock(const QString& text) {
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Qt::red);
    for (const spelling::WordSpan& w : spelling::words(text))
        if (!m_checker->isCorrect(text.mid(w.start, w.length)))
            setFormat(w.start, w.length, misspelt);
}

} // namespace tobrin
