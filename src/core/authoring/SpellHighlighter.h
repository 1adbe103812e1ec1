#pragma once

#include <QSyntaxHighlighter>

#include <memory>

namespace tobrin {

class SpellChecker;

// Underlines the misspelt words of a text document with the red spell-check
// underline, as they are typed. It shares the program's spelling service, whose
// cache keeps typing quick: after the first pass, a paragraph costs one lookup
// per word. Everything shown is checked again when a word is ignored or added.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(std::shared_ptr<SpellChecker> checker, QTextDocument* document);

    const std::shared_ptr<SpellChecker>& checker() const { return m_checker; }

protected:
    void highlightBlock(const QString& text) override;

private:
    std::shared_ptr<SpellChecker> m_checker;
};

} // namespace tobrin
