#include "exams/TestTextFile.h"

#include "data/DbError.h"

#include <QLocale>
#include <QSaveFile>

namespace tobrin::testtext {

namespace {

QString latin(const char* s) {
    return QString::fromLatin1(s);
}

} // namespace

QString spaceLine(double inches) {
    return QStringLiteral("Leave Space for Answer :") +
           QLocale::c().toString(inches, 'g', QLocale::FloatingPointShortest) +
           QStringLiteral(" inches\n");
}

QByteArray compose(const TestHeading& heading, const PrintOptions& options,
                   const QList<PrintQuestion>& questions) {
    const QString lf2 = QStringLiteral("\n\n");
    QString s;
    s += heading.title + lf2;
    s += QStringLiteral("Date: ") + heading.date + lf2;
    s += QStringLiteral("Instructor: ") + heading.instructor + lf2;
    s += latin(TestLayout::kNameLine) + lf2;
    s += latin(TestLayout::kIdLine) + lf2;
    if (options.instructions) {
        s += latin(TestLayout::kInstructionsHeading) + lf2;
        const std::pair<const char*, const QString*> lines[] = {
            {TestLayout::kMcLabel, &heading.mcInstructions},
            {TestLayout::kTfLabel, &heading.tfInstructions},
            {TestLayout::kSaLabel, &heading.saInstructions}};
        for (const auto& [label, text] : lines)
            if (!text->isEmpty())
                s += latin(label) + *text + QLatin1Char('\n');
    }

    int number = 1;
    for (const PrintQuestion& q : questions) {
        if (options.pictures && !q.picName.isEmpty())
            s += QStringLiteral("(Insert graphic here: ") + q.picName + QStringLiteral(")") + lf2;
        s += questionBlock(q, number, options, BlockStyle::TextFile);
        if (options.answers)
            s += answerBlock(q, BlockStyle::TextFile);
        else if (!options.omitSpace && q.spaceAns > 0)
            s += spaceLine(q.spaceAns);
        s += QLatin1Char('\n');
        ++number;
    }
    return s.toUtf8();
}

QString pathInAppDirectory(const QString& appDir, const QString& typedName) {
    if (typedName.trimmed().isEmpty())
        throw DbError(latin(kNoName));
    if (typedName.contains(QLatin1Char('/')) || typedName.contains(QLatin1Char('\\')) ||
        typedName.contains(QLatin1String("..")) || typedName == QLatin1String("."))
        throw DbError(latin(kNotPlainName).arg(typedName));
    return appDir + QLatin1Char('/') + typedName;
}

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw DbError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace tobrin::testtext
