// Question banks that are not as the program leaves them: a writer killed in the
// middle of a change, read-only files, foreign layouts, damage, and the scratch
// files of an interrupted compaction.
#include "authoring/QuestionSet.h"
#include "authoring/QuestionTable.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"
#include "data/ScratchFiles.h"
#include "support/BankFiles.h"
#include "support/TestDirs.h"
#include "support/Unwritable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace tobrin;
namespace bank = tobrin::test::bankfiles;

namespace {

// Moves the modification time back, since the removal of scratch files depends on their age.
// ReadWrite opens the file without emptying it. A failed QVERIFY leaves only this helper; the test
// is marked as failed but runs on.
void age(const QString& path, qint64 seconds) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                          QFileDevice::FileModificationTime));
}

// The inner block closes the file before its time is set. Otherwise the bytes flushed on closing
// would give it a new modification time.
void writeFile(const QString& path, const QByteArray& bytes, qint64 ageSeconds) {
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    age(path, ageSeconds);
}

// Hidden files are included because the scratch names begin with a dot. The order by name lets two
// listings be compared directly.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace

// The cases share one set of temporary folders, so each works on a bank with a file name of its
// own.
class TestBankFiles : public QObject {
    Q_OBJECT

    test::TempAppDirs m_dirs;

    QString filledBank(const QString& name) const { return bank::filledBank(m_dirs, name); }

private slots:
    // Creates the template shell among other files. Later cases build banks from it and read its
    // bytes, so this has to come first.
    void initTestCase() { bootstrapAppDirectory(m_dirs.paths); }

    void unfinishedChangeIsRolledBackBeforeUse_data() {
        QTest::addColumn<bool>("compact");
        QTest::newRow("compacting") << true;
        QTest::newRow("opening") << false;
    }
    // Starts from a bank with a hot journal, the trace of a writer that died inside a change.
    // Whether the bank is opened directly or only serves as the source of a compaction, the
    // committed rows alone must be visible afterwards.
    void unfinishedChangeIsRolledBackBeforeUse() {
        QFETCH(bool, compact);
        const QString path = filledBank(QStringLiteral("hot-%1.tbd").arg(compact));
        QVERIFY(bank::leaveHotJournal(path));

        QString result = path;
        if (compact) {
            // The source of a compaction is opened read-only.
            result = m_dirs.file(QStringLiteral("compacted.tbd"));
            Database::compactInto(path, result);
        }
        Database db = questionbank::open(result);
        QCOMPARE(bank::committedRows(db), bank::kCommitted);
        QVERIFY(!db.isReadOnly());
        // Checks the journal of the original bank in both rows, so compacting has to roll back the
        // source itself and not just leave the change out of the copy.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    void unwritableBankOpensReadOnlyAndAJournalItCannotRollBackIsRefused() {
        const QString path = filledBank(QStringLiteral("readonly.tbd"));
        {
            // The file is unwritable only while the guard lives. The block ends before
            // leaveHotJournal, which has to change the file again.
            test::Unwritable guard(path);
            QVERIFY(guard.holds());
            Database db = questionbank::open(path);
            QVERIFY(db.isReadOnly());
            QCOMPARE(bank::committedRows(db), bank::kCommitted);
            // A read-only bank can still be read, but a write has to end in a DbError.
            QVERIFY_THROWS_EXCEPTION(DbError, db.write([&] {
                db.exec(QStringLiteral("UPDATE Question SET A = 'x' WHERE DBQ = 1"));
            }));
        }

        QVERIFY(bank::leaveHotJournal(path));
        // Both files are remembered as they are before the refusal and compared at the end. The
        // journal is the only means of restoring the committed state, so a refused open must not
        // touch it.
        const QByteArray file = bank::bytesOf(path);
        const QByteArray journal = bank::bytesOf(path + QStringLiteral("-journal"));
        {
            test::Unwritable guard(path);
            try {
                questionbank::open(path);
                // Reached only if the open succeeds; QFAIL records the failure and leaves the
                // test.
                QFAIL("a journal that cannot be rolled back must refuse the open");
            } catch (const DbError& e) {
                QCOMPARE(e.nativeCode(), QLatin1String(Database::kUnfinishedChangeCode));
                QVERIFY2(e.message().contains(path) &&
                             e.message().contains(QStringLiteral("hot journal")),
                         qPrintable(e.message()));
            }
            // check reports the same condition as a verdict, where open throws.
            QCOMPARE(questionbank::check(path).fault, questionbank::Fault::UnfinishedChange);
        }
        QCOMPARE(bank::bytesOf(path), file);
        QCOMPARE(bank::bytesOf(path + QStringLiteral("-journal")), journal);
    }

    // The kind chooses how the bank is spoiled and also names the file. The fault travels as an
    // int and is compared as an int below.
    void foreignLayoutOrDamageIsRefusedAndLeftUnchanged_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("fault");
        const int foreign = int(questionbank::Fault::ForeignLayout);
        QTest::newRow("missing column") << "missing"
                                        << "its Question table has no column Notes" << foreign;
        QTest::newRow("view") << "view"
                              << "its Question is a view, not a table" << foreign;
        QTest::newRow("damaged") << "damaged"
                                 << "is damaged: " << int(questionbank::Fault::Damaged);
    }
    void foreignLayoutOrDamageIsRefusedAndLeftUnchanged() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(int, fault);
        const QString path = filledBank(kind + QStringLiteral(".tbd"));
        if (kind == QLatin1String("missing")) {
            QStringList columns = bank::schemaColumns();
            columns.removeAll(QStringLiteral("Notes"));
            // Rebuilds the table with every schema column except Notes, which is the column the
            // error message has to name.
            bank::rebuildQuestionTable(path, columns);
        } else if (kind == QLatin1String("view")) {
            bank::replaceQuestionByView(path);
        } else {
            QVERIFY(bank::damagePage(path));
        }
        // Taken after the file was spoiled, so the comparison below covers only what open and
        // check do to it.
        const QByteArray before = bank::bytesOf(path);

        try {
            questionbank::open(path);
            QFAIL("the file must be refused");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(path) && e.message().contains(expected),
                     qPrintable(e.message()));
        }
        // The same file goes through both entrances: open throws with a message naming the path,
        // while check returns the fault with a detail text.
        const questionbank::Verdict verdict = questionbank::check(path);
        QCOMPARE(int(verdict.fault), fault);
        QVERIFY(!verdict.detail.isEmpty());
        QCOMPARE(bank::bytesOf(path), before);
        QCOMPARE(entries(QFileInfo(path).absolutePath()).filter(kind).size(), 1); // no journal left
    }

    // Writes a bank in the usual column order, turns that order round, then reads and writes
    // through three routes: the record set, plain SQL and the table model. Code that relied on
    // column numbers would mix up the fields.
    void columnsInAnotherOrderAreReadAndWrittenByName() {
        const QString path = m_dirs.file(QStringLiteral("reordered.tbd"));
        questionbank::createFromShell(m_dirs.paths.templateShell(), path);
        {
            // The set goes out of scope, and its hold on the bank with it, before the table is
            // rebuilt.
            QuestionSet set(path);
            set.refresh();
            for (int i = 1; i <= 2; ++i) {
                set.insertQuestion(QString(), QDateTime(QDate(2026, 1, 1), QTime(8, i)));
                set.setValue(QField::Question, QStringLiteral("question %1").arg(i));
                set.setValue(QField::A, QStringLiteral("answer A %1").arg(i));
                set.setValue(QField::E, QStringLiteral("answer E %1").arg(i));
                set.setValue(QField::SpaceAns, QStringLiteral("1.5"));
                set.save();
            }
        }
        // Every column in reverse order and in lower case.
        QStringList columns;
        // Prepending reverses the order, so the last schema column becomes the first.
        for (const QString& c : bank::schemaColumns())
            columns.prepend(c.toLower());
        bank::rebuildQuestionTable(path, columns);
        // Neither the order nor the case of the names makes a layout foreign; a missing column
        // does, as the previous test shows.
        QCOMPARE(questionbank::check(path).fault, questionbank::Fault::None);

        QuestionSet set(path);
        set.refresh();
        set.moveLast();
        QCOMPARE(set.text(QField::Question), QStringLiteral("question 2"));
        QCOMPARE(set.text(QField::A), QStringLiteral("answer A 2"));
        QCOMPARE(set.text(QField::E), QStringLiteral("answer E 2"));
        QCOMPARE(set.value(QField::SpaceAns).toDouble(), 1.5);
        // R1 was not set in the loop above, yet it must read as a real value and not as null.
        QVERIFY(set.value(QField::R1).isValid() && !set.value(QField::R1).isNull());

        set.setValue(QField::A, QStringLiteral("new A"));
        set.save();
        {
            // A second connection reads what the save wrote to the file. Question is checked along
            // with A, to show that the new value did not land in a neighbouring column.
            Database other = questionbank::open(path);
            QCOMPARE(
                other.scalar(QStringLiteral("SELECT a FROM question WHERE dbq = 2")).toString(),
                QStringLiteral("new A"));
            QCOMPARE(other.scalar(QStringLiteral("SELECT question FROM question WHERE dbq = 2"))
                         .toString(),
                     QStringLiteral("question 2"));
        }

        QuestionTable table(set.database(), set.identifiers());
        // Rows count from 0, so row 1 is question 2, the one changed above. The column is the
        // number of the field, whatever its place in the file.
        QCOMPARE(table.value(0, index(QField::Question)).toString(), QStringLiteral("question 1"));
        QCOMPARE(table.value(1, index(QField::A)).toString(), QStringLiteral("new A"));
        QCOMPARE(table.value(1, index(QField::E)).toString(), QStringLiteral("answer E 2"));
    }

    void abandonedScratchFilesAreRemovedAndNothingElse() {
        const QString folder = m_dirs.file(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        auto at = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
        // One hour in seconds, old enough for a scratch file to count as abandoned.
        constexpr qint64 old = 3600;
        // What an interrupted compaction or creation of ours leaves: files that
        // carry the program's mark, and a journal beside one of them.
        const QStringList abandoned = {QStringLiteral(".bank.tbd.part-0123abcd"),
                                       QStringLiteral(".bank.tbd.part-0123abcd-journal"),
                                       QStringLiteral(".other.tbd.new-89abcdef")};
        // Each name misses the pattern in one respect: no leading dot, a "-wal" ending, seven hex
        // digits instead of eight, capital digits, something after the digits, a cut-off
        // "-journal", another word than "part" or "new", or no bank name. All carry the mark and
        // are old, except that none of them may be removed.
        const QStringList lookalikes = {QStringLiteral("bank.tbd.part-0123abcd"),
                                        QStringLiteral(".gone.tbd.part-00000001-wal"),
                                        QStringLiteral(".bank.tbd.part-0123abc"),
                                        QStringLiteral(".bank.tbd.part-0123ABCD"),
                                        QStringLiteral(".bank.tbd.part-0123abcd.bak"),
                                        QStringLiteral(".bank.tbd.part-0123abcd-journ"),
                                        QStringLiteral(".bank.tbd.copy-0123abcd"),
                                        QStringLiteral(".part-0123abcd"),
                                        QStringLiteral("notes.txt")};
        // The bytes of a real bank file serve as the content with the program's mark. The journal
        // gets other bytes, so it can be recognised only by the file it belongs to.
        const QByteArray marked = bank::bytesOf(m_dirs.paths.templateShell());
        for (const QString& name : abandoned + lookalikes)
            writeFile(at(name), name.endsWith(QStringLiteral("-journal")) ? "scratch" : marked,
                      old);
        // A scratch file that is young, one that a connection holds, and a link.
        writeFile(at(QStringLiteral(".fresh.tbd.part-22222222")), marked, 0);
        const QString held = at(QStringLiteral(".held.tbd.part-11111111"));
        // Has to be a real database, because a connection opens it below. Its age is set
        // afterwards, since creating it gives it the current time.
        createDatabaseFile(held, SchemaKind::QuestionBank);
        age(held, old);
        const QString linkTarget = at(QStringLiteral("kept.tbd"));
        writeFile(linkTarget, "a bank", old);
        // The link's name fits the pattern and its target is old, but the link must stay and the
        // bank behind it must keep its content.
        QVERIFY(QFile::link(linkTarget, at(QStringLiteral(".link.tbd.part-33333333"))));

        // The expectation is the folder as it stands minus the abandoned files, so an unexpected
        // removal shows up as well.
        QStringList expected = entries(folder);
        for (const QString& name : abandoned)
            expected.removeAll(name);
        {
            Database holder = Database::open(held, DbKind::QuestionBank);
            // The open transaction locks the held file throughout the compaction. Its name and age
            // alone would make it a candidate for removal.
            holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
            // Compacting into the folder is what triggers the sweep there; the new bank is the one
            // file that is added.
            Database::compactInto(m_dirs.paths.templateShell(), at(QStringLiteral("new.tbd")));
            holder.exec(QStringLiteral("ROLLBACK"));
        }
        expected << QStringLiteral("new.tbd");
        expected.sort();
        QCOMPARE(entries(folder), expected);
        QCOMPARE(bank::bytesOf(linkTarget), QByteArray("a bank"));

        // At start, the application directory is swept the same way.
        const QString leftAtStart =
            m_dirs.paths.dataDir + QStringLiteral("/.tbstudnt.sdb.new-0a0b0c0d");
        writeFile(leftAtStart, marked, old);
        // The empty result says that no file had to be created; the sweep takes place all the
        // same.
        QVERIFY(bootstrapAppDirectory(m_dirs.paths).isEmpty());
        QVERIFY(!QFileInfo::exists(leftAtStart));
    }
};

QTEST_GUILESS_MAIN(TestBankFiles)
#include "tst_bankfiles.moc"
