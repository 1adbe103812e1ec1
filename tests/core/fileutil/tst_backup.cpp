/*
 * Checks that backing up a database file and compacting one in place either finish or leave the
 * files as they were. The tests build their files in an AppFixture folder, run the job, then
 * compare what is there with a snapshot taken before. Row dumps serve where a job may rewrite the
 * file with the same content, raw bytes where the file must not change at all, and folder listings
 * show whether a scratch copy stayed behind. Failures are injected through a function argument: a
 * rename that throws, or a hook that damages the fresh copy before its check. The tests on open
 * files run both replacing jobs through refusal(), which turns the exception into a message to
 * examine.
 */
#include "authoring/QuestionSet.h"
#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "support/AppFixture.h"
#include "support/HeldElsewhere.h"
#include "support/TestBank.h"

#include <QDir>
#include <QSqlRecord>
#include <QtTest>

using namespace tobrin;
using namespace tobrin::fileutil;
using Answer = UserInteraction::Answer;

namespace {

// Every row of every table, to compare two files' contents.
QStringList contents(const QString& path) {
    // The dump is also taken of the results and file-options databases, although the kind named
    // here is QuestionBank.
    const Database db = Database::open(path, DbKind::QuestionBank, true);
    QStringList rows;
    // Sorting by name makes the dump independent of the order in which the tables were created.
    // Indexes, views and triggers are left out, so a difference in those would not show.
    QSqlQuery tables = db.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
        // Rows come in rowid order, but the rowid itself is not added to the dump, so a copy that
        // renumbers rows in the same order still compares equal. A table made WITHOUT ROWID would
        // make this query fail.
        const QString table = tables.value(0).toString();
        // Table names come from the file's own schema, which the test made.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            // The table name leads the row, so equal values in two tables stay distinct: a Test
            // row whose one column is Later becomes "Test|Later". NULL and empty text both give an
            // empty field.
            QStringList fields{table};
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(u'|');
        }
    }
    return rows;
}

// Hidden files are listed too, so a leftover whose name starts with a dot also shows. The fixed
// order lets two listings be compared directly.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one of the jobs that replace `file`: "compact" compacts it in place;
// "backup over" writes a backup of `source` over it.
void replace(const QString& job, const QString& file, const QString& source) {
    // Whatever is not "compact" is taken as "backup over", so a misspelt job in a data row would
    // run a backup. Compaction ignores the source.
    if (job == QLatin1String("compact"))
        compactInPlace(file);
    else
        backupOver(source, file);
}

// The message of the refusal of a job that replaces `file`; empty when it went through.
QString refusal(const QString& job, const QString& file, const QString& source) {
    // Just DbError counts as a refusal; an exception of another type passes through and fails the
    // test.
    try {
        replace(job, file, source);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// Takes the place of the rename, the step that puts a finished copy under its final name. It
// throws without moving anything, so the old file is still in place when the job has to clean up.
void failingRename(const QString&, const QString&) {
    throw DbError(QStringLiteral("injected failure at the rename"));
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data to fill the rows of its
// namesake. The class has no data members, so a test can be run alone or in another order.
class TestBackup : public QObject {
    Q_OBJECT
public:
    // Qt Test calls initMain() before it creates the application object and runs the tests, so
    // holdOpenIfAsked() gets its turn ahead of both.
    static void initMain() { test::holdOpenIfAsked(); }

private slots:
    void backsUp_data();
    void backsUp();
    void failedOverwriteKeepsTheOldBackup();
    void compactsInPlace_data();
    void compactsInPlace();
    void interruptedCompactionLeavesTheOriginalWhole();
    void keepsAScratchCopyLeftBehind();
    void refusesAFileOpenElsewhere();
    void refusesAFileThisProgramHasOpen_data();
    void refusesAFileThisProgramHasOpen();
    void refusesAFileAnotherProcessHasOpen_data();
    void refusesAFileAnotherProcessHasOpen();
    void damagedCopyIsNeverPutInPlace();
    void compactionRefusesALink();
};

void TestBackup::backsUp_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("target"); // empty: the input box was cancelled
    // -1 means that no answer is prepared, for the rows in which the question must not come up.
    QTest::addColumn<int>("answer");     // to the overwrite question
    QTest::addColumn<QStringList>("messages");
    // The result expected of runBackup(): true for a newly written file as well, not just for one
    // written over.
    QTest::addColumn<bool>("replaced");
    // "@" stands for the folder of the test's files.
    QTest::newRow("new path") << false << "copy.tbd" << -1
                              << QStringList{"Backup complete\n@/copy.tbd"} << true;
    QTest::newRow("existing, Yes")
        << true << "copy.tbd" << int(Answer::Yes)
        << QStringList{kOverwriteQuestion, "Backup complete\n@/copy.tbd"} << true;
    QTest::newRow("existing, No") << true << "copy.tbd" << int(Answer::No)
                                  << QStringList{kOverwriteQuestion, kBackupCancelled} << false;
    // Cancelling the input box ends the job without a message, whereas No to the question is
    // followed by kBackupCancelled.
    QTest::newRow("input cancelled") << false << "" << -1 << QStringList{} << false;
}

void TestBackup::backsUp() {
    QFETCH(bool, existing);
    QFETCH(QString, target);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, replaced);
    test::AppFixture f;
    // The two banks are filled differently, so the comparison at the end can tell which of them is
    // at the target.
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 5, {{"Unit 1", {1, 2}}});
    const QString old = f.newBank(QStringLiteral("old.tbd"));
    test::fillBank(old, 1, {});
    const QString path = target.isEmpty() ? QString() : f.dirs.file(target);
    if (existing)
        QVERIFY(QFile::copy(old, path));
    if (answer >= 0)
        f.ui.answer(Answer(answer));
    // Taken once the target is set up, so in the rows with an existing file copy.tbd is already in
    // the list.
    const QStringList before = filesIn(f.dirs.root.path());

    const bool written = runBackup(f.ui, source, path);

    QCOMPARE(written, replaced);
    // The data rows are made before the fixture and its folder exist, so the folder can be filled
    // in no earlier than here: "@/copy.tbd" becomes the full path of the target.
    messages.replaceInStrings(QStringLiteral("@"), f.dirs.root.path());
    QCOMPARE(f.ui.messages(), messages);
    if (existing)
        QCOMPARE(f.ui.calls.first().title, target);
    // When the input was cancelled neither branch applies, as there is no target file to read.
    if (replaced)
        QCOMPARE(contents(path), contents(source));
    else if (existing)
        QCOMPARE(contents(path), contents(old));
    // The "new path" row is left out because there the folder gains a file. Writing over a file
    // must end with the same names, so a scratch copy left behind would fail here.
    if (!replaced || existing)
        QCOMPARE(filesIn(f.dirs.root.path()), before);
}

void TestBackup::failedOverwriteKeepsTheOldBackup() {
    test::AppFixture f;
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 5, {});
    const QString target = f.newBank(QStringLiteral("backup.tbd"));
    test::fillBank(target, 2, {});
    const QStringList old = contents(target);
    const QStringList before = filesIn(f.dirs.root.path());
    // The third argument replaces the rename, so the backup fails at the moment it would take the
    // old one's place.
    QVERIFY_THROWS_EXCEPTION(DbError, backupOver(source, target, failingRename));
    QCOMPARE(contents(target), old);
    QCOMPARE(filesIn(f.dirs.root.path()), before);

    // The same call without the injected failure goes through, so the failed run left nothing that
    // blocks the next one.
    backupOver(source, target);
    QCOMPARE(contents(target), contents(source));
}

void TestBackup::compactsInPlace_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("question bank") << "bank";
    QTest::newRow("results database") << "results";
    QTest::newRow("file-options database") << "options";
}

void TestBackup::compactsInPlace() {
    QFETCH(QString, which);
    test::AppFixture f;
    QString path;
    if (which == QLatin1String("bank")) {
        path = f.newBank();
        test::fillBank(path, 50, {{"Unit 1", {1, 2, 3}}});
        // The connection ends with this block. Were it still open, compactInPlace() would refuse
        // the file. The deletion leaves free space in the bank for the compaction to drop.
        Database db = questionbank::open(path);
        db.exec(QStringLiteral("DELETE FROM Question WHERE DBQ > 10"));
    } else {
        path = which == QLatin1String("results") ? f.dirs.paths.resultsDb()
                                                 : f.dirs.paths.fileOptionsDb();
        Database db = Database::open(path, DbKind::Shared);
        if (which == QLatin1String("results"))
            db.exec(QStringLiteral("INSERT INTO student (id, lastname) VALUES ('s1', 'Ng')"));
    }
    const QStringList before = contents(path);
    const CompactResult r = compactInPlace(path);
    // No scratch copy was there beforehand, so there was none to set aside.
    QVERIFY(r.keptScratch.isEmpty());
    QCOMPARE(contents(path), before);
    QVERIFY(!QFileInfo::exists(scratchPathFor(path)));
    // The file still opens as what it was, and can be written.
    Database db = Database::open(path, which == QLatin1String("bank") ? DbKind::QuestionBank
                                                                      : DbKind::Shared);
    // SQLite's quick_check answers with the single row "ok" when it finds nothing wrong.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    QVERIFY(!db.isReadOnly());
}

void TestBackup::interruptedCompactionLeavesTheOriginalWhole() {
    test::AppFixture f;
    const QString path = f.newBank();
    test::fillBank(path, 20, {{"Unit 1", {1, 2}}});
    const QStringList before = contents(path);
    const QStringList files = filesIn(f.dirs.root.path());
    QVERIFY_THROWS_EXCEPTION(DbError, compactInPlace(path, failingRename));
    QCOMPARE(contents(path), before);
    // The same names as before mean that the scratch copy was removed on the way out, not left for
    // the next compaction to find.
    QCOMPARE(filesIn(f.dirs.root.path()), files);
    // The lock taken for the compaction is gone: the file can be written.
    test::fillBank(path, 0, {{"Unit 2", {}}});
}

void TestBackup::keepsAScratchCopyLeftBehind() {
    test::AppFixture f;
    const QString path = f.newBank();
    test::fillBank(path, 3, {});
    // A copy left by a compaction that was stopped before its rename.
    const QString left = scratchPathFor(path);
    // Writes a finished copy under the name compactInPlace() uses for its own, with no rename
    // after it.
    Database::compactInto(path, left);
    const QStringList leftContents = contents(left);
    // The bank changes after the copy was made, so the leftover and the bank can be told apart
    // below.
    test::fillBank(path, 0, {{"Later", {1}}});

    const CompactResult r = compactInPlace(path);
    QVERIFY(!r.keptScratch.isEmpty());
    QVERIFY(r.keptScratch.endsWith(QLatin1String(".tbd")));
    QVERIFY(r.keptScratch.contains(QLatin1String("copy left by compaction")));
    QCOMPARE(contents(r.keptScratch), leftContents);
    QVERIFY(contents(path).contains(QStringLiteral("Test|Later")));
    // The leftover was moved to the kept name, which freed the scratch name for the new copy; that
    // one was then renamed over the bank.
    QVERIFY(!QFileInfo::exists(left));

    // A second leftover does not overwrite the first one kept.
    Database::compactInto(path, left);
    // This leftover already holds the Later row and so differs from the first. Had it taken the
    // first one's place, the last comparison would fail.
    const CompactResult again = compactInPlace(path);
    QVERIFY(again.keptScratch != r.keptScratch);
    QCOMPARE(contents(r.keptScratch), leftContents);
}

void TestBackup::refusesAFileOpenElsewhere() {
    test::AppFixture f;
    const QString path = f.dirs.paths.resultsDb();
    // This second connection belongs to the same process; a file held by another process has its
    // own test.
    Database other = Database::open(path, DbKind::Shared);
    other.exec(QStringLiteral("INSERT INTO student (id) VALUES ('s1')"));
    const QStringList before = contents(path);
    QVERIFY_THROWS_EXCEPTION(DbError, compactInPlace(path));
    QCOMPARE(contents(path), before);
    // The other connection goes on working with the same file.
    other.exec(QStringLiteral("INSERT INTO student (id) VALUES ('s2')"));
    other.close();
    // Shows that the path still leads to the file the connection writes to. Had a new file been
    // renamed into place, the second insert would have gone into the old one and the count would
    // not have grown.
    QCOMPARE(contents(path).size(), before.size() + 1);
}

void TestBackup::refusesAFileThisProgramHasOpen_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("spelling"); // how the job names the open file
    // Two jobs by three spellings give six rows, with names such as "compact, link".
    for (const char* job : {"compact", "backup over"})
        for (const char* spelling : {"same path", "link", "other spelling"})
            QTest::addRow("%s, %s", job, spelling) << job << spelling;
}

void TestBackup::refusesAFileThisProgramHasOpen() {
    QFETCH(QString, job);
    QFETCH(QString, spelling);
    test::AppFixture f;
    const QString bank = f.newBank();
    test::fillBank(bank, 3, {{"Unit 1", {1, 2}}});
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 5, {});
    QString named = bank;
    if (spelling == QLatin1String("link")) {
        named = f.dirs.file(QStringLiteral("link.tbd"));
        QVERIFY(QFile::link(bank, named));
    } else if (spelling == QLatin1String("other spelling")) {
        // The path differs as text but leads to the same file, so comparing strings would miss it.
        // The file name is written out and has to match the one newBank() gives by default.
        named = f.dirs.root.path() + QStringLiteral("//./bank.tbd");
    }
    // The editor has the bank open.
    QuestionSet editor(bank);
    editor.refresh();
    const QByteArray before = bytes(bank);

    const QString message = refusal(job, named, source);
    // A link is never compacted at all, open or not.
    const QLatin1String reason(job == QLatin1String("compact") && spelling == QLatin1String("link")
                                   ? "it is a link"
                                   : "open in Tobrin");
    // The message has to name the file the way the job was given it, link or odd spelling
    // included, not by a resolved path.
    QVERIFY2(message.contains(named) && message.contains(reason), qPrintable(message));
    QCOMPARE(bytes(bank), before);

    // The editor goes on saving into the file.
    editor.setValue(QField::Question, QStringLiteral("Edited"));
    editor.save();
    // A separate connection reads the text, so the edit must have reached the file at this path
    // and not just the editor.
    QCOMPARE(questionbank::open(bank)
                 .scalar(QStringLiteral("SELECT Question FROM Question WHERE DBQ = ?"),
                         {editor.currentDbq()})
                 .toString(),
             QStringLiteral("Edited"));
}

void TestBackup::refusesAFileAnotherProcessHasOpen_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("results"); // the results database (WAL), else a bank (DELETE journal)
    for (const char* job : {"compact", "backup over"}) {
        QTest::addRow("%s, question bank", job) << job << false;
        QTest::addRow("%s, results database", job) << job << true;
    }
}

void TestBackup::refusesAFileAnotherProcessHasOpen() {
    QFETCH(QString, job);
    QFETCH(bool, results);
    test::AppFixture f;
    const QString file = results ? f.dirs.paths.resultsDb() : f.newBank();
    if (!results)
        test::fillBank(file, 3, {{"Unit 1", {1}}});
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 5, {});
    {
        test::HeldElsewhere other(file, results ? DbKind::Shared : DbKind::QuestionBank);
        // Checked first, so that a holder which never opened the file is not mistaken for a job
        // that failed to refuse.
        QVERIFY(other.isOpen());
        // Both snapshots are taken while the file is held, because opening a WAL database can
        // itself create files beside it.
        const QByteArray before = bytes(file);
        const QStringList files = filesIn(f.dirs.root.path());
        const QString message = refusal(job, file, source);
        QVERIFY2(message.contains(file) && message.contains(QLatin1String("another station")),
                 qPrintable(message));
        QCOMPARE(bytes(file), before);
        QCOMPARE(filesIn(f.dirs.root.path()), files);
    }
    // Closed there, the same job goes through.
    QCOMPARE(refusal(job, file, source), QString());
}

// A copy damaged between the engine's copy and its check fails the check: the
// target name never appears, the scratch copy goes, the source is untouched.
void TestBackup::damagedCopyIsNeverPutInPlace() {
    test::AppFixture f;
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 40, {{"Unit 1", {1, 2, 3}}});
    const QString target = f.dirs.file(QStringLiteral("copy.tbd"));
    const QByteArray sourceBefore = bytes(source);
    const QStringList files = filesIn(f.dirs.root.path());

    // The hook returns quietly when it cannot do its work. This flag proves that the damage was
    // done, so the exception is not credited to a check that had nothing to find.
    bool damaged = false;
    const auto damage = [&](const QString& copy) {
        int pageSize = 0;
        int root = 0;
        {
            // The connection closes with this block, before the file is changed behind SQLite's
            // back.
            const Database db = Database::open(copy, DbKind::QuestionBank, true);
            pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toInt();
            root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master "
                                            "WHERE type = 'table' AND name = 'Question'"))
                       .toInt();
        }
        QFile file(copy);
        // SQLite counts pages from 1, so page n starts at (n - 1) * page size: root 5 with pages
        // of 4096 bytes is at 16384. A root below 2 is either a table not found, which reads as 0,
        // or page 1, which starts with the file header.
        if (root < 2 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(root - 1) * pageSize))
            return;
        // The first byte of a b-tree page gives its kind; 0 is none of them.
        damaged = file.write(QByteArray(1, '\0')) == 1;
    };
    QVERIFY_THROWS_EXCEPTION(DbError, Database::compactInto(source, target, damage));
    QVERIFY(damaged);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(filesIn(f.dirs.root.path()), files);
    QCOMPARE(bytes(source), sourceBefore);
}

// Compacting through a link would put a detached copy in the link's place and
// leave the file it leads to as it was: it is refused, and both stay.
void TestBackup::compactionRefusesALink() {
    test::AppFixture f;
    const QString bank = f.newBank(QStringLiteral("real.tbd"));
    const QString link = f.dirs.file(QStringLiteral("link.tbd"));
    QVERIFY(QFile::link(bank, link));
    const QByteArray before = bytes(bank);
    try {
        // Nothing has the bank open here, so the refusal can rest on the link alone.
        fileutil::compactInPlace(link);
        QFAIL("a link was compacted");
    } catch (const DbError& e) {
        // Both names must appear: the link that was given and the file it leads to.
        QVERIFY2(e.message().contains(link) && e.message().contains(bank), qPrintable(e.message()));
    }
    // isSymLink() looks at the link itself, so a plain file put in its place would be noticed.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(bytes(bank), before);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
