#include "fileutil/CsvImport.h"

#include "authoring/ScrambleKeys.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"
#include "data/RawStatement.h"
#include "data/ScratchFiles.h"
#include "formats/CsvReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <QSqlError>

#include <algorithm>
#include <array>
#include <cmath>

namespace tobrin::fileutil {

namespace {

QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Length as the engine counts it (characters, not UTF-16 units).
qsizetype engineLength(const QString& s) {
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// The file's CHECK limits, so that a value too long for its field is left out
// of the row instead of failing the insert.
struct Limit {
    QVariant CsvQuestion::*field;
    qsizetype max;
};
constexpr std::array<Limit, 12> kLimits = {{
    {&CsvQuestion::question, questionbank::kQuestionTextMax},
    {&CsvQuestion::a, questionbank::kAnswerTextMax},
    {&CsvQuestion::b, questionbank::kAnswerTextMax},
    {&CsvQuestion::c, questionbank::kAnswerTextMax},
    {&CsvQuestion::d, questionbank::kAnswerTextMax},
    {&CsvQuestion::e, questionbank::kAnswerTextMax},
    {&CsvQuestion::correct, 1},
    {&CsvQuestion::refCode, 31000},
    {&CsvQuestion::notes, 31000},
    {&CsvQuestion::picName, 4096},
    {&CsvQuestion::qType, 2},
    {&CsvQuestion::reqComp, 31000},
}};

int dropOverlong(CsvQuestion& q) {
    int dropped = 0;
    for (const Limit& limit : kLimits) {
        QVariant& v = q.*(limit.field);
        if (!v.isNull() && v.toString().size() > limit.max &&
            engineLength(v.toString()) > limit.max) {
            v = QVariant();
            ++dropped;
        }
    }
    return dropped;
}

bool isPathSeparator(QChar c) {
    return c == u'/' || c == u'\\';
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
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the file already exists.").arg(targetPath));

    QFile input(csvPath);
    if (!QFileInfo(csvPath).isFile() || !input.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read \"%1\": %2")
                          .arg(csvPath, input.exists() ? input.errorString()
                                                       : QStringLiteral("No such file")));
    const QByteArray bytes = input.readAll();
    input.close();

    // Reading first counts the questions, so that too many refuse before any
    // file is made.
    csv::CsvReader reader(csv::decode(bytes));
    QList<QStringList> rows;
    QStringList values;
    while (reader.nextQuestion(values)) {
        rows << values;
        if (rows.size() > kMaxImportQuestions)
            throw Refused(QStringLiteral("The file holds more than %1 questions, the most one "
                                         "question-bank file can take from an import. Split it "
                                         "into smaller files.")
                              .arg(kMaxImportQuestions));
    }

    ImportResult result;
    result.path = targetPath;
    result.lastQuestionShort = reader.lastQuestionWasShort();

    if (!QFileInfo(target.absolutePath()).isDir())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the folder does not exist.").arg(targetPath));
    removeAbandonedScratchFiles(target.absolutePath());
    ScratchFile scratch(targetPath, ScratchFile::Kind::NewFile);
    compactIntoScratch(templateShell, scratch.path());
    {
        Database db = Database::open(scratch.path(), DbKind::QuestionBank);
        const QString stamp = dates::toStored(now);
        ScrambleKeys& keys = ScrambleKeys::shared();
        // The whole file is written at once: a cache that holds it, and the
        // Question indexes built once at the end rather than row by row.
        db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        db.buildScratch();
        db.write([&] {
            result.questions = 0;
            result.droppedValues = 0;
            QList<QPair<QString, QString>> indexes;
            QSqlQuery idx = db.exec(
                QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                               "tbl_name = 'Question' COLLATE NOCASE AND sql IS NOT NULL"));
            while (idx.next())
                indexes.append({idx.value(0).toString(), idx.value(1).toString()});
            idx.finish();
            for (const auto& index : indexes)
                db.exec(QStringLiteral("DROP INDEX \"%1\"")
                            .arg(QString(index.first).replace(u'"', QStringLiteral("\"\""))));
            RawStatement insert(
                db,
                QStringLiteral(
                    "INSERT INTO Question (DBQ, Question, A, B, C, D, E, Correct, RefCode, "
                    "Notes, PicName, QType, SpaceAns, ReqComp, picheight, picwidth, DateUpd, "
                    "R1, R2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const double days = ScrambleKeys::dayCount(now);
            const qint64 total = rows.size();
            for (qint64 i = 0; i < total; ++i) {
                if (progress && (i % 256) == 0 && !progress(i, total))
                    throw Cancelled();
                CsvQuestion q = mapCsvQuestion(rows.at(i));
                result.droppedValues += dropOverlong(q);
                insert.bind(1, i + 1);
                int p = 2;
                for (const QVariant* v : {&q.question, &q.a, &q.b, &q.c, &q.d, &q.e, &q.correct,
                                          &q.refCode, &q.notes, &q.picName, &q.qType})
                    insert.bind(p++, *v);
                insert.bind(13, q.spaceAns);
                insert.bind(14, q.reqComp);
                insert.bind(15, q.picHeight);
                insert.bind(16, q.picWidth);
                insert.bind(17, stamp);
                insert.bind(18, keys.drawForDays(days));
                insert.bind(19, keys.drawForDays(days));
                // A row the file refuses as a whole is left out; it still
                // counts for the numbering.
                insert.runAllowingConstraint();
            }
            // The shell's own index definitions, as the engine stored them.
            for (const auto& index : indexes)
                db.exec(index.second);
            const QVariant row =
                db.scalar(QStringLiteral("SELECT rowid FROM FileCtrl ORDER BY rowid LIMIT 1"));
            if (!row.isValid())
                throw DbError(QStringLiteral("The template shell has no file-control row."));
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ? WHERE rowid = ?"),
                    {total, row});
            result.questions = int(total);
            if (progress && !progress(total, total))
                throw Cancelled();
        });
    }
    scratch.putInPlace();
    return result;
}

ImportResult importCsv(const AppPaths& paths, const QString& csvPath, const QString& name,
                       const Progress& progress) {
    return importCsv(csvPath, paths.templateShell(), importTargetPath(paths.dataDir, name),
                     progress);
}

} // namespace tobrin::fileutil
