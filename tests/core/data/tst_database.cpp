/*
 * Checks the SQLite layer against real files in a temporary folder: creating, compacting, opening,
 * locking, record navigation and editing, and the first-run setup of the application directory. A
 * template made once at the start is the source from which most question-bank tests create their
 * own file. The tests then read back through a second route, such as plain SQL, raw bytes or a
 * folder listing, to prove what reached the disk. Failures are expected as DbError, and several
 * tests also prove that a refused operation left nothing behind.
 */
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/RecordSet.h"
#include "data/Schema.h"
#include "support/HeldElsewhere.h"
#include "support/TestDirs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <unistd.h>

using namespace tobrin;

namespace {

// A file that cannot be opened reads as empty bytes, so a test that must tell a missing file from
// an empty one checks existence itself.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The QVERIFY leaves just this helper when it fails; the calling
// test is marked as failed but runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
// Sorting by name makes two listings comparable with QCOMPARE.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending, which then runs once per
// row.
class TestDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Path of the template, set in initTestCase() and read by the later tests, which must not
    // change the file.
    QString m_shell;

    // The folder lives as long as the test object, so files of earlier tests are still there. A
    // new test needs a file name of its own.
    QString path(const QString& name) const { return m_tmp.filePath(name); }

public:
    // Qt Test calls a public static initMain() before it creates the application object, and so
    // before initTestCase() and the tests.
    static void initMain() { test::holdOpenIfAsked(); }

private slots:
    // Runs once before the first test. If it fails, Qt Test skips the tests, so they may take the
    // template for granted.
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_shell = path(QStringLiteral("tmshell.tpl"));
        createDatabaseFile(m_shell, SchemaKind::QuestionBank);
    }

    void newFileFromShellHasTablesFieldsAndControlRow() {
        const QString file = path(QStringLiteral("biology.tbd"));
        questionbank::createFromShell(m_shell, file);
        Database db = questionbank::open(file);

        QStringList expected;
        for (const char* f : questionbank::kQuestionFields)
            expected << QLatin1String(f);
        // The lists must agree in order as well as in content. The table is asked for in another
        // letter case here, so the lookup has to ignore case.
        QCOMPARE(db.columns(QStringLiteral("question")), expected);
        QCOMPARE(db.columns(QStringLiteral("Test")), QStringList{QStringLiteral("Testname")});
        QCOMPARE(db.columns(QStringLiteral("QTest")),
                 (QStringList{QStringLiteral("DBQ"), QStringLiteral("TestName")}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Test")).toInt(), 0);
        RecordSet ctrl = RecordSet::table(db, QStringLiteral("filectrl"));
        QCOMPARE(ctrl.count(), 1);
        // The counter starts at 0, which makes 1 the first number handed out.
        QCOMPARE(ctrl.value(QStringLiteral("LASTDBQ")).toInt(), 0);
        QCOMPARE(db.journalMode(), QStringLiteral("delete"));
    }

    void compactionRefusesExistingTargetAndLeavesNoTemporaryFile() {
        const QString target = path(QStringLiteral("exists.tbd"));
        writeAll(target, "keep me");
        // Taken after the target is written, so the listing includes it and any further name would
        // be a leftover.
        const QStringList before = entries(m_tmp.path());
        try {
            Database::compactInto(m_shell, target);
            // QFAIL returns from the test rather than throwing, so the checks below the try block
            // run only after a DbError.
            QFAIL("compaction over an existing file must fail");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("already exists")));
        }
        QCOMPARE(readAll(target), QByteArray("keep me"));
        QCOMPARE(entries(m_tmp.path()), before);
    }

    void compactionIntoUnwritableFolderFailsAndLeavesNothing() {
        QTemporaryDir ro;
        QString target = ro.filePath(QStringLiteral("new.tbd"));
        // Permission bits do not stop root, so for root the target lies in /proc, where an
        // ordinary file cannot be created.
        if (::geteuid() == 0)
            target = QStringLiteral("/proc/tobrin-new.tbd"); // root may write any ordinary folder
        else
            QFile::setPermissions(ro.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        try {
            Database::compactInto(m_shell, target);
            QFAIL("compaction into an unwritable folder must fail");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        // Comes before the last checks because a failing QVERIFY returns at once. Without write
        // permission on the folder, a leftover file in it could not be removed on clean-up.
        QFile::setPermissions(ro.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(entries(ro.path()).isEmpty());
    }

    void foreignFilesFailClearlyAndAreLeftUnchanged_data() {
        QTest::addColumn<QByteArray>("content"); // empty: create an SQLite file without the tables
        QTest::addColumn<QString>("expected");
        // The second column is a fragment of the message, so the wording around it may change
        // freely.
        QTest::newRow("text file") << QByteArray("This is not a database at all, only text.\n")
                                   << QStringLiteral("not a database");
        QTest::newRow("other database")
            << QByteArray() << QStringLiteral("is not a question-bank file");
    }
    void foreignFilesFailClearlyAndAreLeftUnchanged() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("foreign-%1.tbd").arg(QTest::currentDataTag()));
        // The second row is a valid SQLite file with the wrong tables, so it gets past the format
        // check and has to be refused for its contents.
        if (content.isEmpty())
            createDatabaseFile(file, SchemaKind::FileOptions);
        else
            writeAll(file, content);
        // Comparing raw bytes also catches a change that no query would show, such as a rewritten
        // file header.
        const QByteArray before = readAll(file);
        try {
            questionbank::open(file);
            QFAIL("opening a foreign file must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        QCOMPARE(readAll(file), before);
    }

    // SQLite by default creates a database file it does not find, so both ways of opening have to
    // prevent that.
    void openingAMissingFileCreatesNothing() {
        const QString file = path(QStringLiteral("missing.tbd"));
        QVERIFY_THROWS_EXCEPTION(DbError, questionbank::open(file));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::open(file, DbKind::Shared));
        QVERIFY(!QFileInfo::exists(file));
    }

    void sharedDatabasesUseWalOnLocalDisk() {
        const QString file = path(QStringLiteral("results.sdb"));
        createDatabaseFile(file, SchemaKind::Results);
        Database db = Database::open(file, DbKind::Shared);
        QCOMPARE(db.journalMode(), QStringLiteral("wal"));
        // This setting belongs to the connection and is not stored in the file, so it must be read
        // through the very connection that open() returned.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    }

    void identifiersAreNeverReused() {
        const QString file = path(QStringLiteral("ids.tbd"));
        questionbank::createFromShell(m_shell, file);
        Database db = questionbank::open(file);
        for (int i = 1; i <= 5; ++i) {
            const qint64 dbq = questionbank::takeNextDbq(db);
            QCOMPARE(dbq, qint64(i));
            db.exec(QStringLiteral("INSERT INTO Question (DBQ) VALUES (?)"), {dbq});
        }
        db.exec(QStringLiteral("DELETE FROM Question WHERE DBQ = 5"));
        // With row 5 gone the highest number in the table is 4, yet the answer is 6: the control
        // row remembers 5.
        QCOMPARE(questionbank::takeNextDbq(db), qint64(6));

        // A control row left behind by a damaged file never hands out a taken number.
        db.exec(QStringLiteral("INSERT INTO Question (DBQ) VALUES (40)"));
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 3"));
        // The larger of the two sources counts: the control row says 3, the table holds 40, so the
        // next number is 41.
        QCOMPARE(questionbank::takeNextDbq(db), qint64(41));
    }

    void recordSetNavigatesLikeTheEngine() {
        const QString file = path(QStringLiteral("nav.tbd"));
        questionbank::createFromShell(m_shell, file);
        Database db = questionbank::open(file);
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"),
                    {QLatin1String(name)});

        RecordSet rs = RecordSet::table(db, QStringLiteral("TEST"));
        QCOMPARE(rs.count(), 3);
        QCOMPARE(rs.position(), 0);
        QVERIFY(!rs.bof() && !rs.eof());
        rs.moveLast();
        QCOMPARE(rs.value(0).toString(), QStringLiteral("Gamma"));
        // Three records have positions 0 to 2. This step from 2 goes past the end, which is
        // allowed once; another step from there throws.
        rs.moveNext();
        QVERIFY(rs.eof() && !rs.hasCurrent());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.moveNext());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(0));
        // Counts back from the place after the last record: 3 - 2 = 1, which is Beta.
        rs.move(-2);
        QCOMPARE(rs.value(QStringLiteral("testname")).toString(), QStringLiteral("Beta"));
        // Going too far back from position 1 does not throw but stops before the first record.
        rs.move(-5);
        QVERIFY(rs.bof());
        rs.setPosition(2);
        QCOMPARE(rs.value(0).toString(), QStringLiteral("Gamma"));

        // The search ignores letter case, and a hit moves the position, here from 2 to 0.
        QVERIFY(rs.findFirst(QStringLiteral("Testname"), QStringLiteral("alpha")));
        QCOMPARE(rs.position(), 0);
        QVERIFY(!rs.noMatch());
        // A search without a hit sets noMatch() and leaves the position where it was.
        QVERIFY(!rs.findFirst(QStringLiteral("Testname"), QStringLiteral("Delta")));
        QVERIFY(rs.noMatch());
        QCOMPARE(rs.position(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("NoSuchField")));

        // Delete: the position stays on the deleted record until a move.
        rs.setPosition(1);
        rs.deleteCurrent();
        QVERIFY(!rs.hasCurrent());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(0));
        // Beta was deleted at position 1, and one step on is Gamma: the move must not skip the
        // record after the deleted one.
        rs.moveNext();
        QCOMPARE(rs.value(0).toString(), QStringLiteral("Gamma"));
        rs.deleteCurrent(); // the last row
        rs.moveNext();
        QVERIFY(rs.eof());
        // Asks the table itself, so the deletions are shown to have reached the database and not
        // just the record set.
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Testname) FROM Test")).toString(),
                 QStringLiteral("Alpha"));
    }

    void recordSetChangesReachTheFile() {
        const QString file = path(QStringLiteral("edit.tbd"));
        questionbank::createFromShell(m_shell, file);
        Database db = questionbank::open(file);

        RecordSet rs = RecordSet::table(db, QStringLiteral("Question"));
        // An empty set is before the first and after the last record at once.
        QVERIFY(rs.isEmpty() && rs.bof() && rs.eof());
        rs.addNew();
        QCOMPARE(rs.editMode(), RecordSet::EditMode::Adding);
        rs.setValue(QStringLiteral("dbq"), 7);
        rs.setValue(QStringLiteral("Question"), QStringLiteral("What is 2 + 2?"));
        rs.setValue(QStringLiteral("A"), QStringLiteral("4"));
        rs.update();
        QCOMPARE(rs.count(), 1);
        // Holds the position of the record just saved, 0 for the first one, so a caller can go to
        // it.
        QCOMPARE(rs.lastModified(), 0);
        rs.moveFirst();
        QCOMPARE(rs.value(QStringLiteral("DBQ")).toInt(), 7);
        QVERIFY(rs.isNull(QStringLiteral("B")));

        rs.edit();
        rs.setValue(QStringLiteral("A"), QVariant()); // writing null clears the field
        rs.setValue(QStringLiteral("Correct"), QStringLiteral("A"));
        rs.update();
        QVERIFY(db.scalar(QStringLiteral("SELECT A FROM Question WHERE DBQ = 7")).isNull());
        QCOMPARE(db.scalar(QStringLiteral("SELECT Correct FROM Question")).toString(),
                 QStringLiteral("A"));

        // An overlong answer is refused by the file and nothing is half-saved.
        rs.edit();
        rs.setValue(QStringLiteral("B"), QString(256, QLatin1Char('x')));
        // This value is acceptable by itself. It would be stored if update() wrote field by field
        // instead of all or nothing.
        rs.setValue(QStringLiteral("C"), QStringLiteral("kept?"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update());
        // Drops the pending values after the refused update, so value() gives the stored record
        // again.
        rs.cancelUpdate();
        QVERIFY(db.scalar(QStringLiteral("SELECT C FROM Question")).isNull());
        QCOMPARE(rs.value(QStringLiteral("Correct")).toString(), QStringLiteral("A"));

        RecordSet ro =
            RecordSet::query(db, QStringLiteral("SELECT * FROM Question WHERE DBQ = ?"), {7});
        // A set made from a query is read-only, even when the query names a single table.
        QVERIFY(!ro.isUpdatable());
        QVERIFY_THROWS_EXCEPTION(DbError, ro.edit());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setValue(0, 1)); // not editing
    }

    void writeWaitsForABusyDatabase() {
        const QString file = path(QStringLiteral("busy.sdb"));
        createDatabaseFile(file, SchemaKind::FileOptions);
        std::atomic<bool> locked{false};
        QThread* holder = QThread::create([&] {
            Database other = Database::open(file, DbKind::Shared);
            // IMMEDIATE takes the write lock at once, before the first change.
            other.exec(QStringLiteral("BEGIN IMMEDIATE"));
            other.exec(QStringLiteral("INSERT INTO FileOpts (FName) VALUES ('/first.tbd')"));
            locked = true;
            QThread::msleep(400);
            other.exec(QStringLiteral("COMMIT"));
        });
        holder->start();
        // Without this wait the main thread could write before the lock is taken, and the test
        // would pass without any waiting.
        while (!locked)
            QThread::msleep(5);
        Database db = Database::open(file, DbKind::Shared);
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO FileOpts (FName) VALUES ('/second.tbd')"));
        });
        // The thread uses local variables of this test by reference, and a QThread must not be
        // destroyed while it runs.
        holder->wait();
        delete holder;
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM FileOpts")).toInt(), 2);
    }

    void writeGivesUpOnAHeldLockWithAPlainMessage_data() {
        QTest::addColumn<QString>("begin");
        // With a rollback journal, an immediate transaction still lets others read, while an
        // exclusive one shuts out readers too. Both must end in the same message.
        QTest::newRow("immediate") << "BEGIN IMMEDIATE";
        QTest::newRow("exclusive") << "BEGIN EXCLUSIVE";
    }
    void writeGivesUpOnAHeldLockWithAPlainMessage() {
        QFETCH(QString, begin);
        const QString file = path(QStringLiteral("held-%1.tbd").arg(QTest::currentDataTag()));
        questionbank::createFromShell(m_shell, file);
        Database holder = questionbank::open(file);
        // Both connections are used on this one thread, so the holder cannot let go while db waits
        // and giving up is the sole way out.
        Database db = questionbank::open(file);
        QCOMPARE(db.lockWaitLimit(), Database::kDefaultLockWait);
        db.setLockWaitLimit(std::chrono::milliseconds(300));

        holder.exec(begin);
        QElapsedTimer clock;
        clock.start();
        try {
            db.write([&] { db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = Lastdbq + 1")); });
            QFAIL("the write did not give up");
        } catch (const DbError& e) {
            QVERIFY(e.isBusy());
            QVERIFY2(
                e.message().startsWith(QStringLiteral("Another user or station is writing to")),
                qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("try again")));
        }
        // Generous: the limit caps the whole wait, every retry included.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // A transaction left open here would make the later write on the same connection fail.
        QVERIFY(!db.inTransaction());
        // Reads wait as long as before.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);

        holder.exec(QStringLiteral("ROLLBACK"));
        const int before = db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toInt();
        // The same connection works again once the lock is gone, and adding exactly 1 shows that
        // the abandoned write left no trace.
        db.write([&] { db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = Lastdbq + 1")); });
        QCOMPARE(db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toInt(), before + 1);
    }

    void writeRollsBackOnFailure() {
        const QString file = path(QStringLiteral("rollback.sdb"));
        createDatabaseFile(file, SchemaKind::FileOptions);
        Database db = Database::open(file, DbKind::Shared);
        QVERIFY_THROWS_EXCEPTION(DbError, db.write([&] {
            db.exec(QStringLiteral("INSERT INTO FileOpts (FName) VALUES ('/a.tbd')"));
            db.exec(QStringLiteral(
                "INSERT INTO FileOpts (FName) VALUES ('/A.TBD')")); // same key, any case
        }));
        // The first insert was valid by itself, so a count of 0 proves that it was undone together
        // with the failing one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM FileOpts")).toInt(), 0);
        QVERIFY(!db.inTransaction());
    }

    void bootstrapCreatesWhatIsMissingAndLeavesTheRest() {
        test::TempAppDirs dirs;
        // The returned list names the files that were created, here the three checked below.
        QCOMPARE(bootstrapAppDirectory(dirs.paths).size(), 3);
        for (const QString& f :
             {dirs.paths.templateShell(), dirs.paths.resultsDb(), dirs.paths.fileOptionsDb()})
            QVERIFY(QFileInfo::exists(f));
        {
            // The inner block closes this connection before the file under it is overwritten.
            Database results = Database::open(dirs.paths.resultsDb(), DbKind::Shared);
            // The fourteen fields of the per-student export, then the extra time.
            QCOMPARE(results.columns(QStringLiteral("student")).size(), 15);
            QVERIFY(results.hasTable(QStringLiteral("response")));
        }

        // An existing file is never touched, even a foreign one; a missing one is made again.
        writeAll(dirs.paths.resultsDb(), "someone else's file");
        QVERIFY(QFile::remove(dirs.paths.fileOptionsDb()));
        const QByteArray shell = readAll(dirs.paths.templateShell());
        // Existence alone decides: the foreign results file stays out of the list, and just the
        // removed file is made again.
        QCOMPARE(bootstrapAppDirectory(dirs.paths), QStringList{dirs.paths.fileOptionsDb()});
        QCOMPARE(readAll(dirs.paths.resultsDb()), QByteArray("someone else's file"));
        QCOMPARE(readAll(dirs.paths.templateShell()), shell);
        QVERIFY(bootstrapAppDirectory(dirs.paths).isEmpty());
    }

    void aFileHeldForReplacingIsOpenedOnlyByTheJob() {
        const QString file = path(QStringLiteral("held.tbd"));
        questionbank::createFromShell(m_shell, file);
        {
            const FileHold hold = Database::holdForReplacing(file);
            QVERIFY(hold.isHeld());
            // Holding a file does not count as having it open; a connection does, as the next
            // block shows.
            QVERIFY(!Database::isOpenHere(file));
            {
                // The job's own reads, on its thread.
                const Database own = Database::open(file, DbKind::QuestionBank, true);
                QVERIFY(Database::isOpenHere(file));
            }
            // Another process waits for the job, then gives up.
            test::HeldElsewhere other(file, DbKind::QuestionBank);
            QVERIFY(!other.isOpen());
        }
        // The job done, it opens the file, which no job may take now.
        test::HeldElsewhere other(file, DbKind::QuestionBank);
        QVERIFY(other.isOpen());
        // Counts connections of this process, not those of the other one.
        QVERIFY(!Database::isOpenHere(file));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::holdForReplacing(file));
        other.close();
        // The temporary hold ends with this statement, so the file is free again afterwards.
        QVERIFY(Database::holdForReplacing(file).isHeld());
    }

    void reservedNameIsRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("upper");
        QTest::newRow("shell") << "/home/t/tmshell.tpl" << true << false;
        QTest::newRow("upper shell") << "/home/t/TMSHELL.TPL" << false << true;
        QTest::newRow("mixed case") << "/home/t/TmShell.tpl" << false << false;
        // The end of the path is compared, not the whole file name, so a longer name with this
        // ending is refused too.
        QTest::newRow("ends with it") << "/home/t/mytmshell.tpl" << true << false;
        QTest::newRow("ordinary") << "/home/t/biology.tbd" << false << false;
        // Shorter than the reserved name, so there are too few characters to compare and the
        // answer must simply be no.
        QTest::newRow("short") << "x.tpl" << false << false;
    }
    void reservedNameIsRefused() {
        QFETCH(QString, path);
        QFETCH(bool, lower);
        QFETCH(bool, upper);
        // Without a second argument the lower-case spelling is checked. Each call accepts one
        // exact spelling, so mixed case matches neither.
        QCOMPARE(questionbank::isReservedName(path), lower);
        QCOMPARE(questionbank::isReservedName(path, questionbank::ReservedNameCase::Upper), upper);
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
