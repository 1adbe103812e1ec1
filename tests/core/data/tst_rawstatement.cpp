/*
 * Checks that RawStatement passes values to the database engine and back without changing their
 * type or content, and that refusals carry the engine's own text and code. A shell database is
 * built once, and newBank() makes a fresh file from it for each database a test opens, so rows
 * left by one test can't reach another. A statement is bound, run and bound again; a reader must
 * call next() before its columns are asked for.
 */
#include "data/Database.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "data/RawStatement.h"
#include "data/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;

class TestRawStatement : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_shell;
    // Counted up before use, so the first file is bank1.tbd and two databases open at the same
    // time have different files.
    int m_files = 0;

    QString newBank() {
        const QString file = m_tmp.filePath(QStringLiteral("bank%1.tbd").arg(++m_files));
        questionbank::createFromShell(m_shell, file);
        return file;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_shell = m_tmp.filePath(QStringLiteral("tmshell.tpl"));
        createDatabaseFile(m_shell, SchemaKind::QuestionBank);
    }

    // What is bound is what the file holds, read back through the usual path,
    // and a row bound from one file into another keeps its values and types.
    void valuesKeepTheirFormAcrossFiles_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type"); // as the engine's typeof() names it
        // A null QString is stored as NULL, whereas the empty one in the next row stays text.
        QTest::newRow("null text") << QVariant(QString()) << QStringLiteral("null");
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QStringLiteral("text");
        QTest::newRow("non-ASCII")
            << QVariant(QStringLiteral("Größe ½ — 東京 🙂")) << QStringLiteral("text");
        QTest::newRow("NUL inside")
            << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
            << QStringLiteral("text");
        QTest::newRow("leading zeros") << QVariant(QStringLiteral("007")) << QStringLiteral("text");
        QTest::newRow("integer") << QVariant(qint64(-42)) << QStringLiteral("integer");
        QTest::newRow("real") << QVariant(1.5) << QStringLiteral("real");
        QTest::newRow("no value") << QVariant() << QStringLiteral("null");
    }
    void valuesKeepTheirFormAcrossFiles() {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        // A column without a type keeps what is bound as it is.
        const QString loose = QStringLiteral("CREATE TABLE Loose (DBQ INTEGER PRIMARY KEY, Notes)");
        Database a = questionbank::open(newBank());
        a.exec(loose);
        {
            RawStatement insert(a, QStringLiteral("INSERT INTO Loose (DBQ, Notes) VALUES (?, ?)"));
            // Parameters are numbered from 1, unlike result columns, which start at 0.
            insert.bind(1, qint64(1));
            insert.bind(2, value);
            insert.run();
        }
        Database b = questionbank::open(newBank());
        b.exec(loose);
        {
            RawStatement read(a, QStringLiteral("SELECT DBQ, Notes FROM Loose"));
            RawStatement insert(b, QStringLiteral("INSERT INTO Loose (DBQ, Notes) VALUES (?, ?)"));
            QVERIFY(read.next());
            if (type == QLatin1String("null"))
                QVERIFY(read.value(1).isNull());
            else
                QCOMPARE(read.value(1), value);
            // The in-place readers see the same value.
            QCOMPARE(read.isNull(1), type == QLatin1String("null"));
            // Empty text must give a byte array that is empty but not null, or it would pass for
            // NULL.
            QCOMPARE(read.text(1).isNull(), type == QLatin1String("null"));
            if (type == QLatin1String("text"))
                QCOMPARE(QString::fromUtf8(read.text(1)), value.toString());
            else if (type == QLatin1String("integer"))
                QCOMPARE(read.int64(1), value.toLongLong());
            // Columns are copied while read still stands on the row, and the insert runs before
            // next() moves it on. Column 0 goes to parameter 1 and column 1 to parameter 2.
            insert.bindColumn(1, read, 0);
            insert.bindColumn(2, read, 1);
            insert.run();
            QVERIFY(!read.next());
        }
        // The comparison of strings below can't tell the integer -42 from the text "-42", so the
        // stored type is checked by itself.
        QCOMPARE(b.scalar(QStringLiteral("SELECT typeof(Notes) FROM Loose")).toString(), type);
        const QVariant stored = b.scalar(QStringLiteral("SELECT Notes FROM Loose"));
        if (type == QLatin1String("null"))
            QVERIFY(stored.isNull());
        else
            QCOMPARE(stored.toString(), value.toString());
    }

    // A rebinding replaces the text the engine reads in place: each row gets its own.
    void reboundTextIsNotShared() {
        Database db = questionbank::open(newBank());
        RawStatement insert(db,
                            QStringLiteral("INSERT INTO Question (DBQ, Question) VALUES (?, ?)"));
        for (int i = 1; i <= 3; ++i) {
            insert.bind(1, qint64(i));
            // The string passed here is a temporary that is gone before run(), so its text has to
            // stay valid inside the statement. After run() the next round binds new values with no
            // reset in between.
            insert.bind(2, QStringLiteral("question %1").arg(i));
            insert.run();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Question, '|') FROM Question"))
                     .toString(),
                 QStringLiteral("question 1|question 2|question 3"));
    }

    void failuresCarryTheEnginesText() {
        Database db = questionbank::open(newBank());
        try {
            // Construction alone must throw, as the statement is never run: the missing table is
            // found while the SQL is prepared.
            RawStatement bad(db, QStringLiteral("INSERT INTO Nowhere VALUES (?)"));
            QFAIL("a statement on a missing table must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Nowhere")), qPrintable(e.message()));
        }
        RawStatement insert(db,
                            QStringLiteral("INSERT INTO Question (DBQ, Correct) VALUES (?, ?)"));
        // Values stay bound after run(), so the first retry below sends identifier 1 again without
        // binding anything.
        insert.bind(1, qint64(1));
        insert.bind(2, QStringLiteral("A"));
        insert.run();
        // The same identifier again, and then a value over its field's limit:
        // both are refused by a constraint, which the caller may choose to skip.
        QCOMPARE(insert.runAllowingConstraint(), 19);
        insert.bind(1, qint64(2));
        insert.bind(2, QStringLiteral("AB"));
        QCOMPARE(insert.runAllowingConstraint(), 19);
        try {
            insert.run();
            QFAIL("a refused row must fail run()");
        } catch (const DbError& e) {
            QVERIFY(e.hasEngineCode(19));
            QVERIFY(e.message().contains(QStringLiteral("constraint"), Qt::CaseInsensitive));
        }
        // Identifier 2 is still bound from before; a single letter fits the field, and 0 reports
        // success. The count of 2 shows that the refused attempts left no row behind.
        insert.bind(2, QStringLiteral("B"));
        QCOMPARE(insert.runAllowingConstraint(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRawStatement)
#include "tst_rawstatement.moc"
