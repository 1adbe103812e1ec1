#include "fileutil/QuestionInterchange.h"

#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"
#include "fileutil/CsvImport.h"
#include "fileutil/NewBank.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

namespace tobrin::fileutil {

using interchange::Format;
using interchange::Item;

namespace {

QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QByteArray readInput(const QString& path) {
    QFile input(path);
    const QFileInfo info(path);
    if (!info.isFile() || !input.open(QIODevice::ReadOnly))
        throw DbError(
            QStringLiteral("Cannot read \"%1\": %2")
                .arg(path, input.exists() ? input.errorString() : QStringLiteral("No such file")));
    if (info.size() > interchange::kMaxInputBytes)
        throw Refused(QStringLiteral("\"%1\" is too large to import.").arg(path));
    QByteArray bytes = input.read(interchange::kMaxInputBytes + 1);
    if (bytes.size() > interchange::kMaxInputBytes)
        throw Refused(QStringLiteral("\"%1\" is too large to import.").arg(path));
    return bytes;
}

// Everything of an item that makes it the same question, for finding the
// copies that an export writes of a question in several tests.
QString identity(const Item& item) {
    QStringList parts = {item.question, item.correct, item.qType,  item.reqComp,
                         item.notes,    item.refCode, item.picName};
    for (const QString& a : item.answers)
        parts << a;
    if (!item.picture.isEmpty())
        parts << QString::fromLatin1(
            QCryptographicHash::hash(item.picture, QCryptographicHash::Sha256).toHex());
    return parts.join(QChar(0x1f));
}

// A plain file name for an embedded picture: its last path part, without
// control characters, never hidden, "." or "..".
QString safePictureName(const QString& name) {
    QString base = name.mid(qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    base.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    base = base.trimmed().left(120);
    return base.isEmpty() ? QStringLiteral("picture") : base;
}

// Pictures written for an import, removed again unless the import completes.
class PictureFiles {
public:
    explicit PictureFiles(QString folder) : m_folder(std::move(folder)) {}
    ~PictureFiles() {
        if (m_kept)
            return;
        for (const QString& f : m_written)
            QFile::remove(f);
        if (m_created)
            QDir().rmdir(m_folder);
    }
    PictureFiles(const PictureFiles&) = delete;
    PictureFiles& operator=(const PictureFiles&) = delete;

    // Writes the bytes under a new name in the folder; returns the path.
    QString write(const QString& name, const QByteArray& bytes) {
        if (!m_ready) {
            const QFileInfo info(m_folder);
            if (info.exists() && !info.isDir())
                throw DbError(QStringLiteral("Cannot write the pictures into \"%1\": it is not "
                                             "a folder.")
                                  .arg(m_folder));
            if (!info.exists()) {
                if (!QDir().mkdir(m_folder))
                    throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(m_folder));
                m_created = true;
            }
            m_ready = true;
        }
        const QString safe = safePictureName(name);
        const QFileInfo parts(safe);
        const QString stem = parts.completeBaseName().isEmpty() ? safe : parts.completeBaseName();
        const QString suffix = parts.suffix().isEmpty() || parts.completeBaseName().isEmpty()
                                   ? QString()
                                   : u'.' + parts.suffix();
        for (int n = 1;; ++n) {
            const QString path =
                m_folder + u'/' +
                (n == 1 ? safe : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                    continue;
                throw DbError(
                    QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
            }
            m_written << path;
            if (file.write(bytes) != bytes.size() || !file.flush())
                throw DbError(
                    QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
            return QFileInfo(path).absoluteFilePath();
        }
    }
    void keep() { m_kept = true; }
    int count() const { return int(m_written.size()); }
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    QStringList m_written;
    bool m_ready = false;
    bool m_created = false;
    bool m_kept = false;
};

QuestionImportSummary importCsvSummary(const QString& file, const QString& templateShell,
                                       const QString& targetPath, const Progress& progress,
                                       const QDateTime& now) {
    const ImportResult r = importCsv(file, templateShell, targetPath, progress, now);
    QuestionImportSummary s;
    s.path = r.path;
    s.imported = r.questions;
    if (r.lastQuestionShort)
        s.notes.append({0, QStringLiteral("The last question was short; its missing fields are "
                                          "empty.")});
    if (r.droppedValues > 0)
        s.notes.append({0, QStringLiteral("%1 values too long for their field were left out.")
                               .arg(r.droppedValues)});
    return s;
}

} // namespace

QString pictureFolderFor(const QString& bankPath) {
    const QFileInfo info(bankPath);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(" pictures");
}

QuestionImportSummary importQuestions(const QString& file, Format format,
                                      const QString& templateShell, const QString& targetPath,
                                      const Progress& progress, const QDateTime& now) {
    if (format == Format::Csv)
        return importCsvSummary(file, templateShell, targetPath, progress, now);
    refuseExistingTarget(targetPath);
    interchange::ReadOutcome outcome = interchange::read(format, readInput(file));
    if (outcome.refusal)
        throw Refused(outcome.refusal->line > 0
                          ? QStringLiteral("\"%1\" cannot be imported (line %2): %3")
                                .arg(file)
                                .arg(outcome.refusal->line)
                                .arg(outcome.refusal->reason)
                          : QStringLiteral("\"%1\" cannot be imported: %2")
                                .arg(file, outcome.refusal->reason));
    interchange::ReadResult& read = outcome.result;

    QuestionImportSummary summary;
    for (const interchange::Finding& f : read.skipped)
        summary.skipped.append({f.line, f.text});
    for (const interchange::Finding& f : read.notes)
        summary.notes.append({f.line, f.text});
    summary.picturesSkipped = read.picturesSkipped;

    // A question written once per test comes back as one question in each
    // of those tests. Tests compare as the file compares them, without
    // regard to letter case.
    QList<Item*> questions;
    QHash<QString, QList<qsizetype>> seen; // identity -> questions with it
    QHash<QString, QString> testSpelling;  // folded name -> first spelling
    QHash<QString, QList<qint64>> members;
    QList<QSet<QString>> testsOf;
    for (Item& item : read.items) {
        QString test = item.tests.value(0);
        if (!test.isEmpty() && test.size() > questionbank::kTestNameMax) {
            summary.notes.append({item.line, QStringLiteral("The category \"%1\" is longer than a "
                                                            "test name can be; the question is "
                                                            "in no test.")
                                                 .arg(test)});
            test.clear();
        }
        const QString folded = test.toCaseFolded();
        QList<qsizetype>& same = seen[identity(item)];
        bool merged = false;
        if (!test.isEmpty()) {
            for (const qsizetype earlier : std::as_const(same)) {
                QSet<QString>& its = testsOf[earlier];
                if (!its.isEmpty() && !its.contains(folded)) {
                    its.insert(folded);
                    members[folded].append(earlier + 1);
                    merged = true;
                    break;
                }
            }
        }
        if (!test.isEmpty() && !testSpelling.contains(folded)) {
            testSpelling.insert(folded, test);
            summary.tests << test;
        }
        if (merged)
            continue;
        same.append(questions.size());
        questions << &item;
        testsOf.append(test.isEmpty() ? QSet<QString>() : QSet<QString>{folded});
        if (!test.isEmpty())
            members[folded].append(questions.size());
    }
    if (questions.size() > kMaxImportQuestions)
        throw tooManyQuestions();
    if (questions.isEmpty())
        return summary;

    PictureFiles pictures(pictureFolderFor(targetPath));
    QStringList picNames(questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Item& item = *questions.at(i);
        if (!item.picture.isEmpty())
            picNames[i] = pictures.write(item.picName, item.picture);
    }

    NewBankContent content;
    content.count = questions.size();
    content.question = [&](qint64 i) {
        const Item& item = *questions.at(i);
        QuestionRow row;
        row.question = textOrNull(item.question);
        row.a = textOrNull(item.answers[0]);
        row.b = textOrNull(item.answers[1]);
        row.c = textOrNull(item.answers[2]);
        row.d = textOrNull(item.answers[3]);
        row.e = textOrNull(item.answers[4]);
        row.correct = textOrNull(item.correct);
        row.refCode = textOrNull(item.refCode);
        row.notes = textOrNull(item.notes);
        row.picName = textOrNull(picNames.at(i));
        row.qType = textOrNull(item.qType);
        row.reqComp = textOrNull(item.reqComp);
        return row;
    };
    for (const QString& test : std::as_const(summary.tests))
        content.tests.append({test, members.value(test.toCaseFolded())});
    const int dropped = buildNewBank(templateShell, targetPath, content, progress, now);
    if (dropped > 0)
        summary.notes.append(
            {0, QStringLiteral("%1 values too long for their field were left out.").arg(dropped)});
    pictures.keep();
    summary.path = targetPath;
    summary.imported = int(questions.size());
    summary.pictures = pictures.count();
    if (pictures.count() > 0)
        summary.pictureFolder = pictures.folder();
    return summary;
}

QuestionImportSummary importQuestions(const AppPaths& paths, const QString& file,
                                      const QString& name, Format format,
                                      const Progress& progress) {
    return importQuestions(file, format, paths.templateShell(),
                           importTargetPath(paths.dataDir, name), progress);
}

namespace {

struct BankQuestion {
    qint64 dbq = 0;
    Item item;
};

QList<BankQuestion> readQuestions(const Database& db, const QString& test) {
    QList<BankQuestion> list;
    const QString columns = questionbank::questionColumns();
    QSqlQuery q =
        test.isEmpty()
            ? db.exec(QStringLiteral("SELECT %1 FROM Question ORDER BY DBQ").arg(columns))
            : db.exec(QStringLiteral("SELECT %1 FROM Question WHERE DBQ IN (SELECT DBQ FROM "
                                     "QTest WHERE TestName = ?) ORDER BY DBQ")
                          .arg(columns),
                      {test});
    // Positions in the order of questionbank::kQuestionFields.
    enum { DBQ = 0, Question = 1, A = 2, Correct = 7, RefCode = 9, Notes = 10, PicName = 11 };
    enum { QType = 15, ReqComp = 17 };
    while (q.next()) {
        BankQuestion b;
        b.dbq = q.value(DBQ).toLongLong();
        Item& item = b.item;
        item.question = q.value(Question).toString();
        for (int k = 0; k < 5; ++k)
            item.answers[size_t(k)] = q.value(A + k).toString();
        item.correct = q.value(Correct).toString();
        item.refCode = q.value(RefCode).toString();
        item.notes = q.value(Notes).toString();
        item.picName = q.value(PicName).toString();
        item.qType = q.value(QType).toString().toLower();
        item.reqComp = q.value(ReqComp).toString();
        list << b;
    }
    return list;
}

QByteArray readPicture(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > interchange::kMaxPictureBytes ||
        info.size() == 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(interchange::kMaxPictureBytes + 1);
}

} // namespace

QuestionExportSummary exportQuestions(const QString& bankPath, const QString& outFile,
                                      Format format, const QString& test,
                                      const Progress& progress) {
    if (!interchange::info(format).canExport)
        throw Refused(QStringLiteral("Questions cannot be written as %1.")
                          .arg(QLatin1String(interchange::info(format).name)));
    const Database db = Database::open(bankPath, DbKind::QuestionBank, true);
    for (const char* table : {"Question", "Test", "QTest"})
        if (!db.hasTable(QLatin1String(table)))
            throw DbError(QStringLiteral("\"%1\" is not a question-bank file: it has no %2 table.")
                              .arg(bankPath, QLatin1String(table)));
    if (!test.isEmpty() && !exams::testExists(db, test))
        throw Refused(QStringLiteral("The file has no test \"%1\".").arg(test));

    QList<BankQuestion> questions = readQuestions(db, test);
    // Tests in the order of the file, each with its questions.
    QList<QPair<QString, QSet<qint64>>> tests;
    QSet<qint64> inSomeTest;
    if (format != Format::Aiken) {
        // One test under the name the file gives it, whatever the letter case typed.
        const QStringList names =
            test.isEmpty() ? exams::testNames(db)
                           : QStringList{db.scalar(QStringLiteral("SELECT Testname FROM Test WHERE "
                                                                  "Testname = ?"),
                                                   {test})
                                             .toString()};
        for (const QString& name : names) {
            QSet<qint64> members;
            QSqlQuery q =
                db.exec(QStringLiteral("SELECT DBQ FROM QTest WHERE TestName = ?"), {name});
            while (q.next())
                members.insert(q.value(0).toLongLong());
            inSomeTest.unite(members);
            tests.append({name, members});
        }
    }

    QuestionExportSummary summary;
    QList<const BankQuestion*> writable;
    QHash<qint64, QByteArray> pictures;
    const qint64 total = questions.size();
    for (qint64 i = 0; i < total; ++i) {
        if (progress && (i % 256) == 0 && !progress(i, total))
            throw Cancelled();
        const BankQuestion& b = questions.at(i);
        const QString reason = interchange::cannotWrite(format, b.item);
        if (!reason.isEmpty()) {
            summary.leftOut.append({b.dbq, reason});
            continue;
        }
        QStringList parts = interchange::partsNotWritten(format, b.item);
        if (!b.item.picName.isEmpty()) {
            if (format == Format::MoodleXml) {
                const QByteArray bytes = readPicture(b.item.picName);
                if (bytes.isEmpty() || bytes.size() > interchange::kMaxPictureBytes) {
                    ++summary.picturesSkipped;
                    parts << QStringLiteral("the picture, which cannot be read");
                } else {
                    pictures.insert(b.dbq, bytes);
                }
            } else {
                ++summary.picturesSkipped;
            }
        }
        if (!parts.isEmpty())
            summary.notes.append(
                {b.dbq, QStringLiteral("Not written: %1.").arg(parts.join(QStringLiteral("; ")))});
        writable << &b;
    }
    if (writable.isEmpty())
        return summary;

    QList<interchange::Entry> entries;
    QList<QByteArray> entryPictures;
    auto add = [&](const BankQuestion* b, const QString& testName) {
        entries.append({&b->item, testName});
        entryPictures.append(pictures.value(b->dbq));
    };
    for (const BankQuestion* b : writable)
        if (!inSomeTest.contains(b->dbq))
            add(b, QString());
    for (const auto& t : tests)
        for (const BankQuestion* b : writable)
            if (t.second.contains(b->dbq))
                add(b, t.first);

    QByteArray bytes;
    switch (format) {
    case Format::Gift:
        bytes = interchange::writeGift(entries);
        break;
    case Format::MoodleXml:
        bytes = interchange::writeMoodleXml(entries, entryPictures);
        break;
    case Format::Aiken:
        bytes = interchange::writeAiken(entries);
        break;
    case Format::Csv:
        break;
    }
    if (progress && !progress(total, total))
        throw Cancelled();
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(outFile, out.errorString()));
    summary.path = outFile;
    summary.written = int(writable.size());
    return summary;
}

} // namespace tobrin::fileutil
