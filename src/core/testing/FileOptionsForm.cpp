/*
 * Moves the options of one file between its database row and the form of texts and choices that
 * the window shows. Loading turns nulls into empty boxes and the stored code into a choice number.
 * Saving works on a copy of the stored row and writes it once, after every box has been converted,
 * so an entry that throws leaves the database as it was.
 */
#include "testing/FileOptionsForm.h"

#include "authoring/BoxText.h"
#include "data/DbError.h"
#include "testing/PracticeFeedback.h"

#include <algorithm>

namespace tobrin::testing {

namespace {

// Indexed by the Random values of the form; saving goes from index to code and loading searches
// from code to index, so the order must match the enum.
const char* const kCodes[5] = {"s", "t", "f", "e", "n"};

// A box counts as empty when it is, or when its first character sorts before
// `first` (a blank, or "0" where a count must start at "1").
bool emptyBelow(const QString& text, char16_t first) {
    // Only the first character is looked at: with "1" as the limit, "05", " 5" and "-5" all count
    // as empty.
    return text.isEmpty() || text.at(0).unicode() < first;
}

// Relies on the three drawing options being neighbours, 1 to 3; their value less 1 is also the
// index of their count box.
bool isDrawn(int random) {
    return random >= FileOptionsForm::FromTest && random <= FileOptionsForm::FromEachTest;
}

QString shown(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", ...
QString ordinal(qint64 n) {
    // The last two digits decide before the last one: 112 gets "th" although it ends in 2, while
    // 122 gets "nd".
    const qint64 lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

// The number a box holds, stored as a 16-bit integer.
QVariant storedNumber(const QString& text, const QString& caption) {
    const auto n = boxtext::toWholeNumber(text, -32768, 32767);
    if (!n)
        throw DbError(boxtext::typeMismatch(text, caption, true));
    return QVariant(static_cast<int>(*n));
}

QVariant storedName(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QString FileOptionsForm::randomCode(int random) {
    // A number outside the enum takes the nearest end, so -1 gives "s" and 9 gives "n".
    return QLatin1String(kCodes[std::clamp(random, 0, 4)]);
}

QString FileOptionsForm::countCaption(int box) {
    static const char* const captions[3] = {
        "Questions from Selected Test", "Questions from Entire File", "Questions from Each Test"};
    return QLatin1String(captions[std::clamp(box, 0, 2)]);
}

QString FileOptionsForm::revealCaption(int box) {
    return box == 0 ? QStringLiteral("Seconds") : QStringLiteral("Attempts");
}

QString timeLimitTooShort(const QString& text) {
    return QStringLiteral("\"%1\" is not a time limit: give at least 1 minute, or leave the box "
                          "empty for none (%2).")
        .arg(text, FileOptionsForm::timeLimitCaption());
}

QString attemptsNote(const QString& box) {
    // Text, a negative number and one above 32767 all end in the general sentence.
    const auto n = boxtext::toWholeNumber(box, 0, 32767);
    if (!n)
        return QStringLiteral("The correct answer shows at one wrong answer more than this "
                              "number.");
    if (*n == 0)
        return QStringLiteral("0: the correct answer is not shown.");
    if (*n == kLightsAttempts)
        return QStringLiteral("%1: a green or red light after each answer instead.").arg(*n);
    return QStringLiteral("The correct answer shows at the %1 wrong answer.").arg(ordinal(*n + 1));
}

FileOptionsForm getFileOptions(Database& fopt, const QString& path) {
    FileOptionsForm form;
    form.file = path;
    const std::optional<FileOptsRow> row = findFileOptions(fopt, path);
    if (!row) {
        // The new row is not read back; the form returned holds the defaults and the path.
        addFileOptions(fopt, path);
        return form;
    }
    if (row->sSeconds)
        form.practice = FileOptionsForm::Seconds;
    // Both set is never saved by the window; the later option wins, as a
    // second selection in one group does.
    if (row->nAttempts)
        form.practice = FileOptionsForm::Attempts;
    form.hints = row->sHints;
    form.hideScore = row->sScore;
    form.revealBoxes = {shown(row->nbrSec), shown(row->nbrAtt)};
    const QString code = shown(row->ranOpt);
    // A null or unknown code matches nothing and leaves the choice at NoRandom.
    for (int i = 0; i < 5; ++i) {
        if (code == QLatin1String(kCodes[i]))
            form.random = i;
    }
    // The row has one count for all three drawing options, so it goes only into the box of the
    // chosen one: code "f" is 2 and fills countBoxes[1].
    if (isDrawn(form.random))
        form.countBoxes[static_cast<size_t>(form.random - 1)] = shown(row->selNbr);
    form.ranFileName = shown(row->ranFileName);
    form.ranEachName = shown(row->ranEachName);
    form.timeLimit = shown(row->timeLimit);
    return form;
}

SaveVerdict saveFileOptionsForm(Database& fopt, const FileOptionsForm& form) {
    const std::optional<FileOptsRow> stored = findFileOptions(fopt, form.file);
    // This check comes before the one for a missing row, so NeedsCount wins when both apply. One
    // filled box of the three is enough to pass; the number itself is taken from the chosen
    // option's box below.
    if (isDrawn(form.random) &&
        std::all_of(form.countBoxes.begin(), form.countBoxes.end(),
                    [](const QString& box) { return emptyBelow(box, u'1'); }))
        return SaveVerdict::NeedsCount;
    if (!stored)
        return SaveVerdict::NoFile;

    // Starting from the stored row keeps the values that the form does not set.
    FileOptsRow row = *stored;
    row.sSeconds = form.practice == FileOptionsForm::Seconds;
    row.nAttempts = form.practice == FileOptionsForm::Attempts;
    row.sHints = form.hints;
    row.sScore = form.hideScore;
    QVariant* numbers[2] = {&row.nbrSec, &row.nbrAtt};
    for (int i = 0; i < 2; ++i) {
        const QString& box = form.revealBoxes[static_cast<size_t>(i)];
        // An empty box leaves the stored number in place.
        if (!box.isEmpty())
            *numbers[i] = storedNumber(box, FileOptionsForm::revealCaption(i));
    }
    row.ranOpt = FileOptionsForm::randomCode(form.random);
    // Under "s" and "n" the stored count stays for the next time a draw is chosen.
    if (isDrawn(form.random))
        row.selNbr = storedNumber(form.countBoxes[static_cast<size_t>(form.random - 1)],
                                  FileOptionsForm::countCaption(form.random - 1));
    // Must follow the flags set above: an option chosen without a usable number is switched off,
    // so Seconds with an empty box is saved as no reveal.
    if (emptyBelow(form.revealBoxes[0], u'0'))
        row.sSeconds = false;
    if (emptyBelow(form.revealBoxes[1], u'0'))
        row.nAttempts = false;
    row.ranFileName = storedName(form.ranFileName);
    row.ranEachName = storedName(form.ranEachName);
    // Cleared first, so that emptying the box removes an earlier limit, unlike the seconds and
    // attempts, which keep their old number.
    row.timeLimit = QVariant();
    if (!form.timeLimit.trimmed().isEmpty()) {
        const QVariant minutes = storedNumber(form.timeLimit, FileOptionsForm::timeLimitCaption());
        if (minutes.toInt() < 1)
            throw DbError(timeLimitTooShort(form.timeLimit));
        row.timeLimit = minutes;
    }
    saveFileOptions(fopt, row);
    return SaveVerdict::Saved;
}

} // namespace tobrin::testing
