/*
 * Checks the import of questions from a CSV file into a new question bank. Most tests write the
 * input with writeCsv(), call importCsv() with a bare name for the bank, and read the result back
 * with SQL. An import that is refused or cancelled throws, and the test then lists the data
 * directory to see that no half-made file, hidden ones included, stayed there. The rules for
 * single values are tested without files, by calling mapCsvQuestion() and leadingNumber()
 * directly.
 */
#include "data/QuestionBank.h"
#include "fileutil/CsvImport.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace tobrin;
using namespace tobrin::fileutil;

namespace {

// One row of the CSV file: 15 values, joined by commas.
QByteArray line(const QStringList& values) {
    // Values are joined as they are, without quoting, so a comma inside one would shift the
    // columns after it. Counted from 1, column 1 is the question, 2 to 5 are answers A to D, 7 is
    // Correct, 8 RefCode, 11 the type and 12 SpaceAns.
    return values.join(u',').toUtf8() + '\n';
}

// Gives n complete lines, Q1 to Qn, alike but for the number, so a test can add a special line
// before or after them.
QByteArray questions(int n) {
    QByteArray bytes;
    for (int i = 1; i <= n; ++i)
        bytes += line({QStringLiteral("Q%1").arg(i), "a", "b", "", "", "", "a", "", "", "", "mc",
                       "", "", "", ""});
    return bytes;
}

// The files of the application directory (hidden scratch files included)
// other than its support files.
QStringList madeFiles(const QString& dir) {
    // Names are matched by their start, which also drops files that add a suffix to a support
    // file's name, such as the -wal file SQLite may keep beside tbstudnt.sdb.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const char* support : {"tmshell.tpl", "tbstudnt.sdb", "FOpt.sdb"})
        names.removeIf([&](const QString& n) { return n.startsWith(QLatin1String(support)); });
    return names;
}

} // namespace

// The tests that import make their own AppFixture, so the bank name "exam" can come back in many
// of them without meeting the refusal of an existing file.
class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    void mapsColumns_data();
    void mapsColumns();
    void takesTheNumberAtTheStart_data();
    void takesTheNumberAtTheStart();
    void importsTheExampleLine();
    void numbersQuestionsAndSetsLastdbq();
    void checksTheName_data();
    void checksTheName();
    void refusesAnExistingFile();
    void refusesTooManyQuestions();
    void cancelLeavesNoFile();
    void dropsAValueTooLongForItsField();
    void importsTextOnly_data();
    void importsTextOnly();
    void refusesAFileWithoutQuestions_data();
    void refusesAFileWithoutQuestions();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void importsAFileTooLargeToHoldWhole();

private:
    QString writeCsv(const test::AppFixture& f, const QByteArray& bytes) {
        // The name is fixed and the file is truncated, so a second call in the same test replaces
        // the first input. The file is flushed and closed on return, before the importer reads it.
        const QString path = f.dirs.file(QStringLiteral("in.csv"));
        QFile file(path);
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // string; qFatal() ends the run instead.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the input");
        file.write(bytes);
        return path;
    }
};

// The type is matched without regard to case: SA and sa give sa, TF gives tf. Both xx and an empty
// type fall back to mc. For sa the stored answer is "s" whatever the column held, "b" or nothing;
// for the other types the letter is stored in upper case, so c becomes C.
void TestCsvImport::mapsColumns_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("qtype");
    QTest::addColumn<QString>("stored");
    QTest::newRow("SA") << "SA"
                        << "b"
                        << "sa"
                        << "s";
    QTest::newRow("sa") << "sa"
                        << ""
                        << "sa"
                        << "s";
    QTest::newRow("xx") << "xx"
                        << "c"
                        << "mc"
                        << "C";
    QTest::newRow("empty") << ""
                           << "a"
                           << "mc"
                           << "A";
    QTest::newRow("TF") << "TF"
                        << "b"
                        << "tf"
                        << "B";
    QTest::newRow("Mc") << "Mc"
                        << "e"
                        << "mc"
                        << "E";
}

void TestCsvImport::mapsColumns() {
    QFETCH(QString, type);
    QFETCH(QString, correct);
    QFETCH(QString, qtype);
    QFETCH(QString, stored);
    // The input has all 15 columns. Column 3, answer B, is left empty for the last check.
    const CsvQuestion q =
        mapCsvQuestion({"q", "a", "", "", "", "", correct, "", "", "", type, "", "", "", ""});
    QCOMPARE(q.qType.toString(), qtype);
    QCOMPARE(q.correct.toString(), stored);
    QVERIFY(q.b.isNull()); // an empty value is no value
}

// Leading blanks are skipped, and reading stops at the first character that cannot continue the
// number: "  1.25 in" gives 1.25. An e counts as an exponent when digits follow, so 1e2 is 100 but
// 4e is 4. Text without a number gives 0, which the caller cannot tell from a written 0.
void TestCsvImport::takesTheNumberAtTheStart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "2.5" << 2.5;
    QTest::newRow("blanks and a unit") << "  1.25 in" << 1.25;
    QTest::newRow("leading point") << ".1" << 0.1;
    QTest::newRow("sign") << "-3x" << -3.0;
    QTest::newRow("exponent") << "1e2" << 100.0;
    QTest::newRow("bare e is text") << "4e" << 4.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
}

void TestCsvImport::takesTheNumberAtTheStart() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a tiny relative difference, enough for 0.1, but an expected 0 is
    // matched by nothing other than 0.
    QCOMPARE(leadingNumber(text), value);
}

void TestCsvImport::importsTheExampleLine() {
    test::AppFixture f;
    // The first value is quoted because it contains a comma. If the quotes were not honoured,
    // "then?" would land in column A and the rest would shift by one.
    const QString csv = writeCsv(f, "\"What, then?\",3,4,5,,,B,,,,mc,1,,,\n");
    const ImportResult r = importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
    // The caller gives a bare name; the importer adds the data directory and the .tbd ending.
    QCOMPARE(r.path, f.dirs.paths.dataDir + QStringLiteral("/exam.tbd"));
    QCOMPARE(r.questions, 1);
    const Database db = questionbank::open(r.path);
    QSqlQuery q = db.exec(QStringLiteral("SELECT Question, A, B, C, D, Correct, QType, SpaceAns, "
                                         "picheight, DateUpd, R1 IS NOT NULL, Class FROM "
                                         "Question WHERE DBQ = 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("What, then?"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("3"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("4"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("5"));
    // An empty CSV value is stored as NULL, not as empty text.
    QVERIFY(q.value(4).isNull());
    QCOMPARE(q.value(5).toString(), QStringLiteral("B"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("mc"));
    QCOMPARE(q.value(7).toDouble(), 1.0);
    QCOMPARE(q.value(8).toDouble(), 0.0);
    // DateUpd and R1 are checked for being filled in, not for a certain value.
    QVERIFY(!q.value(9).toString().isEmpty());
    QVERIFY(q.value(10).toBool());
    QVERIFY(q.value(11).isNull());
}

void TestCsvImport::numbersQuestionsAndSetsLastdbq() {
    test::AppFixture f;
    // The last question is short: its missing fields are empty.
    const QString csv = writeCsv(f, questions(39) + "Q40,x,y\n");
    const ImportResult r = importCsv(f.dirs.paths, csv, QStringLiteral("forty"));
    QCOMPARE(r.questions, 40);
    // The short line, 3 values out of 15, is still imported as question 40; the flag reports it to
    // the caller.
    QVERIFY(r.lastQuestionShort);
    const Database db = questionbank::open(r.path);
    // Joins the numbers in order, so a gap, a repeat or a wrong start shows as a difference from
    // "1,2,...,40".
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(DBQ) FROM (SELECT DBQ FROM Question "
                                      "ORDER BY DBQ)"))
                 .toString(),
             QStringList([] {
                 QStringList ids;
                 for (int i = 1; i <= 40; ++i)
                     ids << QString::number(i);
                 return ids;
             }())
                 .join(u','));
    // Lastdbq holds the highest number given out and must agree with the questions just written.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toInt(), 40);
    // In SQL, joining text with NULL gives NULL, so without coalesce the missing C would blank the
    // whole result. The type was missing too and has become mc.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Question || '|' || B || '|' || coalesce(C, "
                                      "'null') || '|' || QType FROM Question WHERE DBQ = 40"))
                 .toString(),
             QStringLiteral("Q40|y|null|mc"));
    // The import writes questions alone; it makes no entries in Test.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Test")).toInt(), 0);
}

// The reserved name is matched at the end and by case: "my tmshell.tpl" is refused, while
// "tmshell" and "TMSHELL.TPL" pass. Names with a separator, ".." and the empty name are refused as
// well. An empty message in a refused row means that the wording is not compared.
void TestCsvImport::checksTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::newRow("plain") << "exam" << true << "";
    QTest::newRow("shell's stem alone") << "tmshell" << true << "";
    QTest::newRow("shell's full name")
        << "tmshell.tpl" << false << test::text(questionbank::kReservedNameMessage);
    QTest::newRow("ends with the shell's name")
        << "my tmshell.tpl" << false << test::text(questionbank::kReservedNameMessage);
    QTest::newRow("other case is a name") << "TMSHELL.TPL" << true << "";
    QTest::newRow("separator") << "../x" << false << "";
    QTest::newRow("backslash") << "a\\b" << false << "";
    QTest::newRow("dot dot") << ".." << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestCsvImport::checksTheName() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    test::AppFixture f;
    const QString csv = writeCsv(f, questions(2));
    try {
        const ImportResult r = importCsv(f.dirs.paths, csv, name);
        // One body serves both outcomes: getting this far fails the rows that expect a refusal,
        // and the handler below fails those that expect success.
        QVERIFY(accepted);
        // The ending is added to the name as given, so TMSHELL.TPL becomes TMSHELL.TPL.tbd.
        QCOMPARE(QFileInfo(r.path).fileName(), name + QStringLiteral(".tbd"));
        // The bank must lie directly in the data directory, whatever characters the name has.
        QCOMPARE(QFileInfo(r.path).absolutePath(),
                 QFileInfo(f.dirs.paths.dataDir).absoluteFilePath());
    } catch (const Refused& e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        if (!message.isEmpty())
            QCOMPARE(e.message(), message);
        QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList());
    }
}

void TestCsvImport::refusesAnExistingFile() {
    test::AppFixture f;
    const QString csv = writeCsv(f, questions(3));
    const ImportResult first = importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
    // The second input has 5 questions instead of 3, so the count below tells whether the first
    // bank was written over.
    writeCsv(f, questions(5));
    QVERIFY_THROWS_EXCEPTION(DbError, importCsv(f.dirs.paths, csv, QStringLiteral("exam")));
    const Database db = questionbank::open(first.path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(), 3);
    QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList{"exam.tbd"});
}

void TestCsvImport::refusesTooManyQuestions() {
    test::AppFixture f;
    // One line above the limit. The extra line has a single value and still counts as a question.
    const QString csv = writeCsv(f, questions(kMaxImportQuestions) + "one more\n");
    QVERIFY_THROWS_EXCEPTION(Refused, importCsv(f.dirs.paths, csv, QStringLiteral("big")));
    QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList());
}

void TestCsvImport::cancelLeavesNoFile() {
    test::AppFixture f;
    const QString csv = writeCsv(f, questions(600));
    qint64 seen = 0;
    // Returning false asks the import to stop. With a total of 600, for example, calls up to 299
    // let it go on and a call with 300 ends it.
    const Progress cancelHalfway = [&](qint64 done, qint64 total) {
        seen = done;
        return done < total / 2;
    };
    QVERIFY_THROWS_EXCEPTION(Cancelled,
                             importCsv(f.dirs.paths, csv, QStringLiteral("exam"), cancelHalfway));
    // Shows that some progress had been reported before the stop, so the cancellation did not come
    // ahead of all work.
    QVERIFY(seen > 0);
    QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList());
}

void TestCsvImport::dropsAValueTooLongForItsField() {
    test::AppFixture f;
    // One character more than the field takes, the smallest length that must be dropped.
    const QString longAnswer(questionbank::kAnswerTextMax + 1, u'x');
    const QString csv = writeCsv(
        f, line({"q", longAnswer, "b", "", "", "", "ab", "ref", "", "", "mc", "2", "", "", ""}) +
               questions(1));
    const ImportResult r = importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
    // A dropped value does not cost the question its place: both lines are imported.
    QCOMPARE(r.questions, 2);
    QCOMPARE(r.droppedValues, 2); // answer A and the two-letter Correct
    const Database db = questionbank::open(r.path);
    // The values that were too long are stored as NULL, not cut to fit, and their neighbours B,
    // RefCode and SpaceAns keep their own columns. SpaceAns was given as 2 and reads back as 2.0
    // because it is kept as a real number.
    QCOMPARE(db.scalar(QStringLiteral("SELECT coalesce(A, 'null') || '|' || B || '|' || "
                                      "coalesce(Correct, 'null') || '|' || RefCode || '|' || "
                                      "SpaceAns FROM Question WHERE DBQ = 1"))
                 .toString(),
             QStringLiteral("null|b|null|ref|2.0"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toInt(), 2);
}

void TestCsvImport::importsTextOnly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("question"); // of the first question; empty: refused
    // The start of a picture: its signature, then the header chunk.
    static const char pngStart[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"
                                   "\x1F\xF3\xFF"
                                   "a";
    // The length is given because the data contains NUL bytes, at which a plain C string would
    // end. The - 1 leaves out the terminator that the compiler adds to the literal.
    const QByteArray png(pngStart, sizeof pngStart - 1);
    QTest::newRow("picture (NUL bytes)") << png.repeated(4) << QString();
    QTest::newRow("binary bytes without NUL")
        << QByteArray("\x01\x02\x03\x04,\x7F\x80\x81\x05\x06\n").repeated(20) << QString();
    // The length is explicit here as well: 2 bytes of byte-order mark and 4 characters of 2 bytes
    // make 10.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEq\0,\0a\0\n\0", 10) << QString();
    // The byte-order mark must not end up in the question's text.
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F dich,a,b,,,,a,,,,mc,,,,\r\n")
        << QString::fromUtf8("Grüß dich");
    // These bytes are not valid UTF-8, since E9 would need continuation bytes after it, so they
    // have to be read as Windows-1252. The literal is split after \x93 because the a that follows
    // is a hex digit and would be taken into the escape.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x93"
                                                "au lait\x94,a,b,,,,a,,,,mc,,,,\r\n")
                                  << QString::fromUtf8("Café “au lait”");
}

void TestCsvImport::importsTextOnly() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, question);
    test::AppFixture f;
    const QString csv = writeCsv(f, bytes);
    // An empty expected question marks the rows that must be refused, with a message that names
    // the input file.
    if (question.isEmpty()) {
        try {
            importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
            QFAIL("imported");
        } catch (const Refused& e) {
            QVERIFY2(e.message().contains(csv), qPrintable(e.message()));
        }
        QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList());
        return;
    }
    const ImportResult r = importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
    QCOMPARE(r.questions, 1);
    QCOMPARE(questionbank::open(r.path)
                 .scalar(QStringLiteral("SELECT Question FROM Question WHERE DBQ = 1"))
                 .toString(),
             question);
}

// Lines with nothing but blanks or tabs are not questions, and neither is a line that holds just
// the byte-order mark.
void TestCsvImport::refusesAFileWithoutQuestions_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank lines") << QByteArray("\r\n  \n\t\n\n");
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF\n");
}

void TestCsvImport::refusesAFileWithoutQuestions() {
    QFETCH(QByteArray, bytes);
    test::AppFixture f;
    const QString csv = writeCsv(f, bytes);
    try {
        importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
        QFAIL("imported");
    } catch (const Refused& e) {
        // The message must give the reason as well as the file, so a refusal for some other cause
        // does not pass.
        QVERIFY2(e.message().contains(csv) && e.message().contains(QStringLiteral("no questions")),
                 qPrintable(e.message()));
    }
    QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList());
}

void TestCsvImport::refusesWhatIsNotAFile_data() {
    QTest::addColumn<QString>("kind"); // "folder", "fifo" or a device's path
    QTest::addColumn<QString>("said");
    QTest::newRow("folder") << "folder"
                            << "a folder";
    QTest::newRow("named pipe") << "fifo"
                                << "a named pipe";
    QTest::newRow("device") << "/dev/null"
                            << "a device";
}

// Refused by name and at once: a named pipe with no writer is never waited on.
void TestCsvImport::refusesWhatIsNotAFile() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    test::AppFixture f;
    // For the device row the kind is already the path; the other two kinds are replaced by
    // something made in the fixture's folder.
    QString input = kind;
    if (kind == QLatin1String("folder")) {
        // The folder has a name ending in .csv, so the name alone does not give it away.
        input = f.dirs.file(QStringLiteral("questions.csv"));
        QVERIFY(QDir().mkpath(input));
    } else if (kind == QLatin1String("fifo")) {
        input = f.dirs.file(QStringLiteral("pipe.csv"));
        // An ordinary open for reading on a pipe waits until a writer comes, and there is none
        // here. An import that opened the input that way before looking at its type would hang the
        // test.
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    }
    try {
        importCsv(f.dirs.paths, input, QStringLiteral("exam"));
        QFAIL("imported");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(input) && e.message().contains(said),
                 qPrintable(e.message()));
    }
    QCOMPARE(madeFiles(f.dirs.paths.dataDir), QStringList());
}

// A file whose values are too many to keep between counting and writing is
// read again for the writing; its pieces cut through two-byte characters.
void TestCsvImport::importsAFileTooLargeToHoldWhole() {
    test::AppFixture f;
    constexpr int n = 300;
    // Each ü takes two bytes in UTF-8, so a question has about 59,980 bytes and 300 of them nearly
    // 18 million, above the 16 MiB checked below. The number at the end tells the questions apart.
    auto text = [](int i) { return QString(29990, QChar(0xFC)) + QString::number(i); };
    QByteArray bytes;
    for (int i = 1; i <= n; ++i)
        bytes += line({text(i), QStringLiteral("a%1").arg(i), "b", "", "", "", "b", "", "", "",
                       "mc", "", "", "", ""});
    // Guards the premise of the test: with a smaller sample the values might all be kept, and the
    // second reading would go untested.
    QVERIFY(bytes.size() > 16 * 1024 * 1024);
    const QString csv = writeCsv(f, bytes);
    const ImportResult r = importCsv(f.dirs.paths, csv, QStringLiteral("exam"));
    QCOMPARE(r.questions, n);
    // The questions, at most 29,993 characters long, are within the limit of their field, so
    // nothing may be dropped.
    QCOMPARE(r.droppedValues, 0);
    const Database db = questionbank::open(r.path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toInt(), n);
    // Reads all the rows back, since a character broken at the edge of a piece, or a line paired
    // with the wrong number on the second reading, could affect just one of them.
    for (int i = 1; i <= n; ++i) {
        const QString row = db.scalar(QStringLiteral("SELECT Question || '|' || A || '|' || "
                                                     "Correct FROM Question WHERE DBQ = ?"),
                                      {i})
                                .toString();
        QCOMPARE(row, text(i) + QStringLiteral("|a%1|B").arg(i));
    }
}

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
