/*
 * Checks how numbers typed into an edit box are read, shown again and judged while they are being
 * typed. The parsing functions take finished text and return an empty optional when they refuse
 * it; the validators see each intermediate text and may edit it and the cursor in place. The two
 * sides have to agree: text that could mean two numbers is refused by the parser and left standing
 * by the validator, never turned into another number. Locales are mostly passed in explicitly,
 * with US English and German as opposites in their use of point and comma.
 */
#include "authoring/BoxText.h"

#include <QtTest>

using namespace tobrin;
using boxtext::NumberValidator;

namespace {

// The first writes 1,000.5 where the second writes 1.000,5, so each mark is tested in both roles.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class TestBoxText : public QObject {
    Q_OBJECT
private slots:
    void numbersAsBoxesHoldThem_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // NaN: refused
        // NaN can stand for "refused" because no accepted text yields it, "nan" itself being
        // refused. It equals nothing, not even itself, so the test asks std::isnan instead of
        // comparing.
        const double refused = std::nan("");
        QTest::newRow("whole") << kEnglish << "2" << 2.0;
        QTest::newRow("point") << kEnglish << " 1.5 " << 1.5;
        QTest::newRow("leading point") << kEnglish << ".5" << 0.5;
        // Refused outright: reading it as 1.5 or dropping the comma to get 15 would both be
        // guesses.
        QTest::newRow("comma where the point is used") << kEnglish << "1,5" << refused;
        QTest::newRow("grouping") << kEnglish << "1,000" << refused;
        QTest::newRow("comma where it is written") << kGerman << "1,5" << 1.5;
        // A point is taken as the decimal mark in German too, as long as it cannot be a thousands
        // separator; one digit after it rules that out.
        QTest::newRow("point where a comma is written") << kGerman << "1.5" << 1.5;
        QTest::newRow("grouped where a comma is written") << kGerman << "1.000,5" << refused;
        // Where "." groups thousands, "1.250" could be 1250 as well as 1.25.
        QTest::newRow("point and three digits where a comma is written")
            << kGerman << "1.250" << refused;
        // Groups have three digits, so two after the point leave only 12.5.
        QTest::newRow("point and two digits where a comma is written")
            << kGerman << "12.50" << 12.5;
        // Three digits follow the point, but no grouped number starts with a lone zero, so the
        // reading is clear.
        QTest::newRow("zero point where a comma is written") << kGerman << "0.125" << 0.125;
        QTest::newRow("leading point where a comma is written") << kGerman << ".5" << 0.5;
        QTest::newRow("leading comma") << kGerman << ",75" << 0.75;
        // Qt's own conversions read "inf" and "nan" as numbers, so these need a refusal of their
        // own.
        QTest::newRow("inf") << kEnglish << "inf" << refused;
        QTest::newRow("nan") << kEnglish << "nan" << refused;
        // Larger than a double can hold, which is about 1.8e308.
        QTest::newRow("beyond range") << kEnglish << "1e999" << refused;
        QTest::newRow("letters") << kEnglish << "two" << refused;
        QTest::newRow("empty") << kEnglish << "" << refused;
    }
    void numbersAsBoxesHoldThem() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(double, number);
        const auto parsed = boxtext::toNumber(text, locale);
        // value_or keeps the message valid when nothing was parsed, which is the case that passes.
        if (std::isnan(number))
            QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
        else
            QCOMPARE(parsed, std::optional<double>(number));
    }

    void numbersAreShownInTheLocale() {
        QCOMPARE(boxtext::numberText(1.5, kGerman), QStringLiteral("1,5"));
        QCOMPARE(boxtext::numberText(1.5, kEnglish), QStringLiteral("1.5"));
        // All digits, without grouping or exponent: grouped text would be refused when read back,
        // and a six-digit format would lose the fraction.
        QCOMPARE(boxtext::numberText(12345678.25, kEnglish), QStringLiteral("12345678.25"));
        // What is shown must read back as the same double, or opening and saving a box would alter
        // the value.
        QCOMPARE(boxtext::toNumber(boxtext::numberText(0.1, kGerman), kGerman), 0.1);
        QCOMPARE(boxtext::valueText(QVariant(2.5), kGerman), QStringLiteral("2,5"));
        // Text is passed through as it stands; only values held as numbers are put in the locale's
        // form.
        QCOMPARE(boxtext::valueText(QVariant(QStringLiteral("2.5")), kGerman),
                 QStringLiteral("2.5"));
        QVERIFY(boxtext::valueText(QVariant()).isEmpty());
    }

    // What each keystroke leaves in a number box.
    void numberBoxTakesOnlyNumbers_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("typed");
        // In a QLineEdit, Invalid undoes the keystroke, while Intermediate lets the text stand but
        // does not count as finished.
        QTest::addColumn<int>("state"); // QValidator::State
        QTest::addColumn<QString>("kept");
        QTest::newRow("decimal") << kEnglish << false << "1.5" << int(QValidator::Acceptable)
                                 << "1.5";
        QTest::newRow("empty stores nothing")
            << kEnglish << false << "" << int(QValidator::Acceptable) << "";
        // Has to be let through, since ".5" starts this way.
        QTest::newRow("point alone")
            << kEnglish << false << "." << int(QValidator::Intermediate) << ".";
        QTest::newRow("letter") << kEnglish << false << "1a" << int(QValidator::Invalid) << "1a";
        // Marks that leave no number stay as typed, for the box to refuse by
        // name: dropping one would store another number.
        QTest::newRow("two points")
            << kEnglish << false << "1.5." << int(QValidator::Intermediate) << "1.5.";
        // No sign is accepted, so a negative number cannot even be typed.
        QTest::newRow("sign") << kEnglish << false << "-1" << int(QValidator::Invalid) << "-1";
        QTest::newRow("comma where the point is used")
            << kEnglish << false << "1,5" << int(QValidator::Intermediate) << "1,5";
        QTest::newRow("grouping") << kEnglish << false << "1,000" << int(QValidator::Intermediate)
                                  << "1,000";
        // The same text that toNumber refuses as ambiguous: it stays visible but is not
        // acceptable.
        QTest::newRow("could be grouping where a comma is written")
            << kGerman << false << "1.250" << int(QValidator::Intermediate) << "1.250";
        QTest::newRow("grouped where a comma is written")
            << kGerman << false << "1.000,5" << int(QValidator::Intermediate) << "1.000,5";
        QTest::newRow("comma where it is written")
            << kGerman << false << "1,5" << int(QValidator::Acceptable) << "1,5";
        // Six characters go in and three remain, so the cursor has to move from 6 to 3 as well.
        QTest::newRow("blanks and NUL dropped")
            << kEnglish << false << QStringLiteral(" 2") + QChar(u'\0') + QStringLiteral(".5 ")
            << int(QValidator::Acceptable) << "2.5";
        QTest::newRow("whole") << kEnglish << true << "12" << int(QValidator::Acceptable) << "12";
        // Unlike the decimal box, a whole-number box cannot be finished while empty.
        QTest::newRow("whole, empty")
            << kEnglish << true << "" << int(QValidator::Intermediate) << "";
        QTest::newRow("whole, point")
            << kEnglish << true << "1.5" << int(QValidator::Intermediate) << "1.5";
        QTest::newRow("whole, grouping")
            << kEnglish << true << "1,000" << int(QValidator::Intermediate) << "1,000";
        QTest::newRow("whole, letter")
            << kEnglish << true << "1x" << int(QValidator::Invalid) << "1x";
        // Twenty nines exceed a 64-bit integer, and typing more digits cannot bring the number
        // back into range.
        QTest::newRow("whole, beyond range") << kEnglish << true << "99999999999999999999"
                                             << int(QValidator::Invalid) << "99999999999999999999";
    }
    void numberBoxTakesOnlyNumbers() {
        QFETCH(QLocale, locale);
        QFETCH(bool, whole);
        QFETCH(QString, typed);
        QFETCH(int, state);
        QFETCH(QString, kept);
        NumberValidator v(whole ? NumberValidator::Kind::Whole : NumberValidator::Kind::Decimal);
        // Without this the validator would follow the default locale of the machine running the
        // test.
        v.setLocale(locale);
        QString input = typed;
        // The cursor starts at the end, as it does after typing, and must end up behind the last
        // kept character.
        int pos = int(input.size());
        QCOMPARE(int(v.validate(input, pos)), state);
        QCOMPARE(input, kept);
        QCOMPARE(pos, int(kept.size()));
    }

    void textBoxDropsNulOnly() {
        boxtext::NulFreeValidator v;
        QString input = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b c") + QChar(u'\0');
        // One NUL lies before the cursor, so it moves from 2 to 1; the one removed behind it has
        // no effect. The blank between b and c stays, unlike in a number box.
        int pos = 2; // after the first NUL
        QCOMPARE(v.validate(input, pos), QValidator::Acceptable);
        QCOMPARE(input, QStringLiteral("ab c"));
        QCOMPARE(pos, 1);
        QCOMPARE(boxtext::withoutNul(QStringLiteral("x") + QChar(u'\0')), QStringLiteral("x"));
    }

    void wholeNumbersKeepToTheirRange() {
        // Blanks around the number are ignored. The limit of 99 is tested by 100, the first value
        // beyond it.
        QCOMPARE(boxtext::toWholeNumber(QStringLiteral(" 12 "), 0, 99), std::optional<qint64>(12));
        QVERIFY(!boxtext::toWholeNumber(QStringLiteral("100"), 0, 99));
        // 12 would be in range, so this shows that the comma is not simply dropped.
        QVERIFY(!boxtext::toWholeNumber(QStringLiteral("1,2"), 0, 9999));
    }
};

QTEST_GUILESS_MAIN(TestBoxText)
#include "tst_boxtext.moc"
