#include "authoring/BoxText.h"

#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace tobrin::boxtext {

namespace {

// The C locale without grouping: "1,5" is not fifteen.
QLocale plainC() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return c;
}

// Drops the characters for which `drop` is true, keeping the cursor on the
// same character.
template <typename Pred> void dropCharacters(QString& input, int& pos, Pred drop) {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (drop(input.at(i))) {
            if (i < pos)
                --newPos;
        } else {
            kept += input.at(i);
        }
    }
    input = kept;
    pos = newPos;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A mark that people write inside numbers: a decimal point or a thousands
// separator, of this locale or the usual ones.
bool isNumberMark(QChar c, const QLocale& locale) {
    return c == QLatin1Char('.') || c == QLatin1Char(',') || QString(c) == locale.decimalPoint() ||
           QString(c) == locale.groupSeparator();
}

} // namespace

QString withoutNul(QString text) {
    return text.remove(QChar(u'\0'));
}

std::optional<double> toNumber(const QString& text, const QLocale& locale) {
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const QString point = locale.decimalPoint();
    // Where "." groups thousands, "1.250" may mean 1250 as well as 1.25.
    static const QRegularExpression grouped(QStringLiteral("^[1-9][0-9]{0,2}\\.[0-9]{3}$"));
    if (locale.groupSeparator() == QLatin1String(".") && grouped.match(s).hasMatch())
        return std::nullopt;
    if (point != QLatin1String(".")) {
        // Both marks in one text can only be grouping, which is refused.
        if (s.contains(QLatin1Char('.')) && s.contains(point))
            return std::nullopt;
        s.replace(point, QStringLiteral("."));
    }
    bool ok = false;
    const double d = plainC().toDouble(s, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> toWholeNumber(const QString& text, qint64 min, qint64 max) {
    bool ok = false;
    const qint64 n = plainC().toLongLong(text.trimmed(), &ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return n;
}

QString typeMismatch(const QString& text, const QString& caption, bool whole) {
    return QStringLiteral("Type mismatch: \"%1\" is not a %2 (%3).")
        .arg(text, whole ? QStringLiteral("whole number") : QStringLiteral("number"), caption);
}

QString numberText(double value, const QLocale& locale) {
    QString s = plainC().toString(value, 'g', 15);
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        s.replace(QLatin1Char('.'), point);
    return s;
}

QString valueText(const QVariant& value, const QLocale& locale) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return numberText(value.toDouble(), locale);
    return value.toString();
}

NumberValidator::NumberValidator(Kind kind, QObject* parent, qint64 max)
    : QValidator(parent), m_kind(kind), m_max(max) {}

QValidator::State NumberValidator::validate(QString& input, int& pos) const {
    dropCharacters(input, pos, [](QChar c) { return c.isSpace() || c.isNull(); });
    if (input.isEmpty())
        return m_kind == Kind::Whole ? Intermediate : Acceptable; // empty stores nothing
    bool marks = false;
    for (QChar c : std::as_const(input)) {
        if (isDigit(c))
            continue;
        if (!isNumberMark(c, locale()))
            return Invalid;
        marks = true;
    }
    if (m_kind == Kind::Whole) {
        if (!marks)
            return toWholeNumber(input, 0, m_max) ? Acceptable : Invalid;
    } else if (toNumber(input, locale())) {
        return Acceptable;
    }
    // Digits with points or commas that do not make a number the box can
    // store ("1,5" where the point is "."): dropping a mark would store
    // another number, so the text stays as typed and is refused on leaving
    // the box and on saving, naming the box.
    return Intermediate;
}

QValidator::State NulFreeValidator::validate(QString& input, int& pos) const {
    dropCharacters(input, pos, [](QChar c) { return c.isNull(); });
    return Acceptable;
}

} // namespace tobrin::boxtext
