#include "fileutil/NewBank.h"

#include "authoring/ScrambleKeys.h"
#include "data/Database.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"
#include "data/RawStatement.h"
#include "data/Schema.h"
#include "data/ScratchFiles.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace tobrin::fileutil {

namespace {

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
    QVariant QuestionRow::*field;
    qsizetype max;
};
constexpr std::array<Limit, 12> kLimits = {{
    {&QuestionRow::question, questionbank::kQuestionTextMax},
    {&QuestionRow::a, questionbank::kAnswerTextMax},
    {&QuestionRow::b, questionbank::kAnswerTextMax},
    {&QuestionRow::c, questionbank::kAnswerTextMax},
    {&QuestionRow::d, questionbank::kAnswerTextMax},
    {&QuestionRow::e, questionbank::kAnswerTextMax},
    {&QuestionRow::correct, 1},
    {&QuestionRow::refCode, 31000},
    {&QuestionRow::notes, 31000},
    {&QuestionRow::picName, 4096},
    {&QuestionRow::qType, 2},
    {&QuestionRow::reqComp, 31000},
}};

int dropOverlong(QuestionRow& q) {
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

} // namespace

void refuseExistingTarget(const QString& targetPath) {
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the file already exists.").arg(targetPath));
}

int buildNewBank(const QString& templateShell, const QString& targetPath,
                 const NewBankContent& content, const Progress& progress, const QDateTime& now,
                 const std::function<void()>& beforePlace) {
    const QFileInfo target(targetPath);
    if (!QFileInfo(target.absolutePath()).isDir())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the folder does not exist.").arg(targetPath));
    removeAbandonedScratchFiles(target.absolutePath());
    ScratchFile scratch(targetPath, ScratchFile::Kind::NewFile);
    compactIntoScratch(templateShell, scratch.path());
    int droppedValues = 0;
    {
        Database db = Database::open(scratch.path(), DbKind::QuestionBank);
        const QString stamp = dates::toStored(now);
        ScrambleKeys& keys = ScrambleKeys::shared();
        // The whole file is written at once: a cache that holds it, and the
        // Question indexes built once at the end rather than row by row.
        db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        db.buildScratch();
        db.write([&] {
            droppedValues = 0;
            markAsOurs(db); // in case the template shell was made before files were marked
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
            const qint64 total = content.count;
            for (qint64 i = 0; i < total; ++i) {
                if (progress && (i % 256) == 0 && !progress(i, total))
                    throw Cancelled();
                QuestionRow q = content.question(i);
                droppedValues += dropOverlong(q);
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
            QSqlQuery member(db.connection());
            if (!content.tests.isEmpty() &&
                !member.prepare(
                    QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (:dbq, :test)")))
                throwQueryError(member);
            for (const auto& test : content.tests) {
                db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {test.first});
                for (const qint64 dbq : test.second) {
                    member.bindValue(QStringLiteral(":dbq"), dbq);
                    member.bindValue(QStringLiteral(":test"), test.first);
                    if (!member.exec())
                        throwQueryError(member);
                }
            }
            member.finish();
            const QVariant row =
                db.scalar(QStringLiteral("SELECT rowid FROM FileCtrl ORDER BY rowid LIMIT 1"));
            if (!row.isValid())
                throw DbError(QStringLiteral("The template shell has no file-control row."));
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ? WHERE rowid = ?"),
                    {total, row});
            if (progress && !progress(total, total))
                throw Cancelled();
        });
    }
    if (beforePlace)
        beforePlace();
    scratch.putInPlace();
    return droppedValues;
}

} // namespace tobrin::fileutil
