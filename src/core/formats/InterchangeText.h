#pragma once

// Pieces the interchange readers and writers share.

#include "formats/Interchange.h"

#include <QString>
#include <QStringList>

namespace tobrin::interchange::detail {

// The refusal of an input larger than kMaxInputBytes; nothing for another.
std::optional<Refusal> sizeRefusal(const QByteArray& bytes);

// The decoded text of a text-format file: UTF-16 (little or big endian) when
// it starts with that byte-order mark, else as the CSV reader decodes it.
QString decodeText(const QByteArray& bytes);

// The accepted answers of a ReqComp that begins with "[": the text of each
// "[...]" pair, as grading reads them. `outside` is set when text stands
// outside the brackets (it is not an answer and is not carried).
QStringList acceptedAnswers(const QString& reqComp, bool* outside = nullptr);
// "[a][b]" for accepted answers a and b.
QString joinAccepted(const QStringList& answers);
bool isShortAnswerWithAccepted(const Item& item);

// The answers of a multiple-choice item that hold text, in order, and the
// position among them of the right one (-1 when the key names no such answer).
struct Choices {
    QStringList texts;
    int right = -1;
    bool gaps = false; // an empty answer stood between answers
};
Choices choicesOf(const Item& item);

// Test name of a category path: a leading "$context$" and "top" are dropped,
// "//" stands for "/" in a name, nested names are joined with "/". Empty for
// the top of a context.
QString testOfCategory(const QString& path);
QString categoryOfTest(const QString& test);

// Pushes a read item unless a field is longer than the bank can hold; then
// the item is skipped with the reason.
void accept(ReadResult& result, Item item);

// The "tobrin-KEY:VALUE" texts that carry what GIFT and Moodle XML have no
// element for (see Entry): the item's tests other than `category`, its answer
// space and, when `withPicture`, the picture's print size.
QStringList carriedFields(const Item& item, const QString& category, bool withPicture);
// Takes one such text into the item and returns true; false for any other
// text. A value that cannot be read, or a key not known, is left out with a
// note at the item's line. A test already among the item's (in any letter
// case) is not added again.
bool takeCarriedField(const QString& text, Item& item, ReadResult& result);

// Whether the text holds a character that cannot stand in XML 1.0 (control
// characters other than tab, line feed and carriage return).
bool hasXmlForbidden(const QString& text);

} // namespace tobrin::interchange::detail
