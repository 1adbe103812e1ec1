// The student and test exports, byte for byte, in both formats; the export name check.
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "exams/TestTextFile.h"
#include "results/Exports.h"
#include "support/ResultsData.h"
#include "support/ResultsEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using results::ExportFormat;

namespace {

// Lines joined with CR LF, each ended by one.
QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    // An empty string in the list comes out as a bare CR LF, which is how the expected texts below
    // spell the blank line between sections.
    for (const QString& l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

// Every name is followed by a tab, the last one included, because the tab-delimited format ends
// each field with a tab rather than putting tabs between fields.
const QString kStudentHeader = "id\tlastname\tfirstname\tmi\taddress1\taddress2\tcity\tstate\tzip\t"
                               "phone1\tphone2\temail\tgroupname\tcomments\t";
// Kept apart from the time column because the test export puts the student's name between these
// nine and the time used, while the student export goes straight on to the time.
const QString kHistoryHeader9 =
    "id\ttestname\tdatetime\ttypetest\tnbrquest\tnbrcorrect\tscore\ttestseq\tfilename\t";
// The time used follows a history section's fields.
const QString kTimeUsed = "Time Used\t";
const QString kResponseHeader8 =
    "ID\tTestName\tDateTime\tCorrect\tResponse\tAnswer\tIsRight\tTestSeq\t";

// Dates in a locale of fixed short forms: "14.03.26" and "09:05".
const QLocale kLocale(QLocale::German, QLocale::Germany);

} // namespace

// The test functions share one results place, filled once, and each opens its own connection to
// it. One that changes the tables has to put them back, or the exports compared after it would
// differ.
class TestExports : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AppPaths m_paths;
    // Counts up over the whole run and is not reset, so no test finds a file that another one
    // wrote.
    int m_files = 0;

    Database open() const { return openResults(m_paths); }
    QString nextPath() { return m_dir.filePath(QStringLiteral("export%1.txt").arg(++m_files)); }
    // A file that cannot be opened reads as "<missing>", so a comparison can tell it from a file
    // that is there but empty.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase() {
        // The engine's name is part of the path, so places made for different engines do not share
        // a folder.
        m_paths = test::newResultsPlace(m_dir.filePath(test::engineName(test::resultsEngine())));
        Database db = open();
        // The rows must exist before their times are set. "js" took Unit 1 twice, so the first
        // update also names testseq 1; without that the practice taking would get a time too, and
        // its expected blank last field would no longer match.
        test::ResultsData::fill(db);
        // 14 min 32 s, and over an hour: 1 h 2 min 5 s.
        db.exec("UPDATE test SET timeused = 872 WHERE id = 'js' AND testname = 'Unit 1' AND "
                "testseq = 1");
        db.exec("UPDATE test SET timeused = 3725 WHERE id = 'ab' AND testname = 'Unit 1'");
    }

    // In this format a missing value is a single blank, and numbers stand between blanks. A time
    // of midnight is left out: the practice taking shows "15.03.26" here and "2026-03-15 00:00:00"
    // in the CSV test. CR, LF and tab inside an answer each become one blank, so "Line one", CR
    // LF, "Line", tab, "two" gives two blanks and then one, and the row stays on one line.
    void studentExport_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("expected");
        // Asked for as "JS" and found as "js": the id is matched without regard to letter case,
        // and the rows show it as stored.
        QTest::newRow("history, unfinished taking, essay over lines")
            << "JS"
            << crlf({kStudentHeader,
                     "js\tSmith\tJonathan\t \t1 Elm St  \t \tSpringfield\tIL\t62701\t \t \t \t"
                     "Biology 101\t \t",
                     "", "Student Test History", kHistoryHeader9 + kTimeUsed,
                     "js\tUnit 1\t14.03.26 09:05\tExam\t 3 \t 2 \t 66.67 \t 1 \t/banks/bio.tbd\t"
                     "0:14:32\t",
                     "js\tUnit 1\t15.03.26\tPractice\t \t \t \t 2 \t \t \t",
                     "js\tUnit 2\t16.03.26 10:00\tExam\t 1 \t 1 \t 100 \t 1 \t/banks/bio.tbd\t \t",
                     "", "Student Test Responses", kResponseHeader8,
                     "js\tUnit 1\t14.03.26 09:06\tB\tB\t \tY\t 1 \t",
                     "js\tUnit 1\t14.03.26 09:07\t \tT\tLine one  Line two\t \t 1 \t",
                     "js\tUnit 1\t14.03.26 09:09\t \tT\t=1+2\tY\t 1 \t",
                     "js\tUnit 2\t16.03.26 10:01\tA\tA\t \tY\t 1 \t"});
        // A section without rows keeps its title but loses its column names.
        QTest::newRow("no history")
            << "nh"
            << crlf({kStudentHeader, "nh\tHale\t \t \t \t \t \t \t \t \t \t \t \t \t", "",
                     "Student Test History", "", "Student Test Responses"});
        // An unknown id is no error: the file is still written, without the student's header and
        // row but with the blank line that follows them.
        QTest::newRow("unknown student")
            << "zz" << crlf({"", "Student Test History", "", "Student Test Responses"});
    }
    void studentExport() {
        QFETCH(QString, id);
        Database db = open();
        const QString path = nextPath();
        // The fixed locale keeps the short dates the same whatever the machine's own settings are.
        results::writeStudentExport(db, id, path, ExportFormat::TabDelimited, kLocale);
        QFETCH(QByteArray, expected);
        QCOMPARE(read(path), expected);
    }

    void testExport_data() {
        const QString header10 = kHistoryHeader9 + "stuname\t" + kTimeUsed;
        const QString header11 = kResponseHeader8 + "QNbr\tDBQ\tOrigTest\t";
        QTest::addColumn<QString>("test");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("history and responses, by student and date")
            << "unit 1"
            << crlf({"", "Test History", header10,
                     "ab\tUnit 1\t13.03.26 14:30\tExam\t 3 \t 3 \t 100 \t 1 \t/banks/bio.tbd\t"
                     "Brown, Al\t1:02:05\t",
                     "js\tUnit 1\t14.03.26 09:05\tExam\t 3 \t 2 \t 66.67 \t 1 \t/banks/bio.tbd\t"
                     "Smith, Jonathan\t0:14:32\t",
                     "js\tUnit 1\t15.03.26\tPractice\t \t \t \t 2 \t \tSmith, Jonathan\t \t", "",
                     "Test Responses", header11,
                     "ab\tUnit 1\t13.03.26 14:31\tB\tB\t \tY\t 1 \t 1 \t 12 \tN/A\t",
                     "js\tUnit 1\t14.03.26 09:06\tB\tB\t \tY\t 1 \t 1 \t 12 \tN/A\t",
                     "js\tUnit 1\t14.03.26 09:07\t \tT\tLine one  Line two\t \t 1 \t 2 \t 17 \t"
                     "N/A\t",
                     "js\tUnit 1\t14.03.26 09:09\t \tT\t=1+2\tY\t 1 \t 3 \t 21 \tN/A\t"});
        // The two sections are independent: the history has its column names while the responses
        // have only their title. A score of 0 is written as 0, unlike the blanks of a taking that
        // has no score.
        QTest::newRow("history without responses")
            << "Unit 3"
            << crlf({"", "Test History", header10,
                     "ab\tUnit 3\t17.03.26 08:00\tPractice\t 2 \t 0 \t 0 \t 1 \t/banks/bio.tbd\t"
                     "Brown, Al\t \t",
                     "", "Test Responses"});
        QTest::newRow("never taken")
            << "Unit 9" << crlf({"", "Test History", "", "Test Responses"});
    }
    void testExport() {
        QFETCH(QString, test);
        Database db = open();
        const QString path = nextPath();
        results::writeTestExport(db, test, path, ExportFormat::TabDelimited, kLocale);
        QFETCH(QByteArray, expected);
        QCOMPARE(read(path), expected);
    }

    void studentExportAsCsv() {
        Database db = open();
        const QString path = nextPath();
        results::writeStudentExport(db, QStringLiteral("js"), path, ExportFormat::Csv, kLocale);
        // The CSV form starts with the UTF-8 byte order mark, writes ISO dates in spite of the
        // German locale, and leaves missing values empty. Quotes surround the address with its
        // trailing blanks and the answer with a line break, whose CR LF and tab are kept. The
        // answer "=1+2" gets a leading apostrophe, so that a spreadsheet takes it as text and not
        // as a formula.
        const QByteArray expected =
            "\xEF\xBB\xBF" +
            crlf({"id,lastname,firstname,mi,address1,address2,city,state,zip,phone1,phone2,"
                  "email,groupname,comments",
                  "js,Smith,Jonathan,,\"1 Elm St  \",,Springfield,IL,62701,,,,Biology 101,", "",
                  "Student Test History",
                  "id,testname,datetime,typetest,nbrquest,nbrcorrect,score,testseq,filename,"
                  "Time Used",
                  "js,Unit 1,2026-03-14 09:05:00,Exam,3,2,66.67,1,/banks/bio.tbd,0:14:32",
                  "js,Unit 1,2026-03-15 00:00:00,Practice,,,,2,,",
                  "js,Unit 2,2026-03-16 10:00:00,Exam,1,1,100,1,/banks/bio.tbd,", "",
                  "Student Test Responses",
                  "ID,TestName,DateTime,Correct,Response,Answer,IsRight,TestSeq",
                  "js,Unit 1,2026-03-14 09:06:00,B,B,,Y,1",
                  "js,Unit 1,2026-03-14 09:07:00,,T,\"Line one\r\nLine\ttwo\",,1",
                  "js,Unit 1,2026-03-14 09:09:00,,T,'=1+2,Y,1",
                  "js,Unit 2,2026-03-16 10:01:00,A,A,,Y,1"});
        QCOMPARE(read(path), expected);
    }

    void failureLeavesTheOldFile() {
        Database db = open();
        const QString path = nextPath();
        {
            // The inner scope closes the file, so its bytes are on disk before the export is
            // pointed at the same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        db.exec(QStringLiteral("ALTER TABLE response RENAME TO response_away"));
        // A failed check returns from the function at once, so the table is renamed back by a
        // guard and not by a last statement. Declared after db, the guard runs while the
        // connection is still open.
        const auto restore = qScopeGuard(
            [&] { db.exec(QStringLiteral("ALTER TABLE response_away RENAME TO response")); });
        QVERIFY_THROWS_EXCEPTION(DbError, results::writeTestExport(db, QStringLiteral("Unit 1"),
                                                                   path, ExportFormat::Csv));
        QCOMPARE(read(path), QByteArray("old contents"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 results::writeStudentExport(db, QStringLiteral("js"),
                                                             m_dir.filePath("no/such/dir/x.txt"),
                                                             ExportFormat::TabDelimited));
    }

    void exportNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "js results.txt" << false;
        // Two dots are refused only as the whole name, not within a longer one.
        QTest::newRow("dots inside") << "a..b" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("slash") << "../x" << true;
        QTest::newRow("backslash") << "a\\b" << true;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("dot dot") << ".." << true;
    }
    void exportNames() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // The check returns the problem as text, empty for a usable name; only whether there is a
        // text is compared, not its wording.
        QCOMPARE(!results::exportNameProblem(name).isEmpty(), refused);
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestExports)
#include "tst_exports.moc"
