#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace tobrin::spelling {

// One word of a text that spell checking looks at: its place in the text.
struct WordSpan {
    int start = 0;
    int length = 0;
    bool operator==(const WordSpan&) const = default;
};

// The words of `text` that are worth checking, in order. A word is a run of
// letters; an apostrophe between two letters belongs to it ("don't", "O’Neil"),
// a hyphen does not. Left out, as word processors leave them out:
// - anything holding a digit ("42", "3rd", "H2O");
// - words in capitals only ("NATO", "DNA", a lone "B");
// - e-mail and web addresses, and file paths (a run of text without blanks
//   that looks like one is skipped whole);
// - markup: tags such as <b> or </p>, and character entities such as &amp;.
QList<WordSpan> words(QStringView text);

// The word that `position` falls in or touches the end of, or none (length 0).
WordSpan wordAt(QStringView text, int position);

} // namespace tobrin::spelling
