/*
 * Checks how a test is composed as plain text and where that text may be written. compose() gets
 * the same four questions under three sets of options, and the result is compared byte for byte.
 * Typed file names are checked first for their form, then against a directory of files that must
 * survive, where outputFile() settles the path and write() stores the text. For the latter the
 * directory is rebuilt for each row and its ordinary files are compared before and after, so
 * damage to a file other than the one named shows as well.
 */
#include "data/DbError.h"
#include "exams/TestTextFile.h"
#include "fileutil/FileJobs.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace tobrin;

// Lets PrintOptions be a column type for addColumn and QFETCH. The macro must stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(tobrin::PrintOptions)

namespace {

// Multiple choice with a skipped blank answer, true/false with a picture, and
// two short answers: one typed over two lines (CR LF), one without concepts.
QList<PrintQuestion> fixture() {
    PrintQuestion mc;
    mc.question = QStringLiteral("Capital of France?");
    // Letters follow the place in the list, not the lines printed: the blank third answer is
    // skipped but uses up C, so Lyon is printed as D.
    mc.answers = {QStringLiteral("Rome"), QStringLiteral("Paris"), QStringLiteral(" "),
                  QStringLiteral("Lyon"), QString()};
    mc.correct = QStringLiteral("B");
    mc.refCode = QStringLiteral("Geo 1");
    mc.notes = QStringLiteral("See map");

    PrintQuestion tf;
    tf.question = QStringLiteral("The sun is a star.");
    tf.answers = {QStringLiteral("True"), QStringLiteral("False")};
    tf.correct = QStringLiteral("A");
    tf.picName = QStringLiteral("/pics/sun.bmp");

    PrintQuestion sa;
    // The CR of the question is expected as a blank before the line feed, while the same pair in
    // reqComp below must come out unchanged.
    sa.question = QStringLiteral("Explain photosynthesis.\r\nUse two sentences.");
    sa.correct = QStringLiteral("s");
    sa.reqComp = QStringLiteral("[light]\r\n[sugar]");
    sa.spaceAns = 1.5;
    sa.refCode = QStringLiteral("Ch 4");
    // Assigning even an empty value brings a "Notes : " line with nothing after it. The second and
    // fourth questions leave notes alone and get no such line.
    sa.notes = QString(); // empty, not null

    PrintQuestion essay;
    essay.question = QStringLiteral("Define osmosis.");
    essay.correct = QStringLiteral("s");
    essay.spaceAns = 2;
    return {mc, tf, sa, essay};
}

// The fifth text is empty, and the special instructions are expected to leave out its line while
// printing the texts on either side.
const TestHeading kHeading{QStringLiteral("Biology Unit 1"),
                           QStringLiteral("Monday, Jan 5, 2026"),
                           QStringLiteral("Dr. Lee"),
                           QStringLiteral("Circle one"),
                           QString(),
                           QStringLiteral("Write clearly")};

const char* const kHeader = "Biology Unit 1\n\n"
                            "Date: Monday, Jan 5, 2026\n\n"
                            "Instructor: Dr. Lee\n\n"
                            "Name: ___________________________\n\n"
                            "ID: ______________________________\n\n";

// A throw-away application directory holding the program's own files, a bank,
// a text file and a binary one, a folder, and links to some of them.
struct OwnFilesDir : test::AppFixture {
    // Files are made before the links, since a hard link needs an existing target. Several names
    // ending in .txt lead to something other than plain text, so the ending alone cannot decide.
    OwnFilesDir() {
        // The length is given because of the zero byte, where the array would otherwise end: 5 + 1
        // + 6 = 12 bytes.
        put(dirs.paths.prefsRecord(), QByteArray("prefs\0record", 12));
        put(dirs.paths.passwordFile(), "$argon2id$v=19$hash\n");
        put(dirs.paths.settingsFile(), "[filesec]\n 0=none\n");
        put(app("personal-words.txt"), "kinase\n");
        QFile::copy(dirs.paths.templateShell(), app("bio.tbd"));
        put(app("notes.txt"), "old notes\n");
        put(app("binary.txt"), QByteArray("ab\0cd", 5));
        QDir().mkpath(app("folder.txt"));
        QFile::link(dirs.paths.resultsDb(), app("link.txt"));
        QFile::link(QStringLiteral("../config/Tobrin.ini"), app("settings.txt"));
        QFile::link(app("bio.tbd"), app("bank-link.txt"));
        // The target does not exist, and writing through the link would create it.
        QFile::link(app("fresh.sdb"), app("dangling.txt"));
        ::link(QFile::encodeName(dirs.paths.prefsRecord()).constData(),
               QFile::encodeName(app("hard.txt")).constData());
    }
    QString app(const char* name) const {
        return dirs.paths.dataDir + QLatin1Char('/') + QLatin1String(name);
    }
    // Must return void, because QVERIFY leaves the function with a plain return. A failure ends
    // put() alone, and the constructor goes on without the file.
    static void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every ordinary file of both folders and its bytes.
    QMap<QString, QByteArray> contents() const {
        QMap<QString, QByteArray> all;
        // Links are left out, so a target is not read again under the name of its link. A hard
        // link counts as an ordinary file, so the preferences record is held under both its names.
        QDirIterator it(dirs.root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all.insert(f.fileName(), f.readAll());
        }
        return all;
    }
};

} // namespace

class TestTestTextFile : public QObject {
    Q_OBJECT
private slots:
    void composeByteForByte_data() {
        QTest::addColumn<PrintOptions>("options");
        QTest::addColumn<QByteArray>("expected");

        PrintOptions everything;
        everything.answers = true;
        everything.reference = true;
        everything.notes = true;
        everything.instructions = true;
        QTest::newRow("answers, references, notes, pictures, instructions")
            << everything
            << (QByteArray(kHeader) + "Special Instructions\n\n"
                                      "Multiple Choice:  Circle one\n"
                                      "Short Answer/Essay:  Write clearly\n"
                                      "1.  Capital of France?\n\n"
                                      "     A.  Rome\n"
                                      "     B.  Paris\n"
                                      "     D.  Lyon\n"
                                      "\nReference : Geo 1"
                                      "\nNotes : See map"
                                      "\n       Correct Answer:\n(B) Paris\n"
                                      "\n"
                                      "(Insert graphic here: /pics/sun.bmp)\n\n"
                                      "2.  The sun is a star.\n\n"
                                      "     A.  True\n"
                                      "     B.  False\n"
                                      "\n       Correct Answer:\n(A) True\n"
                                      "\n"
                                      "3.  Explain photosynthesis. \nUse two sentences.\n\n"
                                      "\nReference : Ch 4"
                                      "\nNotes : "
                                      "\n       Correct Answer:\n[light]\r\n[sugar]\n"
                                      "\n"
                                      "4.  Define osmosis.\n\n"
                                      "\n       Correct Answer:\n \n"
                                      "\n");

        // With answers off, the short answers get lines for 1.5 and 2 inches of space; the first
        // two questions set no space and get none.
        PrintOptions plain;
        plain.pictures = false;
        QTest::newRow("space for answers")
            << plain
            << (QByteArray(kHeader) +
                "1.  Capital of France?\n\n     A.  Rome\n     B.  Paris\n     D.  Lyon\n"
                "\n"
                "2.  The sun is a star.\n\n     A.  True\n     B.  False\n"
                "\n"
                "3.  Explain photosynthesis. \nUse two sentences.\n\n"
                "Leave Space for Answer :1.5 inches\n"
                "\n"
                "4.  Define osmosis.\n\n"
                "Leave Space for Answer :2 inches\n"
                "\n");

        // Question texts and choices fall away, while the numbers, the picture line and the
        // correct answers stay.
        PrintOptions key;
        key.answers = true;
        key.omitQuestion = true;
        QTest::newRow("answer key")
            << key
            << (QByteArray(kHeader) + "1.\n       Correct Answer:\n(B) Paris\n\n"
                                      "(Insert graphic here: /pics/sun.bmp)\n\n"
                                      "2.\n       Correct Answer:\n(A) True\n\n"
                                      "3.\n       Correct Answer:\n[light]\r\n[sugar]\n\n"
                                      "4.\n       Correct Answer:\n \n\n");
    }
    void composeByteForByte() {
        QFETCH(PrintOptions, options);
        QFETCH(QByteArray, expected);
        QCOMPARE(testtext::compose(kHeading, options, fixture()), expected);
    }

    void spaceInShortestForm_data() {
        QTest::addColumn<double>("inches");
        QTest::addColumn<QString>("line");
        QTest::newRow("whole") << 2.0 << "Leave Space for Answer :2 inches\n";
        QTest::newRow("half") << 1.5 << "Leave Space for Answer :1.5 inches\n";
        // 0.1 has no exact binary form, so a high fixed precision would show stray digits. The
        // shortest form that reads back as the same number is expected.
        QTest::newRow("tenth") << 0.1 << "Leave Space for Answer :0.1 inches\n";
    }
    void spaceInShortestForm() {
        QFETCH(double, inches);
        QFETCH(QString, line);
        QCOMPARE(testtext::spaceLine(inches), line);
    }

    // The name typed is a plain file name in the application directory.
    void nameInAppDirectory_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path"); // empty: refused
        QTest::newRow("plain") << "unit1.txt"
                               << "/app/unit1.txt";
        QTest::newRow("blanks inside") << "unit 1.txt"
                                       << "/app/unit 1.txt";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("folder") << "sub/unit1.txt"
                                << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
        QTest::newRow("backslash") << "..\\unit1.txt"
                                   << "";
        // This name has no slash to give it away, yet joined to the directory it would lead to the
        // one above.
        QTest::newRow("parent") << ".."
                                << "";
    }
    void nameInAppDirectory() {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        if (!path.isEmpty()) {
            QCOMPARE(testtext::pathInAppDirectory(QStringLiteral("/app"), typed), path);
            return;
        }
        try {
            testtext::pathInAppDirectory(QStringLiteral("/app"), typed);
            QFAIL("accepted");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
            if (!typed.trimmed().isEmpty())
                QVERIFY(e.message().contains(typed));
        }
    }

    // The name typed never reaches the program's own files or a file that is
    // not plain text, whatever way it is spelt; an existing text file is asked
    // about, a new name is written.
    void outputFileKeepsOwnFiles_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<QString>("written"); // file name in the application directory
        QTest::addColumn<bool>("exists");
        const QString another = QString::fromLatin1(testtext::kTypeAnother);
        const QString notText = QString::fromLatin1(testtext::kNotTextName) + another;
        const QString own = QString::fromLatin1(testtext::kOwnFile) + another;
        const QString notPlain = QString::fromLatin1(testtext::kNotPlainText) + another;
        QTest::newRow("new name") << "unit1"
                                  << ""
                                  << "unit1.txt" << false;
        // The ending counts in either case: the name keeps its capitals and gets no second .txt.
        QTest::newRow("new .TXT name") << "Unit 2.TXT"
                                       << ""
                                       << "Unit 2.TXT" << false;
        QTest::newRow("existing text") << "notes.txt"
                                       << ""
                                       << "notes.txt" << true;
        QTest::newRow("existing text, .txt added") << "notes"
                                                   << ""
                                                   << "notes.txt" << true;
        // These are refused for their names. Some, such as "new.tbd" and "unit.pdf", are not among
        // the files made above, so the refusal cannot depend on finding a file.
        for (const char* name :
             {"tbstudnt.sdb", "FOpt.sdb", "tmshell.tpl", "tbopt.dat", "instructor.pwd", "bio.tbd",
              "new.tbd", "Tobrin.ini", "picture.png", "unit.pdf", "tbstudnt.sdb-wal"})
            QTest::newRow(name) << name << notText << "" << false;
        QTest::newRow("word list") << "personal-words.txt" << own << "" << false;
        // The .txt has to be added before the name is compared with the program's files, or this
        // spelling would slip through.
        QTest::newRow("word list, .txt added") << "personal-words" << own << "" << false;
        QTest::newRow("word list, other case") << "PERSONAL-Words.TXT" << own << "" << false;
        QTest::newRow("link to results") << "link.txt" << own << "" << false;
        // A hard link has no target to follow, and its path differs from that of the record.
        // Comparing paths cannot find it; the two names must be recognised as one file.
        QTest::newRow("hard link to prefs") << "hard.txt" << own << "" << false;
        QTest::newRow("link to settings") << "settings.txt" << own << "" << false;
        QTest::newRow("binary") << "binary.txt" << notPlain << "" << false;
        QTest::newRow("folder") << "folder.txt" << notPlain << "" << false;
        QTest::newRow("link to a bank") << "bank-link.txt" << notPlain << "" << false;
        // There is nothing to read behind this link, so the refusal comes from the name it leads
        // to, fresh.sdb, and not from its own ending.
        QTest::newRow("link to a new database") << "dangling.txt" << notText << "" << false;
        QTest::newRow("through a folder")
            << "./tbopt.dat" << QString::fromLatin1(testtext::kNotPlainName) << "" << false;
    }
    void outputFileKeepsOwnFiles() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, written);
        QFETCH(bool, exists);
        OwnFilesDir d;
        auto before = d.contents();
        // A failed put() does not stop the test, so this makes sure that there is something to
        // compare.
        QVERIFY(before.size() >= 10);
        try {
            const testtext::OutputFile out = testtext::outputFile(d.dirs.paths, typed);
            // Stands before the write, so a name accepted by mistake fails the row without its
            // file being overwritten.
            QVERIFY2(refusal.isEmpty(), "accepted");
            QCOMPARE(out.path, d.dirs.paths.dataDir + QLatin1Char('/') + written);
            QCOMPARE(out.exists, exists);
            testtext::write(out.path, "the test\n"); // a replacement answered with Yes
        } catch (const fileutil::Refused& e) {
            // arg() works with the name as typed, without an added .txt. If a row meant to be
            // accepted is refused, refusal is empty and the comparison fails.
            QCOMPARE(e.message(), refusal.arg(typed));
        }
        auto after = d.contents();
        if (!written.isEmpty()) {
            const QString path = d.dirs.paths.dataDir + QLatin1Char('/') + written;
            // The written file is taken out of both maps so that the rest can be compared whole.
            // For a new name the removal from before does nothing.
            QCOMPARE(after.take(path), QByteArray("the test\n"));
            before.remove(path);
        }
        QCOMPARE(after, before); // every other file byte for byte as it was
        // contents() passes over links, so the loss of one would not show in the comparison above.
        QVERIFY(QFileInfo(d.app("link.txt")).isSymLink());
        QVERIFY(QFileInfo(d.app("dangling.txt")).isSymLink());
        QVERIFY(!QFile::exists(d.app("fresh.sdb")));
    }

    void writeReplacesFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        // Longer than the second text on purpose: without cutting the old file, "and longer" would
        // remain after "new\n".
        testtext::write(path, "old and longer");
        testtext::write(path, "new\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new\n"));
        // On Linux /proc takes no new files or folders, even from root, so this write fails for
        // whichever user runs the test.
        QVERIFY_THROWS_EXCEPTION(DbError, testtext::write(QStringLiteral("/proc/nope/t.txt"), "x"));
    }
};

QTEST_MAIN(TestTestTextFile)
#include "tst_testtextfile.moc"
