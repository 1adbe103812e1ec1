/*
 * Checks the table that shows questions in an order given by the caller while reading them from
 * the file page by page. One bank of twelve questions is built before the tests; each test opens
 * its own QuestionSet on it and hands that set's database to a QuestionTable. The table reads
 * through this shared connection, so the set must stay open for as long as cells are asked for.
 */
#include "authoring/QuestionSet.h"
#include "authoring/QuestionTable.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;

class TestQuestionTable : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_file;

private slots:
    // Twelve questions "Question i" with DBQ i; question i has SpaceAns i / 2.
    void initTestCase() {
        const QString shell = m_tmp.filePath(QStringLiteral("tmshell.tpl"));
        createDatabaseFile(shell, SchemaKind::QuestionBank);
        m_file = m_tmp.filePath(QStringLiteral("bank.tbd"));
        questionbank::createFromShell(shell, m_file);
        QuestionSet set(m_file);
        for (int i = 1; i <= 12; ++i) {
            // The minute equals the DBQ, so a date cell can be matched to its question: question 7
            // shows 05/01/2026 01:07 p.
            set.insertQuestion(QString(), QDateTime(QDate(2026, 5, 1), QTime(13, i)));
            set.setValue(QField::Question, QStringLiteral("Question %1").arg(i));
            set.setValue(QField::SpaceAns, i / 2.0);
        }
        set.save();
    }

    // Rows follow the given order across page boundaries and past the page
    // cache, whatever order they are read in.
    void rowsFollowTheGivenOrderAcrossPages_data() {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("one row a page, more pages than are kept") << 1;
        QTest::newRow("pages of five") << 5;
        QTest::newRow("one page") << 200;
    }
    void rowsFollowTheGivenOrderAcrossPages() {
        QFETCH(int, pageSize);
        QuestionSet set(m_file);
        // Shuffled, so that a page left in DBQ order would put the wrong question in a row.
        const QList<qint64> ids{7, 3, 12, 1, 9, 4, 11, 2, 10, 5, 8, 6};
        QuestionTable table(set.database(), ids, nullptr, pageSize);
        QCOMPARE(table.rowCount(), 12);
        QCOMPARE(table.columnCount(), 22);

        const auto check = [&](int row) {
            const qint64 dbq = ids.at(row);
            QCOMPARE(table.data(table.index(row, 0)).toLongLong(), dbq);
            QCOMPARE(table.data(table.index(row, 1)).toString(),
                     QStringLiteral("Question %1").arg(dbq));
            QCOMPARE(table.value(row, int(QField::SpaceAns)).toDouble(), dbq / 2.0);
            QCOMPARE(table.data(table.index(row, int(QField::DateUpd))).toString(),
                     QStringLiteral("05/01/2026 01:%1 p").arg(dbq, 2, 10, QLatin1Char('0')));
        };
        for (int row = 0; row < 12; ++row)
            check(row);
        const int readsForAll = table.pageReads();
        // Rounds up to whole pages: 12 reads for pages of one, 3 for pages of five (16 / 5) and 1
        // for a page of 200.
        QCOMPARE(readsForAll, (12 + pageSize - 1) / pageSize);
        // Going back upwards asks for pages that may have left the cache; read again, they must
        // give the same rows.
        for (int row = 11; row >= 0; --row)
            check(row);
        if (pageSize >= 12)
            QCOMPARE(table.pageReads(), readsForAll); // kept, not read again
    }

    void headersAndGoneQuestions() {
        QuestionSet set(m_file);
        QuestionTable table(set.database(), {2, 999, 5});
        QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), QStringLiteral("DBQ"));
        QCOMPARE(table.headerData(13, Qt::Horizontal).toString(), QStringLiteral("DateUpd"));
        QCOMPARE(table.headerData(21, Qt::Horizontal).toString(), QStringLiteral("picwidth"));
        // A question that is no longer in the file keeps its identifier, nothing else.
        QCOMPARE(table.data(table.index(1, 0)).toLongLong(), qint64(999));
        QCOMPARE(table.data(table.index(1, 1)).toString(), QString());
        QCOMPARE(table.data(table.index(2, 1)).toString(), QStringLiteral("Question 5"));
    }

    void readFailureIsReportedOnceAndLeavesCellsEmpty() {
        QuestionSet set(m_file);
        QuestionTable table(set.database(), {1, 2, 3});
        QSignalSpy failed(&table, &QuestionTable::readFailed);
        // The table reads through this connection, so closing it makes the next page read fail.
        set.database().close();
        QCOMPARE(table.data(table.index(0, 1)).toString(), QString());
        QCOMPARE(table.data(table.index(2, 1)).toString(), QString());
        // Two cells were asked for but one signal is expected; otherwise a view painting many
        // cells would report the same failure over and over.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        // Here the failure must come out as an exception, where data() gave an empty cell and a
        // signal.
        QVERIFY_THROWS_EXCEPTION(DbError, QuestionTable(set.database(), {1}).value(0, 1));
    }
};

QTEST_GUILESS_MAIN(TestQuestionTable)
#include "tst_questiontable.moc"
