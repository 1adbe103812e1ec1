#include "fileutil/TestCopy.h"

#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/ScratchFiles.h"
#include "exams/TestCatalogue.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace tobrin::fileutil {

namespace {

// The Question fields after DBQ, which a copy takes by name.
QStringList copiedFields() {
    QStringList fields;
    for (std::size_t i = 1; i < questionbank::kQuestionFields.size(); ++i)
        fields << QLatin1String(questionbank::kQuestionFields[i]);
    return fields;
}

// Copies the test between two open files in one transaction of `dst`.
CopyResult copyBetween(const Database& src, Database& dst, const QString& test,
                       const Progress& progress) {
    if (test.isEmpty())
        throw Refused(QString::fromLatin1(kSelectTest));
    if (exams::testExists(dst, test))
        throw TestExists(QString::fromLatin1(kTestExists));

    const QStringList fields = copiedFields();
    QStringList qualified;
    for (const QString& f : fields)
        qualified << QStringLiteral("Question.") + f;
    // The test's question set, each question once, fields by name.
    QSqlQuery read = src.exec(QStringLiteral("SELECT DISTINCT Question.DBQ, %1 FROM Question "
                                             "INNER JOIN QTest ON Question.DBQ = QTest.DBQ "
                                             "WHERE QTest.TestName = ? ORDER BY Question.DBQ")
                                  .arg(qualified.join(QStringLiteral(", "))),
                              {test});
    QList<QVariantList> rows;
    while (read.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 1; i <= fields.size(); ++i)
            row << read.value(i);
        rows << row;
    }
    if (rows.isEmpty())
        throw Refused(QString::fromLatin1(kNoQuestions));

    CopyResult result;
    dst.write([&] {
        const QVariant ctl =
            dst.scalar(QStringLiteral("SELECT rowid FROM FileCtrl ORDER BY rowid LIMIT 1"));
        if (!ctl.isValid())
            throw DbError(
                QStringLiteral("The file-control row of \"%1\" is missing.").arg(dst.path()));
        // Lastdbq, or the highest identifier when a damaged file has it lower:
        // a copy never meets an identifier already used.
        qint64 n = dst.scalar(QStringLiteral("SELECT max(coalesce((SELECT Lastdbq FROM FileCtrl "
                                             "WHERE rowid = ?), 0), "
                                             "coalesce((SELECT max(DBQ) FROM Question), 0))"),
                              {ctl})
                       .toLongLong();
        // Named placeholders: binding by position costs Qt a formatted name
        // for every value.
        QStringList marks;
        for (qsizetype f = 0; f <= fields.size(); ++f)
            marks << QStringLiteral(":p%1").arg(f);
        QSqlQuery insert(dst.connection());
        if (!insert.prepare(
                QStringLiteral("INSERT INTO Question (DBQ, %1) VALUES (%2)")
                    .arg(fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
            throwQueryError(insert);
        QSqlQuery member(dst.connection());
        if (!member.prepare(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)")))
            throwQueryError(member);
        const qint64 total = rows.size();
        result.firstDbq = n + 1;
        for (qint64 i = 0; i < total; ++i) {
            if (progress && (i % 128) == 0 && !progress(i, total))
                throw Cancelled();
            ++n;
            insert.bindValue(marks.at(0), n);
            const QVariantList& row = rows.at(i);
            for (int f = 0; f < row.size(); ++f)
                insert.bindValue(marks.at(f + 1), row.at(f));
            if (!insert.exec())
                throwQueryError(insert);
            member.bindValue(0, n);
            member.bindValue(1, test);
            if (!member.exec())
                throwQueryError(member);
        }
        dst.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {test});
        // One more than the last identifier used, as the file-management copy
        // has always left it.
        QSqlQuery set = dst.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ? WHERE rowid = ?"),
                                 {n + 1, ctl});
        if (set.numRowsAffected() != 1)
            throw DbError(QStringLiteral("The file-control row of \"%1\" could not be updated.")
                              .arg(dst.path()));
        result.questions = int(total);
        result.lastDbq = n;
        if (progress && !progress(total, total))
            throw Cancelled();
    });
    return result;
}

Database openSource(const QString& path) {
    return questionbank::open(path);
}

} // namespace

QStringList listTests(const QString& bankPath) {
    try {
        const Database db = Database::open(bankPath, DbKind::QuestionBank, true);
        if (!db.hasTable(QStringLiteral("Test")))
            throw Refused(QString::fromLatin1(kNotTbFile));
        return exams::testNames(db);
    } catch (const DbError&) {
        throw Refused(QString::fromLatin1(kNotTbFile));
    }
}

QString newBankPath(const QString& dir, const QString& name) {
    QString d = dir;
    if (!d.endsWith(u'/'))
        d += u'/';
    return d + name + QStringLiteral(".tbd");
}

CopyResult copyTest(const QString& sourcePath, const QString& test, const QString& destPath,
                    const Progress& progress) {
    if (test.isEmpty())
        throw Refused(QString::fromLatin1(kSelectTest));
    const Database src = openSource(sourcePath);
    Database dst = questionbank::open(destPath);
    return copyBetween(src, dst, test, progress);
}

CopyResult copyTestToNewFile(const QString& sourcePath, const QString& test,
                             const QString& templateShell, const QString& newPath,
                             const Progress& progress) {
    const QFileInfo target(newPath);
    if (target.exists() || target.isSymLink())
        throw DbError(
            QStringLiteral("Cannot compact into \"%1\": the file already exists.").arg(newPath));
    if (!QFileInfo(target.absolutePath()).isDir())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the folder does not exist.").arg(newPath));
    removeAbandonedScratchFiles(target.absolutePath());
    ScratchFile scratch(newPath, ScratchFile::Kind::Compaction);
    compactIntoScratch(templateShell, scratch.path());
    CopyResult result;
    std::optional<Refused> refused;
    {
        Database dst = Database::open(scratch.path(), DbKind::QuestionBank);
        try {
            if (test.isEmpty())
                throw Refused(QString::fromLatin1(kSelectTest));
            const Database src = openSource(sourcePath);
            result = copyBetween(src, dst, test, progress);
        } catch (const Refused& e) {
            // The new, empty file is made all the same; then the refusal is shown.
            refused = e;
        }
    }
    scratch.putInPlace();
    if (refused)
        throw *refused;
    return result;
}

void copyWholeFile(const QString& sourcePath, const QString& newPath) {
    Database::compactInto(sourcePath, newPath);
}

void deleteTest(const QString& bankPath, const QString& test) {
    Database db = questionbank::open(bankPath);
    exams::deleteTest(db, test);
}

} // namespace tobrin::fileutil
