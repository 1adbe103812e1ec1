/*
 * Brings questions from an interchange file into a new bank, and writes a bank's questions out to
 * such a file. An import parses the whole input, merges copies of a question that stand under
 * different tests, writes the pictures and then builds the bank; CSV goes through its own importer
 * instead. An export reads the rows into the same Item type, sets aside what the format cannot
 * hold, groups the rest by test and writes the file in one step. Both return a summary of what was
 * done and left out, whose path stays empty when no file was made.
 */
#include "fileutil/QuestionInterchange.h"

#include "data/AppPaths.h"
#include "data/AtomicFile.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"
#include "fileutil/CsvImport.h"
#include "fileutil/NewBank.h"
#include "data/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace tobrin::fileutil {

using interchange::Format;
using interchange::Item;

namespace {

// Empty texts are stored as null, as QuestionRow asks.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QByteArray readInput(const QString& path) {
    // A folder, named pipe or device is refused by name before anything waits on it.
    const std::optional<RegularFile> input = RegularFile::open(path, RegularFile::Mode::Read);
    if (!input)
        throw DbError(QStringLiteral("Cannot read \"%1\": No such file").arg(path));
    if (input->size() > interchange::kMaxInputBytes)
        throw Refused(QStringLiteral("\"%1\" is too large to import.").arg(path));
    // One byte more than the limit is asked for, so that a file that grew after its size was taken
    // is still noticed.
    QByteArray bytes = input->readHead(interchange::kMaxInputBytes + 1);
    if (bytes.size() > interchange::kMaxInputBytes)
        throw Refused(QStringLiteral("\"%1\" is too large to import.").arg(path));
    return bytes;
}

// Everything of an item that makes it the same question, for finding the
// copies that an export writes of a question in several tests.
QString identity(const Item& item) {
    // The item's tests and line are left out on purpose: copies differ in just these.
    QStringList parts = {item.question, item.correct, item.qType,  item.reqComp,
                         item.notes,    item.refCode, item.picName};
    for (const QString& a : item.answers)
        parts << a;
    // QString::number() gives six significant digits, so sizes that differ beyond that count as
    // equal.
    for (const double inches : {item.spaceAns, item.picHeight, item.picWidth})
        parts << QString::number(inches);
    // A digest stands for the picture, which keeps the key short however large the image is.
    if (!item.picture.isEmpty())
        parts << QString::fromLatin1(
            QCryptographicHash::hash(item.picture, QCryptographicHash::Sha256).toHex());
    // The separator keeps the field borders apart: without it "ab" and "c" would give the same key
    // as "a" and "bc".
    return parts.join(QChar(0x1f));
}

// A plain file name for an embedded picture: its last path part, without
// control characters, never hidden, "." or "..".
QString safePictureName(const QString& name) {
    // Takes what follows the last slash of either kind: in "C:\pics\a.png" the last one is at 7,
    // so the name starts at 8. With no slash the maximum is -1 and the whole name is kept.
    QString base = name.mid(qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    base.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    base = base.trimmed().left(120);
    // A name made of dots alone, such as "..", is empty by now and becomes "picture".
    return base.isEmpty() ? QStringLiteral("picture") : base;
}

QuestionImportSummary importCsvSummary(const QString& file, const QString& templateShell,
                                       const QString& targetPath, const Progress& progress,
                                       const QDateTime& now) {
    // importCsv() does the whole job; the rest only puts its result into the common summary. Its
    // remarks carry place 0, which the report prints without a line number.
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
    // A bank at "/data/Unit 1.db" gets the folder "/data/Unit 1 pictures".
    const QFileInfo info(bankPath);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(" pictures");
}

QuestionImportSummary importQuestions(const QString& file, Format format,
                                      const QString& templateShell, const QString& targetPath,
                                      const Progress& progress, const QDateTime& now) {
    if (format == Format::Csv)
        return importCsvSummary(file, templateShell, targetPath, progress, now);
    // Asked first, so that a name already taken ends the import before the input is parsed or a
    // picture written.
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

    // A question in several tests comes back as one question in all of them,
    // whether the file carried its tests with it or (as other tools and older
    // exports write it) holds a copy under each test's category. Tests
    // compare as the file compares them, without regard to letter case.
    QList<Item*> questions;
    QHash<QString, QList<qsizetype>> seen; // identity -> questions with it
    QSet<QString> known;                   // folded names of summary.tests
    // Folded test name -> the DBQs in it, by which the tests are filled at the end.
    QHash<QString, QList<qint64>> members;
    // Runs parallel to `questions`: entry i holds the folded names of the tests that question i is
    // in so far.
    QList<QSet<QString>> testsOf;
    for (Item& item : read.items) {
        QSet<QString> tests;
        for (const QString& test : std::as_const(item.tests)) {
            if (test.size() > questionbank::kTestNameMax) {
                summary.notes.append({item.line, QStringLiteral("The test name \"%1\" is longer "
                                                                "than %2 characters; the question "
                                                                "is not put in that test.")
                                                     .arg(test)
                                                     .arg(questionbank::kTestNameMax)});
                // Drops this one test name; the question itself is still imported.
                continue;
            }
            const QString folded = test.toCaseFolded();
            tests.insert(folded);
            // The first spelling met names the test: "Unit 1" followed by "UNIT 1" gives one test,
            // "Unit 1".
            if (!known.contains(folded)) {
                known.insert(folded);
                summary.tests << test;
            }
        }
        // A copy is the same question in other tests than an earlier one.
        QList<qsizetype>& same = seen[identity(item)];
        qsizetype index = -1;
        // A copy is merged when both it and the earlier question have tests and share none. The
        // same text under A and then under B is one question in A and B; a third copy, again under
        // A, becomes a question of its own. Items without tests are not merged.
        if (!tests.isEmpty())
            for (const qsizetype earlier : std::as_const(same))
                if (!testsOf.at(earlier).isEmpty() && !testsOf.at(earlier).intersects(tests)) {
                    index = earlier;
                    break;
                }
        if (index < 0) {
            index = questions.size();
            same.append(index);
            // Points into read.items, so that list must not change until the bank is built.
            questions << &item;
            testsOf.append(QSet<QString>());
        }
        // Uses index + 1 because buildNewBank() numbers questions that way: the first question,
        // index 0, is DBQ 1.
        for (const QString& folded : std::as_const(tests))
            members[folded].append(index + 1);
        // Joined after the search, so that the next copy is compared with all tests this question
        // has gathered.
        testsOf[index].unite(tests);
    }
    // The limit applies to the questions left after merging, not to the items in the file.
    if (questions.size() > kMaxImportQuestions)
        throw tooManyQuestions();
    // Returns with an empty path, before any picture folder or bank is made.
    if (questions.isEmpty())
        return summary;

    // Lives until the function ends: if the build below throws or is cancelled, its destructor
    // takes the pictures away again.
    ImportPictures pictures(pictureFolderFor(targetPath));
    QStringList picNames(questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Item& item = *questions.at(i);
        // An item without embedded bytes keeps an empty entry here, so its row gets no picture
        // name, whatever name the file gave.
        if (!item.picture.isEmpty())
            picNames[i] = pictures.write(safePictureName(item.picName), item.picture);
    }

    NewBankContent content;
    content.count = questions.size();
    // Captures the local variables by reference, which holds because buildNewBank() calls it
    // before it returns. Rows are made one at a time as they are inserted.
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
        row.spaceAns = item.spaceAns;
        // The picture's size goes in only together with a picture; otherwise both values stay 0.
        if (!picNames.at(i).isEmpty()) {
            row.picHeight = item.picHeight;
            row.picWidth = item.picWidth;
        }
        return row;
    };
    // Tests are created in the order in which the file first named them, and their members are
    // looked up by folded name.
    for (const QString& test : std::as_const(summary.tests))
        content.tests.append({test, members.value(test.toCaseFolded())});
    const int dropped = buildNewBank(templateShell, targetPath, content, progress, now);
    if (dropped > 0)
        summary.notes.append(
            {0, QStringLiteral("%1 values too long for their field were left out.").arg(dropped)});
    // Must follow the build: called earlier, it would leave the pictures behind when the bank
    // fails.
    pictures.keep();
    // Set only now that the bank exists, since the report takes a path as the sign of success.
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

// Pairs an item with the DBQ by which its tests, its picture and the remarks about it are kept.
struct BankQuestion {
    qint64 dbq = 0;
    Item item;
};

// A number of inches as a file holds it; 0 for none, text or a nonsense value.
double inches(const QVariant& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 0;
}

QList<BankQuestion> readQuestions(const Database& db, const QString& test) {
    QList<BankQuestion> list;
    const QString columns = questionbank::questionColumns();
    // An empty test name selects the whole bank. Both queries sort by DBQ, which sets the order of
    // questions within each category of the output.
    QSqlQuery q =
        test.isEmpty()
            ? db.exec(QStringLiteral("SELECT %1 FROM Question ORDER BY DBQ").arg(columns))
            : db.exec(QStringLiteral("SELECT %1 FROM Question WHERE DBQ IN (SELECT DBQ FROM "
                                     "QTest WHERE TestName = ?) ORDER BY DBQ")
                          .arg(columns),
                      {test});
    // Positions in the order of questionbank::kQuestionFields.
    enum { DBQ = 0, Question = 1, A = 2, Correct = 7, RefCode = 9, Notes = 10, PicName = 11 };
    // Must stay in step with the column list; the positions skipped here are columns that an
    // export does not use.
    enum { QType = 15, SpaceAns = 16, ReqComp = 17, PicHeight = 20, PicWidth = 21 };
    while (q.next()) {
        BankQuestion b;
        b.dbq = q.value(DBQ).toLongLong();
        Item& item = b.item;
        item.question = q.value(Question).toString();
        // Relies on the five answers standing side by side: A is at 2, so k = 4 reads E at 6, just
        // before Correct at 7.
        for (int k = 0; k < 5; ++k)
            item.answers[size_t(k)] = q.value(A + k).toString();
        item.correct = q.value(Correct).toString();
        item.refCode = q.value(RefCode).toString();
        item.notes = q.value(Notes).toString();
        item.picName = q.value(PicName).toString();
        item.qType = q.value(QType).toString().toLower();
        item.reqComp = q.value(ReqComp).toString();
        item.spaceAns = inches(q.value(SpaceAns));
        item.picHeight = inches(q.value(PicHeight));
        item.picWidth = inches(q.value(PicWidth));
        list << b;
    }
    return list;
}

// Every failure gives an empty result, whether the path is empty, not a file, too large or
// unreadable, so the caller has one case to check.
QByteArray readPicture(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > interchange::kMaxPictureBytes ||
        info.size() == 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads up to one byte past the limit, so that the caller can tell a file that grew after its
    // size was taken.
    return file.read(interchange::kMaxPictureBytes + 1);
}

} // namespace

QuestionExportSummary exportQuestions(const QString& bankPath, const QString& outFile,
                                      Format format, const QString& test,
                                      const Progress& progress) {
    // Checked before the bank is opened, as no content could make such a format writable.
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
    // Each question's tests, in the order of the file's tests; for one test
    // only that test, under the name the file gives it, whatever the letter
    // case typed.
    const QStringList names =
        test.isEmpty()
            ? exams::testNames(db)
            : QStringList{
                  db.scalar(QStringLiteral("SELECT Testname FROM Test WHERE Testname = ?"), {test})
                      .toString()};
    {
        QHash<qint64, QStringList> testsOf;
        for (const QString& name : names) {
            // DISTINCT keeps a test from being listed twice for a question that has two rows in
            // it. As the outer loop goes by test, each question's list comes out in the order of
            // `names`.
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT DISTINCT DBQ FROM QTest WHERE TestName = ?"), {name});
            while (q.next())
                testsOf[q.value(0).toLongLong()] << name;
        }
        for (BankQuestion& b : questions)
            b.item.tests = testsOf.value(b.dbq);
    }

    QuestionExportSummary summary;
    // Points into `questions`, which must not be changed from here on.
    QList<const BankQuestion*> writable;
    QHash<qint64, QByteArray> pictures;
    const qint64 total = questions.size();
    for (qint64 i = 0; i < total; ++i) {
        if (progress && (i % 256) == 0 && !progress(i, total))
            throw Cancelled();
        const BankQuestion& b = questions.at(i);
        // A reason here leaves out the whole question; the parts listed further down are lost
        // while the question is still written.
        const QString reason = interchange::cannotWrite(format, b.item);
        if (!reason.isEmpty()) {
            summary.leftOut.append({b.dbq, reason});
            continue;
        }
        QStringList parts = interchange::partsNotWritten(format, b.item);
        if (!b.item.picName.isEmpty()) {
            if (format == Format::MoodleXml) {
                const QByteArray bytes = readPicture(b.item.picName);
                // Empty bytes stand for any failure to read. The upper limit is checked again
                // because the read may return one byte too many.
                if (bytes.isEmpty() || bytes.size() > interchange::kMaxPictureBytes) {
                    ++summary.picturesSkipped;
                    parts << QStringLiteral("the picture, which cannot be read");
                } else {
                    pictures.insert(b.dbq, bytes);
                }
            } else {
                // The other formats carry no picture here; the loss is counted, without a remark
                // for each question.
                ++summary.picturesSkipped;
            }
        }
        if (!parts.isEmpty())
            summary.notes.append(
                {b.dbq, QStringLiteral("Not written: %1.").arg(parts.join(QStringLiteral("; ")))});
        writable << &b;
    }
    // Nothing is written, so a file already at `outFile` stays as it was, and the empty path tells
    // the report.
    if (writable.isEmpty())
        return summary;

    // Each question once: those in no test first, then each test's questions
    // under its category, a question in several tests under its first.
    QHash<QString, QList<const BankQuestion*>> byCategory;
    // value(0) is an empty string for a question in no test, which makes that the key of the group
    // without a category.
    for (const BankQuestion* b : writable)
        byCategory[b->item.tests.value(0)] << b;
    QList<interchange::Entry> entries;
    QList<QByteArray> entryPictures;
    // Follows the order of `names`, because a QHash has no order of its own. A question of tests A
    // and B stands in A's group alone, so it is written once, while its item still lists both.
    for (const QString& category : QStringList{QString()} + names)
        for (const BankQuestion* b : byCategory.value(category)) {
            entries.append({&b->item, category});
            // Added for every entry, empty where there is no picture, so that entry i and picture
            // i belong together.
            entryPictures.append(pictures.value(b->dbq));
        }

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
    // The last chance to cancel: the output is complete in memory, but the file has not been
    // touched.
    if (progress && !progress(total, total))
        throw Cancelled();
    writeFileAtomically(outFile, bytes);
    summary.path = outFile;
    summary.written = int(entries.size());
    return summary;
}

} // namespace tobrin::fileutil
