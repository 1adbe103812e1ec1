/*
 * Builds a new question bank from a comma-separated file, refusing unsuitable input before the
 * bank is begun. One open input is read from its start for each pass: first its raw bytes are
 * judged as text, then its questions are counted, and a large file is parsed once more for the
 * writing. Both parsing passes draw decoded text from piecesOf through a CsvReader. buildNewBank
 * then fetches rows through a callback, which passes each list of values to mapCsvQuestion.
 */
#include "fileutil/CsvImport.h"

#include "data/AppPaths.h"
#include "data/QuestionBank.h"
#include "data/RegularFile.h"
#include "formats/CsvReader.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tobrin::fileutil {

namespace {

// An invalid QVariant stands for null, so an empty field and one missing from a short question end
// up the same.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The backslash counts on every platform, even where the system would accept it inside a file
// name.
bool isPathSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// A picture or another file that is not text would make questions of garbage.
void refuseNonText(const QString& csvPath, csv::NotText problem) {
    if (problem == csv::NotText::None)
        return;
    const QString why =
        problem == csv::NotText::Utf16
            ? QStringLiteral("it is saved as UTF-16 (Unicode) text. Save it again as CSV "
                             "(comma delimited) or CSV UTF-8 and import that file.")
            : QStringLiteral("it is not a text file of comma-separated values (it holds %1, "
                             "as pictures, documents and programs do). Choose the file saved "
                             "as CSV.")
                  .arg(csv::whatItHolds(problem));
    // Both texts go in through a single arg call, so a path that itself contains "%2" is not
    // mistaken for the second marker.
    throw Refused(
        QStringLiteral("\"%1\" cannot be imported: %2 No file was made.").arg(csvPath, why));
}

// The file is read in pieces of this many bytes: however large it is, only a
// piece and one question are held at a time.
constexpr qint64 kPieceBytes = 1 << 20;

// The questions of a file read as long as their values together stay under
// this many characters are kept from the counting to the writing; a larger
// file is read a second time instead.
constexpr qint64 kKeptChars = 8 << 20;

// The text of the file from its start, a piece at a time.
std::function<QString()> piecesOf(const RegularFile& file, bool utf8) {
    // Copies of a std::function copy its captures. Sharing the decoder and the offset keeps all
    // copies at one position, with any half-read character intact. The file is captured by
    // reference and must outlive the returned function.
    auto decoder = std::make_shared<csv::PieceDecoder>(utf8);
    auto offset = std::make_shared<qint64>(0);
    return [&file, decoder, offset]() -> QString {
        for (;;) {
            const QByteArray piece = file.readAt(*offset, kPieceBytes);
            if (piece.isEmpty())
                return {};
            *offset += piece.size();
            // A piece may end inside a character: its text then comes with the next.
            QString text = (*decoder)(piece);
            // An empty return signals the end of the file, so a piece that decodes to nothing must
            // lead to another read.
            if (!text.isEmpty())
                return text;
        }
    };
}

} // namespace

double leadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    // Digits on both sides of the point are counted together: ".5" has one and gives 0.5, while
    // "-." has none and gives 0.
    qsizetype digits = 0;
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i, ++digits;
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        // The look-ahead leaves i before the "e" until a digit is found: "3em" gives 3, "3e2m"
        // gives 300.
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        if (j < n && text.at(j) >= u'0' && text.at(j) <= u'9') {
            while (j < n && text.at(j) >= u'0' && text.at(j) <= u'9')
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = QStringView(text).mid(start, i - start).toDouble(&ok);
    // A number beyond the range of a double, such as "1e999", becomes 0.
    return ok && std::isfinite(v) ? v : 0;
}

CsvQuestion mapCsvQuestion(const QStringList& values) {
    // Columns are numbered from 1 here, and value() yields an empty string past the end, so a
    // short list is harmless.
    auto at = [&](int column) { return values.value(column - 1); };
    CsvQuestion q;
    q.question = textOrNull(at(1));
    q.a = textOrNull(at(2));
    q.b = textOrNull(at(3));
    q.c = textOrNull(at(4));
    q.d = textOrNull(at(5));
    q.e = textOrNull(at(6));
    const QString type = at(11).toLower();
    // The type in column 11 decides how column 7 is read: "SA" with "b" stores "sa" and "s", "TF"
    // with "t" stores "tf" and "T". Blanks are not trimmed here, so " sa" becomes "mc".
    const bool shortAnswer = type == QLatin1String("sa");
    q.qType = (shortAnswer || type == QLatin1String("tf")) ? type : QStringLiteral("mc");
    q.correct = shortAnswer ? QVariant(QStringLiteral("s")) : textOrNull(at(7).toUpper());
    q.refCode = textOrNull(at(8));
    q.notes = textOrNull(at(9));
    q.picName = textOrNull(at(10));
    q.spaceAns = leadingNumber(at(12));
    q.reqComp = textOrNull(at(13));
    q.picHeight = leadingNumber(at(14));
    q.picWidth = leadingNumber(at(15));
    return q;
}

Refused tooManyQuestions() {
    return Refused(QStringLiteral("The file holds more than %1 questions, the most one "
                                  "question-bank file can take from an import. Split it "
                                  "into smaller files.")
                       .arg(kMaxImportQuestions));
}

QString importTargetPath(const QString& appDir, const QString& name) {
    if (questionbank::isReservedName(name))
        throw Refused(QString::fromLatin1(questionbank::kReservedNameMessage));
    if (name.isEmpty())
        throw Refused(QStringLiteral("Please enter a name for the new file."));
    // Only the exact names "." and ".." are refused; "a..b" passes, since without a separator it
    // cannot leave the folder.
    if (std::any_of(name.begin(), name.end(), isPathSeparator) || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QChar(0)))
        throw Refused(
            QStringLiteral("\"%1\" is not a plain file name: type a name without folders.")
                .arg(name));
    // The extension is added unconditionally: "final.tbd" becomes "final.tbd.tbd".
    return appDir + u'/' + name + QStringLiteral(".tbd");
}

ImportResult importCsv(const QString& csvPath, const QString& templateShell,
                       const QString& targetPath, const Progress& progress, const QDateTime& now) {
    // Checked first, so that a taken name is refused before a possibly long read.
    refuseExistingTarget(targetPath);

    const std::optional<RegularFile> input = RegularFile::open(csvPath, RegularFile::Mode::Read);
    if (!input)
        throw DbError(QStringLiteral("Cannot read \"%1\": No such file").arg(csvPath));
    csv::TextCheck check;
    for (qint64 offset = 0;;) {
        const QByteArray piece = input->readAt(offset, kPieceBytes);
        if (piece.isEmpty())
            break;
        // Advances by the bytes received, which may be fewer than were asked for; only an empty
        // piece ends the loop.
        offset += piece.size();
        check.add(piece);
    }
    refuseNonText(csvPath, check.verdict());

    // Reading first counts the questions, so that too many, or none, refuse
    // before any file is made.
    qint64 count = 0;
    QList<QStringList> kept;
    qint64 keptChars = 0;
    bool keeping = true;
    bool lastShort = false;
    {
        csv::CsvReader counting(piecesOf(*input, check.isUtf8()));
        QStringList values;
        while (counting.nextQuestion(values)) {
            // Counting before comparing lets question 32767 through and refuses the next one.
            if (++count > kMaxImportQuestions)
                throw tooManyQuestions();
            if (!keeping)
                continue;
            for (const QString& v : std::as_const(values))
                keptChars += v.size();
            // Once false, this stays false, and counting goes on without storing. With 500
            // characters a question, the 16778th brings the sum to 8389000, over the limit of
            // 8388608, and the list is emptied.
            keeping = keptChars <= kKeptChars;
            if (keeping)
                kept << values;
            else
                kept.clear();
        }
        lastShort = counting.lastQuestionWasShort();
    }
    if (count == 0)
        throw Refused(QStringLiteral("\"%1\" holds no questions: it is empty or holds only "
                                     "blank lines. No file was made.")
                          .arg(csvPath));

    ImportResult result;
    result.path = targetPath;
    result.lastQuestionShort = lastShort;
    NewBankContent content;
    content.count = count;
    csv::CsvReader reading(piecesOf(*input, check.isUtf8()));
    // The callback refers to locals of this function, so it may be used only during the
    // buildNewBank call. Without the kept list the index is ignored and the next question is read,
    // so rows must be requested once each, in order from 0.
    content.question = [&](qint64 i) {
        if (keeping)
            return mapCsvQuestion(kept.at(i));
        QStringList values;
        // The counting pass found content.count questions, so running out sooner means the file
        // was altered between the two readings.
        if (!reading.nextQuestion(values))
            throw Refused(QStringLiteral("\"%1\" changed while it was imported. No file was "
                                         "made.")
                              .arg(csvPath));
        return mapCsvQuestion(values);
    };
    result.droppedValues = buildNewBank(templateShell, targetPath, content, progress, now);
    // The cast cannot overflow, as the count is at most kMaxImportQuestions.
    result.questions = int(count);
    return result;
}

QString importCounts(const ImportResult& result) {
    QString counts = QStringLiteral("Questions made: %1\nValues dropped as too long: %2")
                         .arg(result.questions)
                         .arg(result.droppedValues);
    if (result.lastQuestionShort)
        counts += QStringLiteral("\nThe last question was short; its missing fields are empty.");
    return counts;
}

ImportResult importCsv(const AppPaths& paths, const QString& csvPath, const QString& name,
                       const Progress& progress) {
    // The target path is worked out as an argument, so a bad name is refused before the input is
    // opened.
    return importCsv(csvPath, paths.templateShell(), importTargetPath(paths.dataDir, name),
                     progress);
}

} // namespace tobrin::fileutil
