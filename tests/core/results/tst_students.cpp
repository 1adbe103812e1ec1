// The students of the results database: listing, saving with its refusals, and
// deleting a student with everything recorded for them.
#include "data/Database.h"
#include "data/ResultsDatabase.h"
#include "results/Students.h"
#include "support/AppFixture.h"
#include "support/TestingData.h"

#include <QtTest>

using namespace tobrin;
using namespace tobrin::results;

namespace {

// Checks the student store against a results database, from listing and saving to deleting. Each
// test builds a Fixture of its own, puts rows in through the test data helper, plain SQL or save,
// calls the Students object, and then compares what it gives back with what the tables hold. Both
// go through the one connection db, which is declared before students because students is built
// from it.
struct Fixture : test::AppFixture {
    Database db = openResults(dirs.paths);
    Students students{db};

    // The table name is pasted into the SQL, as a name cannot be bound like a value, so pass fixed
    // names only.
    int count(const QString& table) const {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    // A taking of `test` with `responses` response rows.
    void taking(const QString& id, const QString& test, int seq, int responses) {
        // Nothing here asks for a matching student row, so a taking can carry the I.D. in another
        // letter case than the student does.
        db.exec(QStringLiteral("INSERT INTO test (id, testname, testseq) VALUES (?,?,?)"),
                {id, test, seq});
        // Questions are numbered from 1; with 0 responses the taking stands in the test table
        // alone.
        for (int q = 1; q <= responses; ++q)
            db.exec(QStringLiteral("INSERT INTO response (ID, TestName, TestSeq, QNbr) "
                                   "VALUES (?,?,?,?)"),
                    {id, test, seq, q});
    }
};

// Sets the I.D. and last name only. The rowid keeps its default, with which save makes a new row.
StudentRecord record(const QString& id, const QString& last = {}) {
    StudentRecord r;
    r.values[0] = id;
    r.values[1] = last;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, and runs one with a matching _data slot once per row,
// so the two must be renamed together.
class TestStudents : public QObject {
    Q_OBJECT
private slots:
    void listsInDatabaseOrderAndTestsSorted() {
        Fixture f;
        for (const char* id : {"zed", "Amy", "mike"})
            test::TestingData::student(f.db, QString::fromLatin1(id));
        // Sorting would give Amy, mike, zed, so this list can only match the order of insertion.
        QCOMPARE(f.students.ids(), (QStringList{"zed", "Amy", "mike"}));

        // One student under three spellings, with Unit 2 taken twice and entered first: the names
        // must be gathered whatever the letter case, listed once and sorted. Final belongs to zed
        // and must stay out.
        f.taking("amy", "Unit 2", 1, 0);
        f.taking("Amy", "Unit 1", 1, 0);
        f.taking("AMY", "Unit 2", 2, 0);
        f.taking("zed", "Final", 1, 0);
        QCOMPARE(f.students.testNames(QStringLiteral("Amy")), (QStringList{"Unit 1", "Unit 2"}));
        QCOMPARE(f.students.testNames(QStringLiteral("mike")), QStringList{});
    }

    void savesNewAndChanged() {
        Fixture f;
        StudentRecord r = record(QStringLiteral("JSmith"), QStringLiteral("Smith"));
        r.values[10] = QStringLiteral("555-0101");
        // The rowid is kept in the record because the later saves use it to find the row to
        // change.
        r.rowid = f.students.save(r);
        QVERIFY(r.rowid > 0);

        std::optional<StudentRecord> back = f.students.load(QStringLiteral("jsmith"));
        QVERIFY(back);
        QCOMPARE(back->rowid, r.rowid);
        QCOMPARE(back->values, r.values);
        // An empty box is a field without value.
        QVERIFY(f.db.scalar(QStringLiteral("SELECT firstname IS NULL FROM student")).toBool());

        // Changing the letter case of one's own I.D. is no duplicate.
        r.values[0] = QStringLiteral("JSMITH");
        r.values[2] = QStringLiteral("Jonathan");
        // The same rowid and a count of 1 together show that the row was changed in place, not
        // added again.
        QCOMPARE(f.students.save(r), r.rowid);
        QCOMPARE(f.count(QStringLiteral("student")), 1);
        QCOMPARE(f.students.load(QStringLiteral("jsmith"))->values, r.values);

        // A row deleted elsewhere is not silently re-created.
        f.db.exec(QStringLiteral("DELETE FROM student"));
        // The record still carries the rowid of the deleted row, so save has a row to change and
        // finds none.
        QVERIFY_THROWS_EXCEPTION(DbError, f.students.save(r));
        QCOMPARE(f.count(QStringLiteral("student")), 0);
    }

    void refusesWithTheBoxCaption_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty id") << 0 << QString() << QStringLiteral("\"ID:\"");
        QTest::newRow("blank id") << 0 << QStringLiteral("  ") << QStringLiteral("\"ID:\"");
        QTest::newRow("duplicate id, other case")
            << 0 << QStringLiteral("JSMITH") << QStringLiteral("\"ID:\"");
        QTest::newRow("long id") << 0 << QString(26, 'x') << QStringLiteral("\"ID:\"");
        QTest::newRow("long MI") << 3 << QStringLiteral("ABC") << QStringLiteral("\"MI:\"");
        QTest::newRow("long Phone2") << 10 << QString(26, '5') << QStringLiteral("\"Phone2:\"");
    }

    void refusesWithTheBoxCaption() {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        Fixture f;
        // The row that the duplicate case, JSMITH, collides with.
        test::TestingData::student(f.db, QStringLiteral("jsmith"));
        StudentRecord r = record(QStringLiteral("new"));
        // The record is acceptable until this one value is replaced, so a refusal can only come
        // from that field.
        r.values[field] = value;
        try {
            f.students.save(r);
            // QFAIL leaves the function at once, so a save that goes through cannot pass as a
            // refusal.
            QFAIL("saved");
        } catch (const StudentRefused& e) {
            QVERIFY2(e.message().contains(caption), qPrintable(e.message()));
        }
        QCOMPARE(f.students.ids(), QStringList{"jsmith"});
    }

    // The extra time: a whole percent from 0, kept and shown back; empty is
    // none; anything else is refused by the box's caption, nothing saved.
    void extraTimeKeptOrRefused_data() {
        QTest::addColumn<QString>("box");
        // One column holds three outcomes, so the test body must look for the word "refused"
        // before it treats the value as a percentage.
        QTest::addColumn<QVariant>("stored"); // null: none; "refused": not saved
        QTest::newRow("half again") << "50" << QVariant(50);
        QTest::newRow("blanks around it") << " 25 " << QVariant(25);
        QTest::newRow("none") << "" << QVariant();
        QTest::newRow("zero") << "0" << QVariant(0);
        QTest::newRow("not whole") << "1.5" << QVariant("refused");
        QTest::newRow("too large") << "40000" << QVariant("refused");
    }
    void extraTimeKeptOrRefused() {
        QFETCH(QString, box);
        QFETCH(QVariant, stored);
        Fixture f;
        StudentRecord r = record(QStringLiteral("js"), QStringLiteral("Smith"));
        r.extraTime = box;
        if (stored == QVariant("refused")) {
            try {
                f.students.save(r);
                QFAIL("saved");
            } catch (const StudentRefused& e) {
                QVERIFY2(e.message().contains("(Extra time (%))"), qPrintable(e.message()));
            }
            QCOMPARE(f.count(QStringLiteral("student")), 0);
            return;
        }
        r.rowid = f.students.save(r);
        const QVariant inTable = f.db.scalar(QStringLiteral("SELECT ExtraTime FROM student"));
        // Comparing for null keeps "0" apart from an empty box; read as numbers, both would be 0.
        QCOMPARE(inTable.isNull(), stored.isNull());
        // The text comes back from the stored number, so " 25 " returns as "25".
        QCOMPARE(f.students.load(QStringLiteral("js"))->extraTime,
                 stored.isNull() ? QString() : stored.toString());
        // A change keeps the other fields and clears it again.
        r.extraTime.clear();
        // The record now has its rowid, so this changes the existing row instead of meeting its
        // own I.D. as a duplicate.
        f.students.save(r);
        QVERIFY(f.db.scalar(QStringLiteral("SELECT ExtraTime FROM student")).isNull());
        QCOMPARE(f.students.load(QStringLiteral("js"))->values, r.values);
    }

    void deletesEverythingOrNothing() {
        Fixture f;
        test::TestingData::student(f.db, QStringLiteral("amy"));
        test::TestingData::student(f.db, QStringLiteral("bob"));
        f.taking("amy", "Unit 1", 1, 3);
        f.taking("AMY", "Unit 2", 1, 2); // the I.D. as typed at the test
        f.taking("bob", "Unit 1", 1, 4);
        // Loaded before the rowid is changed to 99, so amy.rowid is out of date for the first
        // remove.
        const StudentRecord amy = *f.students.load(QStringLiteral("amy"));

        // The student row gone elsewhere: the history stays as it was.
        f.db.exec(QStringLiteral("UPDATE student SET rowid = 99 WHERE id = 'amy'"));
        // All 3 takings and 3 + 2 + 4 = 9 responses must still be there after the failure.
        QVERIFY_THROWS_EXCEPTION(DbError, f.students.remove(amy.rowid, amy.id()));
        QCOMPARE(f.count(QStringLiteral("test")), 3);
        QCOMPARE(f.count(QStringLiteral("response")), 9);

        // With the current rowid the takings under amy and AMY both go, leaving bob's one taking
        // and 4 responses.
        f.students.remove(99, amy.id());
        QCOMPARE(f.students.ids(), QStringList{"bob"});
        QCOMPARE(f.count(QStringLiteral("test")), 1);
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT id FROM test")).toString(),
                 QStringLiteral("bob"));
        QCOMPARE(
            f.db.scalar(QStringLiteral("SELECT count(*) FROM response WHERE ID = 'bob'")).toInt(),
            4);
        // The total equals bob's own count, so no response is left under any spelling of the
        // deleted I.D.
        QCOMPARE(f.count(QStringLiteral("response")), 4);
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestStudents)
#include "tst_students.moc"
