#pragma once

#include <QLocale>
#include <QString>
#include <QValidator>
#include <QVariant>

#include <limits>
#include <optional>

namespace tobrin::boxtext {

// Text typed or pasted into a box, without its NUL characters. The engine's
// length() stops at the first NUL, so one would let an overlong text past the
// length checks of the file.
QString withoutNul(QString text);

// A number as a box holds it: blanks around it allowed, "." as the decimal point
// and, where the locale writes another one (a comma), that one too; no grouping
// and no sign of infinity. Where the locale groups thousands with ".", a text
// that reads as such a group ("1.250") is refused as well: it could mean either
// number. Empty (std::nullopt) for anything else, and for a number too large to
// store.
std::optional<double> toNumber(const QString& text, const QLocale& locale = QLocale());
// A whole number between `min` and `max`, blanks around it allowed.
std::optional<qint64> toWholeNumber(const QString& text, qint64 min, qint64 max);

// The refusal of a box's text, naming the box by its caption:
// `Type mismatch: "abc" is not a number (Print Height).`
QString typeMismatch(const QString& text, const QString& caption, bool whole = false);

// A number as a box shows it: the locale's decimal point, no grouping, up to 15
// significant digits.
QString numberText(double value, const QLocale& locale = QLocale());
// A stored value as a box shows it: numbers as numberText(), null as empty text.
QString valueText(const QVariant& value, const QLocale& locale = QLocale());

// What a one-line number box accepts as it is typed: digits, and the points and
// commas written inside numbers. Acceptable when the text is a number the box
// can store (toNumber(), or a whole number up to `max`); Intermediate when marks
// make it one it cannot ("1,5" where the decimal point is ".", "1.5" in a box
// for whole numbers, a point alone): it stays as typed, for the box to refuse
// by name, rather than losing a mark and becoming another number. Blanks and
// NUL characters are dropped; anything else (letters, signs) is refused as it
// is typed, as is a whole number above `max`.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    enum class Kind { Decimal, Whole };

    explicit NumberValidator(Kind kind, QObject* parent = nullptr,
                             qint64 max = std::numeric_limits<qint64>::max());

    Kind kind() const { return m_kind; }
    State validate(QString& input, int& pos) const override;

private:
    Kind m_kind;
    qint64 m_max;
};

// Lets a one-line text box take any text but NUL characters, which are dropped
// from what is typed or pasted.
class NulFreeValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace tobrin::boxtext
