#include "fileutil/CsvImport.h"

#include "data/AppPaths.h"
#include "data/QuestionBank.h"
#include "formats/CsvReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tobrin::fileutil {

namespace {

QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

bool isPathSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// A picture or another file that is not text would make questions of garbage.
void refuseNonText(const QString& csvPath, const QByteArray& bytes) {
    const csv::NotText problem = csv::whyNotText(bytes);
    if (problem == csv::NotText::None)
        return;
    const QString why =
        problem == csv::NotText::Utf16
            ? QStringLiteral("it is saved as UTF-16 (Unicode) text. Save it again as CSV "
                             "(comma delimited) or CSV UTF-8 and import that file.")
            : QStringLiteral("it is not a text file of comma-separated values (it holds %1, "
                             "as pictures, documents and programs do). Choose the file saved "
                             "as CSV.")
                  .arg(problem == csv::NotText::NulBytes
                           ? QStringLiteral("NUL bytes")
                           : QStringLiteral("control characters that text does not use"));
    throw Refused(
        QStringLiteral("\"%1\" cannot be imported: %2 No file was made.").arg(csvPath, why));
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
    return ok && std::isfinite(v) ? v : 0;
}

CsvQuestion mapCsvQuestion(const QStringList& values) {
    auto at = [&](int column) { return values.value(column - 1); };
    CsvQuestion q;
    q.question = textOrNull(at(1));
    q.a = textOrNull(at(2));
    q.b = textOrNull(at(3));
    q.c = textOrNull(at(4));
    q.d = textOrNull(at(5));
    q.e = textOrNull(at(6));
    const QString type = at(11).toLower();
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
    if (std::any_of(name.begin(), name.end(), isPathSeparator) || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QChar(0)))
        throw Refused(
            QStringLiteral("\"%1\" is not a plain file name: type a name without folders.")
                .arg(name));
    return appDir + u'/' + name + QStringLiteral(".tbd");
}

ImportResult importCsv(const QString& csvPath, const QString& templateShell,
                       const QString& targetPath, const Progress& progress, const QDateTime& now) {
    refuseExistingTarget(targetPath);

    QFile input(csvPath);
    if (!QFileInfo(csvPath).isFile() || !input.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read \"%1\": %2")
                          .arg(csvPath, input.exists() ? input.errorString()
                                                       : QStringLiteral("No such file")));
    const QByteArray bytes = input.readAll();
    input.close();
    refuseNonText(csvPath, bytes);

    // Reading first counts the questions, so that too many refuse before any
    // file is made.
    csv::CsvReader reader(csv::decode(bytes));
    QList<QStringList> rows;
    QStringList values;
    while (reader.nextQuestion(values)) {
        rows << values;
        if (rows.size() > kMaxImportQuestions)
            throw tooManyQuestions();
    }

    ImportResult result;
    result.path = targetPath;
    result.lastQuestionShort = reader.lastQuestionWasShort();
    NewBankContent content;
    content.count = rows.size();
    content.question = [&](qint64 i) { return mapCsvQuestion(rows.at(i)); };
    result.droppedValues = buildNewBank(templateShell, targetPath, content, progress, now);
    result.questions = int(rows.size());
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
    return importCsv(csvPath, paths.templateShell(), importTargetPath(paths.dataDir, name),
                     progress);
}

} // namespace tobrin::fileutil
