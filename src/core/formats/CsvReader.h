#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <functional>

namespace tobrin::csv {

// A comma-separated question file is one stream of values. Commas and line
// ends separate values; blanks before a value are skipped; a value may be
// enclosed in double quotes, within which commas and line ends belong to the
// value and a doubled quote stands for one quote. Characters between a closing
// quote and the next separator are dropped; blanks at the end of an unquoted
// value are dropped. Empty lines between values are skipped, but a comma
// followed by a line end (or by the end of the text) gives an empty value.
//
// Every kValuesPerQuestion values form one question, whatever the lines.

inline constexpr int kValuesPerQuestion = 15;
// No value keeps more characters than this; the rest of an overlong value is
// read past and dropped. Every text field of a question is shorter, so a value
// cut here is refused by its field just as the whole value would be.
inline constexpr qsizetype kMaxValueChars = 32768;

// The text of a question file: UTF-8 when the bytes are valid UTF-8 (a
// byte-order mark is skipped), else Windows-1252.
QString decode(const QByteArray& bytes);

// Why bytes are not the text of a question file. Text holds no NUL byte and no
// control character but tab, line feed, vertical tab, form feed and carriage
// return (and one Ctrl-Z at the very end, which old programs wrote there), in
// UTF-8 and Windows-1252 alike; pictures, documents and other binary files
// fail that at once. Text saved as UTF-16 is told apart, as it needs saving
// again in another encoding.
enum class NotText { None, Utf16, NulBytes, ControlCharacters };
NotText whyNotText(const QByteArray& bytes);
// What bytes that are not text hold, for a message: "NUL bytes" or "control
// characters that text does not use".
QString whatItHolds(NotText why);

// whyNotText and the choice of decode() for a file read piece by piece:
// add() each piece in order, then ask.
class TextCheck {
public:
    void add(QByteArrayView piece);
    NotText verdict() const;
    bool isUtf8() const { return !m_badUtf8 && m_need == 0; }

private:
    QByteArray m_head; // the first two bytes, for a UTF-16 byte-order mark
    bool m_nul = false;
    bool m_control = false;
    bool m_ctrlZLast = false; // the last byte so far was Ctrl-Z
    bool m_badUtf8 = false;
    int m_need = 0; // continuation bytes still due in a UTF-8 sequence
    unsigned char m_low = 0x80, m_high = 0xBF;
};

// Decodes a file's pieces in order as decode() decodes the whole; `utf8` is
// TextCheck::isUtf8() of the whole file. A character cut between two pieces
// comes with the later one.
class PieceDecoder {
public:
    explicit PieceDecoder(bool utf8);
    QString operator()(QByteArrayView piece);

private:
    bool m_utf8;
    QStringDecoder m_decoder;
};

class CsvReader {
public:
    explicit CsvReader(QString text);
    // Text given piece by piece: `more` returns the next piece, an empty text
    // at the end. Only the piece being read is held.
    explicit CsvReader(std::function<QString()> more);

    // True when no value is left.
    bool atEnd();
    // The next value; an empty text at the end.
    QString nextValue();
    // The next question's values, always kValuesPerQuestion of them. A short
    // last question gets empty values for its missing fields and
    // lastQuestionWasShort() says so. False when no value is left.
    bool nextQuestion(QStringList& values);
    bool lastQuestionWasShort() const { return m_short; }

    // How far the reading has got, in characters of the text.
    qint64 position() const { return m_passed + m_pos; }

private:
    // True when a character stands at m_pos, taking the next piece if needed.
    bool more() { return m_pos < m_text.size() || takeNextPiece(); }
    bool takeNextPiece();
    void skipBlanks();
    std::function<QString()> m_more;
    QString m_text;
    qsizetype m_pos = 0;
    qint64 m_passed = 0; // characters of the pieces before m_text
    // A comma ended the last value, so another value follows even at the end.
    bool m_valueDue = false;
    bool m_short = false;
};

// Every question of a file's bytes (decoded as decode() does).
QList<QStringList> readQuestions(const QByteArray& bytes);

} // namespace tobrin::csv
