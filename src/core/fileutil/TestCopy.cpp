#include "fileutil/TestCopy.h"

#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/RawStatement.h"
#include "data/ScratchFiles.h"
#include "data/WriteFailure.h"
#include "exams/TestCatalogue.h"
#include "fileutil/NewBank.h"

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
    const qint64 total =
        src.scalar(QStringLiteral("SELECT count(DISTINCT Question.DBQ) FROM Question INNER JOIN "
                                  "QTest ON Question.DBQ = QTest.DBQ WHERE QTest.TestName = ?"),
                   {test})
            .toLongLong();
    if (total == 0)
        throw Refused(QString::fromLatin1(kNoQuestions));
    // The test's question set, each question once, fields by name. The rows
    // go from one file to the other as they stand.
    RawStatement read(src, QStringLiteral("SELECT DISTINCT Question.DBQ, %1 FROM Question "
                                          "INNER JOIN QTest ON Question.DBQ = QTest.DBQ "
                                          "WHERE QTest.TestName = ? ORDER BY Question.DBQ")
                               .arg(qualified.join(QStringLiteral(", "))));
    read.bind(1, test);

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
        QStringList marks;
        for (qsizetype f = 0; f <= fields.size(); ++f)
            marks << QStringLiteral("?");
        RawStatement insert(
            dst, QStringLiteral("INSERT INTO Question (DBQ, %1) VALUES (%2)")
                     .arg(fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        RawStatement member(dst, QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"));
        member.bind(2, test);
        result.firstDbq = n + 1;
        qint64 copied = 0;
        while (read.next()) {
            if (progress && (copied % 128) == 0 && !progress(copied, total))
                throw Cancelled();
            ++n;
            insert.bind(1, n);
            for (int f = 0; f < fields.size(); ++f)
                insert.bindColumn(f + 2, read, f + 1);
            insert.run();
            member.bind(1, n);
            member.run();
            ++copied;
        }
        // Every row bound from the source is written by now.
        read.reset();
        dst.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {test});
        // One more than the last identifier used, as the file-management copy
        // has always left it.
        QSqlQuery set = dst.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ? WHERE rowid = ?"),
                                 {n + 1, ctl});
        if (set.numRowsAffected() != 1)
            throw DbError(QStringLiteral("The file-control row of \"%1\" could not be updated.")
                              .arg(dst.path()));
        result.questions = int(copied);
        result.lastDbq = n;
        if (progress && !progress(copied, copied))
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
    // The copy would be written wherever the link leads, perhaps into a file
    // that is no question bank at all, such as the results database.
    const QFileInfo dest(destPath);
    if (dest.isSymLink())
        throw DbError(QStringLiteral("Cannot copy the test into \"%1\": it is a link. Choose the "
                                     "file it leads to instead: \"%2\".")
                          .arg(destPath, dest.symLinkTarget()));
    const Database src = openSource(sourcePath);
    Database dst = questionbank::open(destPath);
    try {
        return copyBetween(src, dst, test, progress);
    } catch (const DbError& e) {
        rethrowAsFailureOf(e, destPath);
    }
}

CopyResult copyTestToNewFile(const QString& sourcePath, const QString& test,
                             const QString& templateShell, const QString& newPath,
                             const Progress& progress) {
    refuseExistingTarget(newPath);
    const QFileInfo target(newPath);
    if (!QFileInfo(target.absolutePath()).isDir())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the folder does not exist.").arg(newPath));
    removeAbandonedScratchFiles(target.absolutePath());
    ScratchFile scratch(newPath, ScratchFile::Kind::Compaction);
    CopyResult result;
    std::optional<Refused> refused;
    // A failure is told by the new file's name, never by the scratch copy's.
    try {
        compactIntoScratch(templateShell, scratch.path());
        Database dst = Database::open(scratch.path(), DbKind::QuestionBank);
        dst.buildScratch();
        try {
            if (test.isEmpty())
                throw Refused(QString::fromLatin1(kSelectTest));
            const Database src = openSource(sourcePath);
            result = copyBetween(src, dst, test, progress);
        } catch (const Refused& e) {
            // The new, empty file is made all the same; then the refusal is shown.
            refused = e;
        }
    } catch (const DbError& e) {
        rethrowAsFailureOf(e, newPath, scratch.path());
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
