// The program's own files (settings, preferences, personal word list,
// instructor password) and the item-analysis and PDF outputs are put in place
// whole or not at all: a step that fails names the file and leaves the old one.
#include "authoring/SpellChecker.h"
#include "data/DbError.h"
#include "data/InstructorPassword.h"
#include "data/PrefsRecord.h"
#include "exams/PrintRunPdf.h"
#include "formats/IniFile.h"
#include "results/ItemAnalysis.h"
#include "support/FaultyFileCalls.h"
#include "support/FileBytes.h"
#include "support/SpellFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace tobrin;
using Step = test::FaultyFileCalls::Step;

namespace {

enum class Writer {
    Settings,
    Prefs,
    WordList,
    Password,      // replacing the one stored
    FirstPassword, // only where none is stored yet
    ItemAnalysisCsv,
    PdfEachSet,
    PdfOneFile,
};

const QByteArray kOld = "old contents\n";

void onePage(PageSurface& page) {
    page.print(QStringLiteral("Unit 1"), PageSurface::Line::End);
    page.endDocument();
}

// A folder "out" for the files written, and a fixture dictionary.
struct Fixture {
    QTemporaryDir root;
    test::SpellFolder spelling;

    QString out() const { return root.filePath(QStringLiteral("out")); }

    Fixture() { QDir().mkpath(out()); }

    void write(Writer writer, const QString& path) const {
        switch (writer) {
        case Writer::Settings: {
            IniFile ini = IniFile::loadForUpdate(path);
            ini.setValue(QStringLiteral("filesec"), QStringLiteral(" 0"),
                         QStringLiteral("/home/ames/unit 1.tbd"));
            ini.save(path);
            return;
        }
        case Writer::Prefs: {
            PrefsRecord prefs = PrefsRecord::load(path);
            prefs.instructorName = QStringLiteral("Ms Ames");
            prefs.save(path);
            return;
        }
        case Writer::WordList: {
            const auto checker = SpellChecker::open(
                spelling::Setup{{spelling.folder()}, {QStringLiteral("en_US")}, path});
            if (!checker)
                qFatal("the fixture dictionary was not found");
            checker->addToPersonal(QStringLiteral("Tobrin"));
            return;
        }
        case Writer::Password:
            InstructorPassword(path).set(QStringLiteral("Sesame-42"));
            return;
        case Writer::FirstPassword:
            InstructorPassword(path).set(QStringLiteral("Sesame-42"), false);
            return;
        case Writer::ItemAnalysisCsv:
            results::writeItemAnalysisCsv(results::ItemAnalysis{}, path);
            return;
        case Writer::PdfEachSet: {
            PdfDocuments docs({path}, QStringLiteral("Unit 1"));
            onePage(docs.begin(1));
            docs.finish(1, true);
            docs.commit();
            return;
        }
        case Writer::PdfOneFile: {
            PdfFileDocuments doc(path, QStringLiteral("Unit 1"));
            onePage(doc.begin(1));
            doc.finish(1, true);
            doc.commit();
            return;
        }
        }
    }
};

// Restores the process's umask when it goes.
struct Umask {
    mode_t saved;
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }
};

} // namespace

class TestProgramFileWrites : public QObject {
    Q_OBJECT

private slots:
    // A write that finds the disk full or a sync that fails ends with the
    // file's name and the system's reason; the old file stays byte for byte
    // (or, where there was none, none appears) and no temporary file is left.
    void failedStepKeepsOldFile_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasOld");
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");

        const struct {
            const char* label;
            Writer writer;
            const char* name;
            bool hasOld;
        } writers[] = {
            {"settings", Writer::Settings, "Tobrin.ini", true},
            {"preferences", Writer::Prefs, "tbopt.dat", true},
            {"new preferences", Writer::Prefs, "tbopt.dat", false},
            {"word list", Writer::WordList, "personal-words.txt", true},
            {"password", Writer::Password, "instructor.pwd", true},
            {"first password", Writer::FirstPassword, "instructor.pwd", false},
            {"item analysis", Writer::ItemAnalysisCsv, "items.csv", true},
            {"PDF of each set", Writer::PdfEachSet, "unit-set1.pdf", true},
            {"PDF of every set", Writer::PdfOneFile, "unit.pdf", true},
        };
        for (const auto& w : writers) {
            QTest::addRow("%s: write", w.label)
                << w.writer << QString::fromLatin1(w.name) << w.hasOld << Step::Write << ENOSPC
                << QStringLiteral("No space left on device");
            QTest::addRow("%s: sync", w.label)
                << w.writer << QString::fromLatin1(w.name) << w.hasOld << Step::Sync << EIO
                << QStringLiteral("Input/output error");
        }
    }
    void failedStepKeepsOldFile() {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        QFETCH(bool, hasOld);
        QFETCH(Step, step);
        QFETCH(int, error);
        QFETCH(QString, reason);

        Fixture f;
        const QString path = f.out() + QLatin1Char('/') + name;
        if (hasOld)
            test::putFile(path, kOld);
        const QStringList before = test::folderEntries(f.out());

        QString message;
        {
            test::FaultyFileCalls faults(step, error);
            try {
                f.write(writer, path);
            } catch (const DbError& e) {
                message = e.message();
            }
            QVERIFY(faults.hits() > 0);
        }
        QCOMPARE(message, QStringLiteral("Could not write \"%1\": %2").arg(path, reason));
        QCOMPARE(test::fileBytes(path), hasOld ? kOld : QByteArray("<missing>"));
        QCOMPARE(test::folderEntries(f.out()), before);
    }

    // A program file kept elsewhere and linked in is written where it is kept:
    // the link stays a link, and nothing is left beside either name.
    void linkedProgramFileIsWrittenThrough_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QByteArray>("written"); // a part of the new contents
        QTest::newRow("settings") << Writer::Settings << QByteArray(" 0=/home/ames/unit 1.tbd\n");
        // Length 7, then the name.
        QTest::newRow("preferences") << Writer::Prefs << QByteArray("\x07\x00Ms Ames", 9);
        QTest::newRow("word list") << Writer::WordList << QByteArray("Tobrin\n");
        QTest::newRow("password") << Writer::Password << QByteArray("$argon2id$");
    }
    void linkedProgramFileIsWrittenThrough() {
        QFETCH(Writer, writer);
        QFETCH(QByteArray, written);
        Fixture f;
        const QString kept = f.root.filePath(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(kept));
        const QString real = kept + QStringLiteral("/real-file");
        test::putFile(real, kOld);
        const QString link = f.out() + QStringLiteral("/own-file");
        QVERIFY(QFile::link(real, link));

        f.write(writer, link);

        const QFileInfo info(link);
        QVERIFY(info.isSymLink());
        QCOMPARE(info.symLinkTarget(), real);
        const QByteArray now = test::fileBytes(real);
        QVERIFY2(now.contains(written), now.constData());
        QCOMPARE(test::folderEntries(f.out()), QStringList{QStringLiteral("own-file")});
        QCOMPARE(test::folderEntries(kept), QStringList{QStringLiteral("real-file")});
    }

    // Printing again to the same PDF file replaces the earlier one, which holds
    // bytes that are no text.
    void earlierPdfIsReplaced_data() {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("PDF of each set") << Writer::PdfEachSet;
        QTest::newRow("PDF of every set") << Writer::PdfOneFile;
    }
    void earlierPdfIsReplaced() {
        QFETCH(Writer, writer);
        Fixture f;
        const QString path = f.out() + QStringLiteral("/unit.pdf");
        f.write(writer, path);
        const QByteArray earlier = test::fileBytes(path);
        QVERIFY(earlier.startsWith("%PDF-") && earlier.contains('\0'));
        f.write(writer, path);
        QVERIFY(test::fileBytes(path).startsWith("%PDF-"));
        QCOMPARE(test::folderEntries(f.out()), QStringList{QStringLiteral("unit.pdf")});
    }

    // The password file is readable by every station that shares the folder
    // and writable by its owner only, whatever the umask.
    void passwordFileMode_data() {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("replacing") << Writer::Password;
        QTest::newRow("first") << Writer::FirstPassword;
    }
    void passwordFileMode() {
        QFETCH(Writer, writer);
        Fixture f;
        const QString path = f.out() + QStringLiteral("/instructor.pwd");
        {
            const Umask mask(077);
            f.write(writer, path);
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0644);
    }
};

QTEST_MAIN(TestProgramFileWrites)
#include "tst_programfilewrites.moc"
