// tobrin-cli, run as a user runs it.
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "support/BankFiles.h"
#include "support/TestDirs.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace tobrin;
namespace bank = tobrin::test::bankfiles;

namespace {

// The exit code stays at -1 when the program did not start, did not finish in time or crashed, so
// no expected code can match by accident.
struct Run {
    int exitCode = -1;
    QStringList lines;
};

// Runs the built program and collects its standard output, waiting up to 120000 ms, or two
// minutes. Empty parts are dropped, so the final newline adds no line and the count equals the
// lines reported.
Run runCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TOBRIN_CLI), args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    test::TempAppDirs m_dirs;

    QString filledBank(const QString& name) const { return bank::filledBank(m_dirs, name); }

private slots:
    // Qt Test calls this once before the tests, so the folders are set up before any bank is
    // written.
    void initTestCase() { bootstrapAppDirectory(m_dirs.paths); }

    void checkReportsEachFileAndChangesNothing() {
        const QString sound = filledBank(QStringLiteral("sound.tbd"));
        const QString damaged = filledBank(QStringLiteral("damaged.tbd"));
        QVERIFY(bank::damagePage(damaged));
        const QString missing = filledBank(QStringLiteral("missing.tbd"));
        // The same columns without RefCode give a foreign layout. The full set in reverse order,
        // further down, must still pass: columns are matched by name, not by position.
        QStringList columns = bank::schemaColumns();
        columns.removeAll(QStringLiteral("RefCode"));
        bank::rebuildQuestionTable(missing, columns);
        const QString reordered = filledBank(QStringLiteral("reordered.tbd"));
        columns = bank::schemaColumns();
        std::reverse(columns.begin(), columns.end());
        bank::rebuildQuestionTable(reordered, columns);
        const QString hot = filledBank(QStringLiteral("hot.tbd"));
        // Leaves a journal of an unfinished transaction, which SQLite rolls back when the file is
        // next read.
        QVERIFY(bank::leaveHotJournal(hot));
        const QString text = m_dirs.file(QStringLiteral("notes.tbd"));
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("A shopping list, not a question bank.\n");
        }
        const QString absent = m_dirs.file(QStringLiteral("absent.tbd"));

        const QStringList files = {sound, damaged, missing, reordered, hot, text, absent};
        // Taken after all the preparation, so a difference can only come from the check itself.
        QList<QByteArray> before;
        for (const QString& f : files)
            before << bank::bytesOf(f);

        const Run run = runCli(QStringList{QStringLiteral("check")} + files);
        // One bad file is enough for exit code 1, even though three of the seven are ok.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines.size(), files.size());
        QCOMPARE(run.lines.at(0), sound + QStringLiteral(": ok"));
        // ": damaged (" has 11 characters and the closing bracket makes 12, so a longer line must
        // hold a reason between the brackets.
        QVERIFY2(run.lines.at(1).startsWith(damaged + QStringLiteral(": damaged (")) &&
                     run.lines.at(1).size() > damaged.size() + 12,
                 qPrintable(run.lines.at(1)));
        QCOMPARE(run.lines.at(2),
                 missing +
                     QStringLiteral(": foreign layout (its Question table has no column RefCode)"));
        QCOMPARE(run.lines.at(3), reordered + QStringLiteral(": ok"));
        QCOMPARE(run.lines.at(4), hot + QStringLiteral(": ok"));
        QCOMPARE(run.lines.at(5), text + QStringLiteral(": not a database"));
        QVERIFY2(run.lines.at(6).startsWith(absent + QStringLiteral(": cannot be opened (")),
                 qPrintable(run.lines.at(6)));

        // Only the unfinished change was rolled back: the last commit is there.
        for (int i = 0; i < files.size(); ++i)
            if (files.at(i) != hot)
                QCOMPARE(bank::bytesOf(files.at(i)), before.at(i));
        QVERIFY(!QFileInfo::exists(hot + QStringLiteral("-journal")));
        {
            Database db = questionbank::open(hot);
            QCOMPARE(bank::committedRows(db), bank::kCommitted);
        }
        // SQLite can create a file it is asked to open, so a check must not leave one behind.
        QVERIFY(!QFileInfo::exists(absent));

        // Sound files only: success.
        const Run good = runCli({QStringLiteral("check"), sound, reordered, hot});
        QCOMPARE(good.exitCode, 0);
        QCOMPARE(good.lines.size(), 3);
    }
};

// This main creates a QCoreApplication, which is enough for QProcess and needs no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
