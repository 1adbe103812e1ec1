#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "support/AppFixture.h"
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
    const Database db = Database::open(path, DbKind::QuestionBank, true);
    QStringList rows;
    QSqlQuery tables = db.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // Table names come from the file's own schema, which the test made.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList fields{table};
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(u'|');
        }
    }
    return rows;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void failingRename(const QString&, const QString&) {
    throw DbError(QStringLiteral("injected failure at the rename"));
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backsUp_data();
    void backsUp();
    void failedOverwriteKeepsTheOldBackup();
    void compactsInPlace_data();
    void compactsInPlace();
    void interruptedCompactionLeavesTheOriginalWhole();
    void keepsAScratchCopyLeftBehind();
    void refusesAFileOpenElsewhere();
};

void TestBackup::backsUp_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("target"); // empty: the input box was cancelled
    QTest::addColumn<int>("answer");     // to the overwrite question
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("new path") << false << "copy.tbd" << -1 << QStringList{kBackupComplete} << true;
    QTest::newRow("existing, Yes")
        << true << "copy.tbd" << int(Answer::Yes) << QStringList{kOverwriteQuestion} << true;
    QTest::newRow("existing, No") << true << "copy.tbd" << int(Answer::No)
                                  << QStringList{kOverwriteQuestion, kBackupCancelled} << false;
    QTest::newRow("input cancelled") << false << "" << -1 << QStringList{} << false;
}

void TestBackup::backsUp() {
    QFETCH(bool, existing);
    QFETCH(QString, target);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, replaced);
    test::AppFixture f;
    const QString source = f.newBank(QStringLiteral("source.tbd"));
    test::fillBank(source, 5, {{"Unit 1", {1, 2}}});
    const QString old = f.newBank(QStringLiteral("old.tbd"));
    test::fillBank(old, 1, {});
    const QString path = target.isEmpty() ? QString() : f.dirs.file(target);
    if (existing)
        QVERIFY(QFile::copy(old, path));
    if (answer >= 0)
        f.ui.answer(Answer(answer));
    const QStringList before = filesIn(f.dirs.root.path());

    const bool written = runBackup(f.ui, source, path);

    QCOMPARE(written, replaced);
    QCOMPARE(f.ui.messages(), messages);
    if (existing)
        QCOMPARE(f.ui.calls.first().title, target);
    if (replaced)
        QCOMPARE(contents(path), contents(source));
    else if (existing)
        QCOMPARE(contents(path), contents(old));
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
    QVERIFY_THROWS_EXCEPTION(DbError, backupOver(source, target, failingRename));
    QCOMPARE(contents(target), old);
    QCOMPARE(filesIn(f.dirs.root.path()), before);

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
    QVERIFY(r.keptScratch.isEmpty());
    QCOMPARE(contents(path), before);
    QVERIFY(!QFileInfo::exists(scratchPathFor(path)));
    // The file still opens as what it was, and can be written.
    Database db = Database::open(path, which == QLatin1String("bank") ? DbKind::QuestionBank
                                                                      : DbKind::Shared);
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
    Database::compactInto(path, left);
    const QStringList leftContents = contents(left);
    test::fillBank(path, 0, {{"Later", {1}}});

    const CompactResult r = compactInPlace(path);
    QVERIFY(!r.keptScratch.isEmpty());
    QVERIFY(r.keptScratch.endsWith(QLatin1String(".tbd")));
    QVERIFY(r.keptScratch.contains(QLatin1String("copy left by compaction")));
    QCOMPARE(contents(r.keptScratch), leftContents);
    QVERIFY(contents(path).contains(QStringLiteral("Test|Later")));
    QVERIFY(!QFileInfo::exists(left));

    // A second leftover does not overwrite the first one kept.
    Database::compactInto(path, left);
    const CompactResult again = compactInPlace(path);
    QVERIFY(again.keptScratch != r.keptScratch);
    QCOMPARE(contents(r.keptScratch), leftContents);
}

void TestBackup::refusesAFileOpenElsewhere() {
    test::AppFixture f;
    const QString path = f.dirs.paths.resultsDb();
    Database other = Database::open(path, DbKind::Shared);
    other.exec(QStringLiteral("INSERT INTO student (id) VALUES ('s1')"));
    const QStringList before = contents(path);
    QVERIFY_THROWS_EXCEPTION(DbError, compactInPlace(path));
    QCOMPARE(contents(path), before);
    // The other connection goes on working with the same file.
    other.exec(QStringLiteral("INSERT INTO student (id) VALUES ('s2')"));
    other.close();
    QCOMPARE(contents(path).size(), before.size() + 1);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
