/*
 * Exports question banks to GIFT, Moodle XML and Aiken files, reads the files back, and compares
 * the result with the source. The usual path is to build a bank inside an AppFixture, call
 * exportQuestions, then check the written file with the interchange readers or hand it to
 * importQuestions, which makes a new bank under dataDir. Other tests write a small GIFT file by
 * hand, or offer an input that must be refused, and check that no bank appears. Each test makes
 * its own AppFixture, so no bank or file is passed from one test to the next.
 */
#include "data/QuestionBank.h"
#include "fileutil/CsvImport.h"
#include "fileutil/QuestionInterchange.h"
#include "formats/Interchange.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

using namespace tobrin;
using namespace tobrin::fileutil;
using interchange::Format;

namespace {

// Texts with every character the formats treat specially.
const QStringList kFragments = {
    QStringLiteral("\"quoted\""),      QStringLiteral("{braces}"),
    QStringLiteral("a = b"),           QStringLiteral("~tilde"),
    QStringLiteral("key: value"),      QStringLiteral("#hash ####"),
    QStringLiteral("line\nbreak"),     QStringLiteral("Größe – 東京 😀"),
    QStringLiteral("back\\slash \\n"), QStringLiteral("<b>&amp;</b>"),
    QStringLiteral("100% sure"),       QStringLiteral("::title::"),
};

// Wraps around, so callers can add an offset to a question number without checking the range. With
// 12 texts, fragment(40 + 5) takes index 45 % 12 = 9. The index must not be negative.
QString fragment(int i) {
    return kFragments.at(i % kFragments.size());
}

// What generateBank put into the bank, for checking the export and import summaries against the
// source. withPictures counts questions, not files: five questions share two picture files.
struct Generated {
    QString bank;
    int questions = 0;
    int withPictures = 0;
};

// A bank of every type (multiple choice with two to five answers,
// true/false, short answer with accepted answers, essay with and without
// concepts), texts made of the fragments above, some questions with
// pictures, two tests that share questions and questions in no test.
Generated generateBank(const test::AppFixture& f, bool essayConcepts) {
    Generated g;
    g.bank = f.newBank(QStringLiteral("source.tbd"));
    QDir().mkpath(f.dirs.file(QStringLiteral("pictures")));
    const QByteArray pictures[] = {QByteArray("\x89PNG\r\n\x1a\n first picture", 24),
                                   QByteArray(3000, '\xff')};
    QStringList pictureFiles;
    for (int p = 0; p < 2; ++p) {
        const QString path = f.dirs.file(QStringLiteral("pictures/picture %1.png").arg(p));
        // The QFile is destroyed at the end of each pass, which closes it and flushes the bytes
        // before an export opens the picture by its path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pictures[p]) != pictures[p].size())
            qFatal("cannot write a picture");
        pictureFiles << path;
    }
    Database db = questionbank::open(g.bank);
    db.write([&] {
        // Everything in a row is derived from its number i, so the bank is the same on every run
        // and a failing row can be traced back by its "Question i" text.
        for (int i = 1; i <= 40; ++i) {
            // The remainder picks the type: 0 and 1 are multiple choice, 2 true/false, 3 short
            // answer, 4 essay. Over 1 to 40 that gives 16, 8, 8 and 8 questions.
            // aikenWritesOnlyMultipleChoice uses the same remainder to tell the types apart, so
            // the two must change together.
            const int kind = i % 5;
            QVariantList values = {
                i, QStringLiteral("Question %1: %2 %3").arg(i).arg(fragment(i), fragment(i + 5))};
            // Columns A to E. The ones a type does not fill stay empty and are stored as NULL
            // further down.
            QStringList answers(5);
            QString correct;
            QString type;
            QString reqComp;
            if (kind == 0 || kind == 1) { // multiple choice
                // Gives two to five answers, with the correct letter always among them because it
                // is taken modulo count. Question 6 has 2 + 6 % 4 = 4 answers and 6 % 4 = 2, so
                // its correct answer is C.
                const int count = 2 + i % 4;
                for (int k = 0; k < count; ++k)
                    answers[k] = QStringLiteral("%1 %2").arg(QChar(u'a' + k)).arg(fragment(i + k));
                correct = QString(QChar(u'A' + i % count));
                type = QStringLiteral("mc");
            } else if (kind == 2) {
                answers[0] = QStringLiteral("True");
                answers[1] = QStringLiteral("False");
                // Odd numbers are true and even ones false, so both values occur: question 7 gets
                // A, question 2 gets B.
                correct = i % 2 ? QStringLiteral("A") : QStringLiteral("B");
                type = QStringLiteral("tf");
            } else if (kind == 3) {
                // Accepted answers are stored in ReqComp, each in square brackets. Question 3 gets
                // "[~tilde][two key: value]". Short answers and essays share the type "sa" and the
                // Correct value "s", so the content of ReqComp is what tells them apart here.
                reqComp = QStringLiteral("[%1][two %2]").arg(fragment(i), fragment(i + 1));
                correct = QStringLiteral("s");
                type = QStringLiteral("sa");
            } else {
                // With essayConcepts set, the odd essays (9, 19, 29 and 39) get a concept list and
                // the even ones keep a NULL ReqComp, which covers both cases. Without it no essay
                // has one.
                reqComp =
                    essayConcepts && i % 2 ? QStringLiteral("concepts: ") + fragment(i) : QString();
                correct = QStringLiteral("s");
                type = QStringLiteral("sa");
            }
            for (const QString& a : answers)
                values << (a.isEmpty() ? QVariant() : QVariant(a));
            // Multiples of 7 get a picture: 7, 14, 21, 28 and 35. The odd ones use the second file
            // and the even ones the first, so one file serves several questions.
            const QString picture = i % 7 == 0 ? pictureFiles.at(i % 2) : QString();
            g.withPictures += picture.isEmpty() ? 0 : 1;
            // The order must follow the column list of the INSERT below, since the 13 values are
            // bound by position. The different moduli leave Notes and RefCode NULL in different
            // questions, so a missing field is tested next to a filled one.
            values << correct << type << (reqComp.isEmpty() ? QVariant() : QVariant(reqComp))
                   << (i % 3 ? QVariant(QStringLiteral("Notes ") + fragment(i + 2)) : QVariant())
                   << (i % 4 ? QVariant(QStringLiteral("Ref %1 ").arg(i) + fragment(i + 3))
                             : QVariant())
                   << (picture.isEmpty() ? QVariant() : QVariant(picture));
            db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, E, Correct, "
                                   "QType, ReqComp, Notes, RefCode, PicName, R1, R2) VALUES (?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2)"),
                    values);
        }
        // The rows were inserted with explicit numbers, so the counter has to be brought up to the
        // highest one by hand.
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 40"));
        for (const char* test : {"Unit 1", "Unit/2 & more"})
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"),
                    {QLatin1String(test)});
        // "Unit 1" gets 20 questions, the multiples of 3 or 4. Multiples of 4 also match the
        // second condition and so are in both tests, as are 6 and 21. Questions such as 2 and 5
        // match neither and stay outside any test.
        for (int i = 1; i <= 40; ++i) {
            if (i % 3 == 0 || i % 4 == 0)
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, 'Unit 1')"),
                        {i});
            if (i % 4 == 0 || i % 5 == 1)
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, "
                                       "'Unit/2 & more')"),
                        {i});
        }
    });
    g.questions = 40;
    return g;
}

// The fields that must survive, one text per question, sorted; with the
// tests and the picture's bytes when asked.
QStringList contents(const QString& bank, bool testsAndPictures) {
    const Database db = questionbank::open(bank);
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT DBQ, Question, A, B, C, D, E, Correct, QType, ReqComp, Notes, RefCode, PicName "
        "FROM Question"));
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        // Column 0, the DBQ, is left out, so two banks can match even if their questions are
        // numbered differently. A NULL and an empty text both become an empty string here, so this
        // comparison does not tell them apart.
        for (int c = 1; c <= 11; ++c)
            fields << q.value(c).toString();
        if (testsAndPictures) {
            QStringList tests;
            QSqlQuery t = db.exec(
                QStringLiteral("SELECT TestName FROM QTest WHERE DBQ = ? ORDER BY TestName"),
                {q.value(0)});
            while (t.next())
                tests << t.value(0).toString();
            fields << tests.join(u'|');
            // Compares what the picture file holds, not PicName, because an import stores its own
            // copies under another path. A file that cannot be opened gives the bytes of
            // "unreadable", which makes the comparison fail instead of passing as a question with
            // no picture.
            QByteArray bytes;
            if (!q.value(12).isNull()) {
                QFile picture(q.value(12).toString());
                bytes = picture.open(QIODevice::ReadOnly) ? picture.readAll() : "unreadable";
            }
            fields << bytes.toHex();
        }
        // A control character that occurs in none of the texts keeps the field borders clear. With
        // a printable separator, text moving from one field to the next could go unnoticed.
        rows << fields.join(QChar(0x1f));
    }
    // Sorting makes the result independent of the row order. Repeated rows are kept, so a lost or
    // doubled question still shows.
    rows.sort();
    return rows;
}

// Names in a folder apart from the support files, matched by prefix so that names extending those
// are left out too. Hidden entries and folders are included, so a leftover temporary file or
// picture folder shows up when two listings are compared.
QStringList madeFiles(const QString& dir) {
    QStringList names =
        QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char* support : {"tmshell.tpl", "tbstudnt.sdb", "FOpt.sdb"})
        names.removeIf([&](const QString& n) { return n.startsWith(QLatin1String(support)); });
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table of rows for the slot it is named after, which then runs once per
// row.
class TestQuestionInterchange : public QObject {
    Q_OBJECT
private slots:
    void roundTrips_data();
    void roundTrips();
    void writesEachQuestionOnceWithWhatItCarries_data();
    void writesEachQuestionOnceWithWhatItCarries();
    void mergesCopiesUnderSeveralCategories();
    void aikenWritesOnlyMultipleChoice();
    void exportsOneTest();
    void writesNothingWhenNothingFits();
    void cancelledImportLeavesNothing();
    void importsNothingWhenEverythingIsSkipped();
    void refusesMoreQuestionsThanABankTakes();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
};

void TestQuestionInterchange::roundTrips_data() {
    QTest::addColumn<int>("format");
    // Also decides whether the generated essays have concept lists, as roundTrips passes it on to
    // generateBank. The GIFT row therefore runs without concepts and leaves tests and pictures out
    // of the comparison.
    QTest::addColumn<bool>("testsAndPictures");
    QTest::newRow("GIFT") << int(Format::Gift) << false;
    QTest::newRow("Moodle XML") << int(Format::MoodleXml) << true;
}

void TestQuestionInterchange::roundTrips() {
    QFETCH(int, format);
    QFETCH(bool, testsAndPictures);
    test::AppFixture f;
    const Generated g = generateBank(f, testsAndPictures);
    const QString out = f.dirs.file(QStringLiteral("questions.out"));
    const QuestionExportSummary written = exportQuestions(g.bank, out, Format(format));
    QCOMPARE(written.written, g.questions);
    QCOMPARE(written.leftOut.size(), 0);
    // GIFT cannot hold the pictures, so the summary must report the five questions that have one.
    // The questions themselves are still written, as the count above shows.
    QCOMPARE(written.picturesSkipped, testsAndPictures ? 0 : g.withPictures);

    const QuestionImportSummary read =
        importQuestions(f.dirs.paths, out, QStringLiteral("back"), Format(format));
    QCOMPARE(read.skipped.size(), 0);
    QCOMPARE(read.imported, g.questions);
    // The central check: both banks are reduced to the same sorted texts, so a character that was
    // escaped on export but not restored on import shows up as a difference.
    QCOMPARE(contents(read.path, testsAndPictures), contents(g.bank, testsAndPictures));

    // Numbered from 1, Lastdbq the count, scramble keys drawn.
    const Database db = questionbank::open(read.path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT min(DBQ) || '-' || max(DBQ) FROM Question")),
             QVariant(QStringLiteral("1-40")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toInt(), g.questions);
    // The import has to fill these columns itself; one count over three conditions covers every
    // question.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE R1 IS NULL OR R2 IS "
                                      "NULL OR DateUpd IS NULL"))
                 .toInt(),
             0);
    if (testsAndPictures) {
        QCOMPARE(read.tests, (QStringList{"Unit 1", "Unit/2 & more"}));
        // Counted per question: five, although the source has only two picture files.
        QCOMPARE(read.pictures, g.withPictures);
        QCOMPARE(read.pictureFolder, f.dirs.paths.dataDir + QStringLiteral("/back pictures"));
    }
}

// Three questions: DBQ 1 in no test; DBQ 2, an essay with 2.5 inches of
// answer space and a picture printed 1.5 inches high and 2 wide, in both
// tests; DBQ 3 in "Unit 2" only.
static QString sharedQuestionBank(const test::AppFixture& f) {
    const QString bank = f.newBank(QStringLiteral("shared.tbd"));
    const QString picture = f.dirs.file(QStringLiteral("delta.png"));
    QFile file(picture);
    const QByteArray bytes("\x89PNG\r\n\x1a\n delta");
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a picture");
    // Flushes the bytes, so the picture is complete on disk before its path goes into the bank.
    file.close();
    Database db = questionbank::open(bank);
    db.write([&] {
        db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, QType, R1, "
                               "R2) VALUES (1, 'Pick one', 'left', 'right', 'B', 'mc', 1, 2)"));
        db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, Correct, QType, SpaceAns, "
                               "PicName, picheight, picwidth, R1, R2) VALUES (2, 'Describe the "
                               "delta', 's', 'sa', 2.5, ?, 1.5, 2, 1, 2)"),
                {picture});
        db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, QType, R1, "
                               "R2) VALUES (3, 'Rivers flow', 'True', 'False', 'A', 'tf', 1, 2)"));
        db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Unit 1'), ('Unit 2')"));
        db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (2, 'Unit 1'), "
                               "(2, 'Unit 2'), (3, 'Unit 2')"));
        db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 3"));
    });
    return bank;
}

void TestQuestionInterchange::writesEachQuestionOnceWithWhatItCarries_data() {
    QTest::addColumn<int>("format");
    // Each expected note reads "DBQ: reason", the form the test builds from a LeftOut. The note
    // concerns question 2, which is written all the same and so does not belong in leftOut.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("printSize");
    // GIFT has no place for the picture, and so none for its print size.
    QTest::newRow("GIFT") << int(Format::Gift) << QStringList{"2: Not written: the picture."}
                          << "0x0";
    QTest::newRow("Moodle XML") << int(Format::MoodleXml) << QStringList() << "1.5x2";
}

void TestQuestionInterchange::writesEachQuestionOnceWithWhatItCarries() {
    QFETCH(int, format);
    QFETCH(QStringList, notes);
    QFETCH(QString, printSize);
    test::AppFixture f;
    const QString bank = sharedQuestionBank(f);
    const QString out = f.dirs.file(QStringLiteral("shared.out"));
    const QuestionExportSummary s = exportQuestions(bank, out, Format(format));
    QCOMPARE(s.written, 3);
    QCOMPARE(s.leftOut.size(), 0);
    QStringList said;
    for (const LeftOut& n : s.notes)
        said << QStringLiteral("%1: %2").arg(n.where).arg(n.reason);
    QCOMPARE(said, notes);

    // One entry for each question, the shared one included only once.
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The entries are counted in the file itself, before any import. The importer merges copies of
    // a question found under different tests, so a question exported twice would still come back
    // as one and the counts below would not reveal it.
    const interchange::ReadOutcome o = interchange::read(Format(format), file.readAll());
    QVERIFY(!o.refusal);
    QCOMPARE(o.result.items.size(), 3);

    const QuestionImportSummary read =
        importQuestions(f.dirs.paths, out, QStringLiteral("back"), Format(format));
    QCOMPARE(read.imported, 3);
    QCOMPARE(read.tests, (QStringList{"Unit 1", "Unit 2"}));
    const Database db = questionbank::open(read.path);
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT Question, SpaceAns, printf('%gx%g', picheight, picwidth), (SELECT "
        "group_concat(TestName, "
        "'|') FROM (SELECT TestName FROM QTest WHERE QTest.DBQ = Question.DBQ ORDER BY "
        "TestName)) FROM Question ORDER BY Question"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1; %2; %3; %4")
                    .arg(q.value(0).toString())
                    .arg(q.value(1).toDouble())
                    .arg(q.value(2).toString())
                    .arg(q.value(3).toString());
    QCOMPARE(rows, (QStringList{"Describe the delta; 2.5; " + printSize + "; Unit 1|Unit 2",
                                "Pick one; 0; 0x0; ", "Rivers flow; 0; 0x0; Unit 2"}));
}

// Files written by other tools (and by older exports) hold a question in
// several tests as a copy under each test's category.
void TestQuestionInterchange::mergesCopiesUnderSeveralCategories() {
    test::AppFixture f;
    const QString in = f.dirs.file(QStringLiteral("copies.gift"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Four entries give three questions. "Shared" appears once under each of two tests and becomes
    // one question in both. "Own" appears twice under "Unit 1", where merging would lose a
    // question, so both stay.
    file.write("$CATEGORY: Unit 1\n\nShared{T}\n\nOwn{F}\n\n"
               "$CATEGORY: Unit 2\n\nShared{T}\n\n"
               "$CATEGORY: Unit 1\n\nOwn{F}\n");
    file.close();
    const QuestionImportSummary s =
        importQuestions(f.dirs.paths, in, QStringLiteral("copies"), Format::Gift);
    // "Own" twice in the same test is two questions; "Shared" is one in both.
    QCOMPARE(s.imported, 3);
    const Database db = questionbank::open(s.path);
    // The LEFT JOIN keeps a question that ended up in no test visible as a row with an empty name,
    // where an inner join would hide the mistake.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT Question.DBQ, Question, TestName FROM Question LEFT JOIN QTest ON QTest.DBQ = "
        "Question.DBQ ORDER BY Question.DBQ, TestName"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toString(), q.value(2).toString());
    QCOMPARE(rows,
             (QStringList{"1 Shared Unit 1", "1 Shared Unit 2", "2 Own Unit 1", "3 Own Unit 1"}));
}

void TestQuestionInterchange::aikenWritesOnlyMultipleChoice() {
    test::AppFixture f;
    const Generated g = generateBank(f, true);
    const QString out = f.dirs.file(QStringLiteral("mc.txt"));
    const QuestionExportSummary s = exportQuestions(g.bank, out, Format::Aiken);
    // 16 of the 40 are multiple choice; those whose texts hold a line break
    // cannot be written either.
    QCOMPARE(s.written + s.leftOut.size(), g.questions);
    int notMultipleChoice = 0;
    for (const LeftOut& l : s.leftOut) {
        // For an export, where holds the DBQ, so its remainder gives the type generateBank chose.
        // Question 1 is multiple choice but its text contains fragment(6), the one with the line
        // break, so it lands in the other branch.
        if (l.where % 5 >= 2) {
            QCOMPARE(l.reason, QStringLiteral("Aiken holds only multiple-choice questions."));
            ++notMultipleChoice;
        } else {
            QCOMPARE(l.reason,
                     QStringLiteral("Aiken holds the question and each answer on one line."));
        }
    }
    QCOMPARE(notMultipleChoice, 24);
    QVERIFY(s.written > 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const interchange::ReadResult back = interchange::readAiken(file.readAll()).result;
    // Reading the file back shows that the summary's count matches what was really written, and
    // that the reader accepts each entry.
    QCOMPARE(back.items.size(), s.written);
    QCOMPARE(back.skipped.size(), 0);
    for (const interchange::Item& item : back.items)
        QCOMPARE(item.qType, QStringLiteral("mc"));
}

void TestQuestionInterchange::exportsOneTest() {
    test::AppFixture f;
    const Generated g = generateBank(f, true);
    const QString out = f.dirs.file(QStringLiteral("unit.xml"));
    // The test is stored as "Unit 1"; the lower-case name checks that it is found regardless of
    // case.
    const QuestionExportSummary s =
        exportQuestions(g.bank, out, Format::MoodleXml, QStringLiteral("unit 1"));
    QCOMPARE(s.written, 20); // i % 3 == 0 or i % 4 == 0 for i in 1..40
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const interchange::ReadResult back = interchange::readMoodleXml(file.readAll()).result;
    QCOMPARE(back.items.size(), 20);
    // Question 4, for one, is also in "Unit/2 & more", yet an export of one test must name that
    // test alone.
    for (const interchange::Item& item : back.items)
        QCOMPARE(item.tests, QStringList{"Unit 1"});

    // A test that does not exist and a format this export does not offer are both refused with an
    // exception, not answered with an empty summary.
    QVERIFY_THROWS_EXCEPTION(
        Refused, exportQuestions(g.bank, out, Format::Gift, QStringLiteral("No such test")));
    QVERIFY_THROWS_EXCEPTION(Refused, exportQuestions(g.bank, out, Format::Csv));
}

void TestQuestionInterchange::writesNothingWhenNothingFits() {
    test::AppFixture f;
    const QString bank = f.newBank();
    questionbank::open(bank).exec(QStringLiteral(
        "INSERT INTO Question (DBQ, Question, A, B, Correct, QType) VALUES (1, 'Q', 'True', "
        "'False', 'A', 'tf'), (2, 'No type chosen', NULL, NULL, NULL, NULL)"));
    const QString out = f.dirs.file(QStringLiteral("out.aiken"));
    QFile old(out);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    const QuestionExportSummary s = exportQuestions(bank, out, Format::Aiken);
    QCOMPARE(s.written, 0);
    // An empty path is how the caller learns that no file was written. Both questions are left
    // out: one is true/false, the other has no type.
    QCOMPARE(s.path, QString());
    QCOMPARE(s.leftOut.size(), 2);
    QCOMPARE(s.leftOut.at(1).reason, QStringLiteral("No question type is chosen."));
    // The file that stood at the target path must keep its content, so the export may not empty it
    // before it knows that there is something to write.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("kept"));
}

void TestQuestionInterchange::cancelledImportLeavesNothing() {
    test::AppFixture f;
    const Generated g = generateBank(f, true);
    const QString out = f.dirs.file(QStringLiteral("all.xml"));
    exportQuestions(g.bank, out, Format::MoodleXml);
    // Taken after the export and before the import, so any difference afterwards comes from the
    // import alone.
    const QStringList before = madeFiles(f.dirs.paths.dataDir);
    // The pictures are written before the questions; a cancel takes them away.
    bool asked = false;
    QVERIFY_THROWS_EXCEPTION(Cancelled, importQuestions(f.dirs.paths, out, QStringLiteral("back"),
                                                        Format::MoodleXml, [&](qint64, qint64) {
                                                            asked = true;
                                                            return false;
                                                        }));
    // Without this the test could pass on a Cancelled thrown before the callback was ever called.
    QVERIFY(asked);
    QCOMPARE(madeFiles(f.dirs.paths.dataDir), before);

    // A picture folder that exists already is used, and its files are kept.
    const QString folder = f.dirs.paths.dataDir + QStringLiteral("/back pictures");
    QVERIFY(QDir().mkpath(folder));
    // Has the same name as one of the source pictures. The import must neither overwrite it nor
    // use it in place of its own picture; the byte check and the contents comparison below cover
    // the two cases.
    QFile mine(folder + QStringLiteral("/picture 0.png"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    // Uses the same bank name as the cancelled import, which can work only because that one left
    // no bank behind.
    const QuestionImportSummary s =
        importQuestions(f.dirs.paths, out, QStringLiteral("back"), Format::MoodleXml);
    QCOMPARE(s.pictures, g.withPictures);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    QCOMPARE(contents(s.path, true), contents(g.bank, true));
}

void TestQuestionInterchange::importsNothingWhenEverythingIsSkipped() {
    test::AppFixture f;
    const QString in = f.dirs.file(QStringLiteral("numbers.gift"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A numerical question and a matching question, neither of which the import takes.
    file.write("How many?{#3}\n\nMatch{=a -> b =c -> d}\n");
    file.close();
    const QuestionImportSummary s =
        importQuestions(f.dirs.paths, in, QStringLiteral("none"), Format::Gift);
    QCOMPARE(s.imported, 0);
    QCOMPARE(s.path, QString());
    QCOMPARE(s.skipped.size(), 2);
    QCOMPARE(s.skipped.at(1).where, 3);
    QVERIFY(!QFileInfo::exists(f.dirs.paths.dataDir + QStringLiteral("/none.tbd")));
}

void TestQuestionInterchange::refusesMoreQuestionsThanABankTakes() {
    test::AppFixture f;
    const QString in = f.dirs.file(QStringLiteral("many.gift"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Skipped questions do not count; the ones that would be imported do.
    file.write("Skipped{#1}\n\n");
    // The entries are identical but stand under no category, so they are not merged and each
    // counts towards the limit.
    for (int i = 0; i < kMaxImportQuestions; ++i)
        file.write("Q{T}\n\n");
    file.close();
    const QuestionImportSummary full =
        importQuestions(f.dirs.paths, in, QStringLiteral("full"), Format::Gift);
    // Exactly the limit is still accepted. Together with the refusal below this fixes the border:
    // one question more is too many.
    QCOMPARE(full.imported, kMaxImportQuestions);

    // Appending keeps the full set from before, so the single added question is the only
    // difference between the two imports.
    QVERIFY(file.open(QIODevice::Append));
    file.write("One more{F}\n");
    file.close();
    QVERIFY_THROWS_EXCEPTION(
        Refused, importQuestions(f.dirs.paths, in, QStringLiteral("over"), Format::Gift));
    QVERIFY(!QFileInfo::exists(f.dirs.paths.dataDir + QStringLiteral("/over.tbd")));
}

void TestQuestionInterchange::refusesWhatIsNotAFile_data() {
    QTest::addColumn<QString>("kind"); // "folder", "fifo" or "device"
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("said");
    QTest::newRow("folder as GIFT") << "folder" << int(Format::Gift) << "a folder";
    QTest::newRow("named pipe as Moodle XML")
        << "fifo" << int(Format::MoodleXml) << "a named pipe (FIFO)";
    QTest::newRow("device as Aiken") << "device" << int(Format::Aiken) << "a device";
}

void TestQuestionInterchange::refusesWhatIsNotAFile() {
    QFETCH(QString, kind);
    QFETCH(int, format);
    QFETCH(QString, said);
    test::AppFixture f;
    QString in = f.dirs.file(QStringLiteral("input"));
    // Puts the chosen kind of object at the input path. A device cannot be created without special
    // rights, so that row points to /dev/null, which exists already.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(in));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(in).constData(), 0600), 0);
    else
        in = QStringLiteral("/dev/null");
    // A named pipe with no writer would block a reader that opened it.
    try {
        // Reaching the line after this call means the input was accepted. QFAIL records a failure
        // and returns; it does not throw, so the handler below cannot swallow it.
        importQuestions(f.dirs.paths, in, QStringLiteral("made"), Format(format));
        QFAIL("the input was taken");
    } catch (const DbError& e) {
        // The message has to name both the path and the kind of object, so that the user can tell
        // which input was wrong and why.
        QVERIFY2(e.message().contains(in) && e.message().contains(said), qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(f.dirs.paths.dataDir + QStringLiteral("/made.tbd")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after the class because a Q_OBJECT class defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_GUILESS_MAIN(TestQuestionInterchange)
#include "tst_questioninterchange.moc"
