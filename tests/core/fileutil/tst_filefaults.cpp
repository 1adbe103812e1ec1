/*
 * Checks what is left on disk when a job that puts a finished file in place fails or is refused,
 * and what it may replace when it succeeds. Fixture builds a small bank, a results database and an
 * empty folder "out"; Fixture::run turns a Job into one library call and lets its DbError through
 * to the test. The tests run that call under an injected fault, an awkward target name or a real
 * size limit, then look at the message, the bytes and the folder entries. The umask, the file size
 * limit and the signal handler belong to the whole process, so the tests that change them put them
 * back.
 */
#include "data/AppPaths.h"
#include "data/AtomicFile.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Schema.h"
#include "exams/TestTextFile.h"
#include "fileutil/Backup.h"
#include "fileutil/QuestionInterchange.h"
#include "results/Exports.h"
#include "support/AppFixture.h"
#include "support/FaultyFileCalls.h"
#include "support/FileBytes.h"
#include "support/ResultsData.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tobrin;
using Step = test::FaultyFileCalls::Step;

namespace {

// Every job that puts a finished file in place.
enum class Job { Gift, MoodleXml, Aiken, StudentCsv, TestTab, TestText, BackupOver, BackupNew };

// Plain text, because a target that holds something else is refused before it is replaced (see the
// "binary file" rows).
const QByteArray kOld = "old contents\n";

// A bank of two multiple-choice questions in test "Unit 1", and a results
// database with takings of student "js" and test "Unit 1"; the jobs write
// into the folder "out".
struct Fixture {
    test::AppFixture app;
    QString bank;
    QString results;
    QString out;

    // Both database handles are locals of the constructor, so they are gone before a test reads
    // the files' bytes or starts a job.
    Fixture() {
        bank = app.newBank(QStringLiteral("bank.tbd"));
        Database db = questionbank::open(bank);
        db.write([&] {
            for (int i = 1; i <= 2; ++i)
                db.exec(
                    QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, "
                                   "QType, R1, R2) VALUES (?, ?, 'yes', 'no', 'A', 'mc', 1, 2)"),
                    {i, QStringLiteral("Question %1?").arg(i)});
            // The questions were inserted with DBQ 1 and 2 by hand, so the bank's last number has
            // to be set to match.
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 2"));
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Unit 1')"));
            // The Aiken job exports the test by name, so both questions must be linked to it.
            db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (1, 'Unit 1'), "
                                   "(2, 'Unit 1')"));
        });
        results = app.dirs.file(QStringLiteral("tbstudnt.sdb"));
        createDatabaseFile(results, SchemaKind::Results);
        Database r = Database::open(results, DbKind::Shared);
        test::ResultsData::fill(r);
        out = app.dirs.file(QStringLiteral("out"));
        // The folder starts empty and the results database lies outside it, so whatever
        // outEntries() lists later was put there by the test or left by the job.
        QDir().mkpath(out);
    }

    QStringList outEntries() const { return test::folderEntries(out); }

    // Nothing is caught here: a DbError reaches the calling test, which needs its message. The
    // caller also prepares the target, so BackupOver expects an old backup there already and
    // BackupNew a free name.
    void run(Job job, const QString& target) {
        using interchange::Format;
        switch (job) {
        case Job::Gift:
            fileutil::exportQuestions(bank, target, Format::Gift);
            return;
        case Job::MoodleXml:
            fileutil::exportQuestions(bank, target, Format::MoodleXml);
            return;
        case Job::Aiken:
            fileutil::exportQuestions(bank, target, Format::Aiken, QStringLiteral("Unit 1"));
            return;
        case Job::StudentCsv: {
            // Opened for this one job and closed on return, so the test can compare the file's
            // bytes afterwards.
            Database r = Database::open(results, DbKind::Shared);
            results::writeStudentExport(r, QStringLiteral("js"), target,
                                        results::ExportFormat::Csv);
            return;
        }
        case Job::TestTab: {
            Database r = Database::open(results, DbKind::Shared);
            results::writeTestExport(r, QStringLiteral("Unit 1"), target,
                                     results::ExportFormat::TabDelimited);
            return;
        }
        case Job::TestText:
            testtext::write(target, QByteArray("Unit 1\n\n1. Question 1?\n"));
            return;
        case Job::BackupOver:
            fileutil::backupOver(bank, target);
            return;
        case Job::BackupNew:
            fileutil::backupToNew(bank, target);
            return;
        }
    }
};

} // namespace

class TestFileFaults : public QObject {
    Q_OBJECT

private slots:
    // A step that fails ends the job with the file's name and the system's
    // reason; the old file stays byte for byte and no temporary file is left.
    // A folder that cannot be synced after the rename is reported as well,
    // though the new file then already has the name.
    void failedStep_data() {
        QTest::addColumn<Job>("job");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected"); // %1: the target's path
        QTest::addColumn<bool>("keepsOld");
        // With 0 the first such step fails; with 1 the first goes through and the second fails.
        QTest::addColumn<int>("passes"); // times the step succeeds before it fails

        const QString noSpace = QStringLiteral("Could not write \"%1\": No space left on device");
        const QString ioError = QStringLiteral("Could not write \"%1\": Input/output error");
        const QString crossDevice =
            QStringLiteral("Could not write \"%1\": Invalid cross-device link");
        const struct {
            const char* label;
            Job job;
            const char* name;
        } writers[] = {
            {"GIFT", Job::Gift, "out.gift"},
            {"Moodle XML", Job::MoodleXml, "out.xml"},
            {"Aiken", Job::Aiken, "out.txt"},
            {"student export, CSV", Job::StudentCsv, "student.csv"},
            {"test export, tab-delimited", Job::TestTab, "test.txt"},
            {"test text file", Job::TestText, "unit.txt"},
        };
        for (const auto& w : writers) {
            // Fills the first two columns; the caller streams the other five in the order of the
            // addColumn calls above.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", w.label, what)
                       << w.job << QString::fromLatin1(w.name);
            };
            row("write") << Step::Write << ENOSPC << noSpace << true << 0;
            row("sync") << Step::Sync << EIO << ioError << true << 0;
            row("rename") << Step::Rename << EXDEV << crossDevice << true << 0;
            // The folder is synced after the rename, so the new contents are already in place when
            // this fails, hence keepsOld is false.
            row("folder sync") << Step::FolderSync << EIO << ioError << false << 0;
        }
        QTest::newRow("backup over a backup: rename")
            << Job::BackupOver << "old.tbd" << Step::Rename << EXDEV
            << "Cannot replace \"%1\": Invalid cross-device link" << true << 0;
        // Replacing a backup syncs the folder twice: once for the finished copy under its own
        // temporary name, once after that copy is renamed over the target. Here the first sync
        // fails, so the message says "create" and the old backup stays.
        QTest::newRow("backup over a backup: folder sync of the copy")
            << Job::BackupOver << "old.tbd" << Step::FolderSync << EIO
            << "Cannot create \"%1\": Input/output error" << true << 0;
        // Same step, but one pass lets the copy's sync through. The sync after the rename fails,
        // so the message says "replace" and the target already holds the new backup.
        QTest::newRow("backup over a backup: folder sync after the rename")
            << Job::BackupOver << "old.tbd" << Step::FolderSync << EIO
            << "Cannot replace \"%1\": Input/output error" << false << 1;
        // A backup to a new name uses the rename that refuses an existing target, so that is the
        // step to break. Nothing stood at the target, and the folder must end up empty again.
        QTest::newRow("backup to a new file: rename")
            << Job::BackupNew << "new.tbd" << Step::RenameNoReplace << EXDEV
            << "Cannot create \"%1\": Invalid cross-device link" << true << 0;
    }
    void failedStep() {
        QFETCH(Job, job);
        QFETCH(QString, name);
        QFETCH(Step, step);
        QFETCH(int, error);
        QFETCH(QString, expected);
        QFETCH(bool, keepsOld);
        QFETCH(int, passes);

        Fixture f;
        const QString target = f.out + QLatin1Char('/') + name;
        if (job == Job::BackupOver) {
            fileutil::backupToNew(f.bank, target);
            // The bank changes after its last backup.
            Database db = questionbank::open(f.bank);
            // Makes a new backup differ from the old one; otherwise the byte comparisons below
            // could not tell whether the file was replaced.
            db.exec(QStringLiteral("UPDATE Question SET Question = 'Changed?' WHERE DBQ = 1"));
        } else if (job != Job::BackupNew)
            test::putFile(target, kOld);
        const QByteArray old = test::fileBytes(target);
        const QStringList before = f.outEntries();

        QString message;
        {
            // The faults last only for this block, so the old backup above was made, and the
            // results below are read, with working file calls.
            test::FaultyFileCalls faults(step, error, passes);
            try {
                f.run(job, target);
            } catch (const DbError& e) {
                message = e.message();
            }
            // Proves that the job reached the step and the fault struck; without it a row could
            // name a step the job does not use.
            QVERIFY(faults.hits() > 0);
        }
        // A job that threw nothing leaves the message empty and fails here.
        QCOMPARE(message, expected.arg(target));
        // A forgotten temporary file would show up as an extra entry. The list differs from before
        // only if the folder was empty and the new file got its name before the failure.
        QCOMPARE(f.outEntries(), before.isEmpty() && !keepsOld ? QStringList{name} : before);
        if (keepsOld)
            QCOMPARE(test::fileBytes(target), old);
        else
            QVERIFY(test::fileBytes(target) != old);
    }

    // An output named by a link replaces the link itself: what the link leads
    // to (the results database, or a name in another folder) is never written.
    // A database named directly is refused. The new file's mode follows the umask.
    void linksAndDatabasesAreNeverWrittenThrough_data() {
        QTest::addColumn<Job>("job");
        QTest::addColumn<QString>("kind"); // "link to results", "dangling link", "results",
                                           // "binary file"
        const struct {
            const char* label;
            Job job;
        } jobs[] = {{"GIFT", Job::Gift},           {"Moodle XML", Job::MoodleXml},
                    {"Aiken", Job::Aiken},         {"student export", Job::StudentCsv},
                    {"test export", Job::TestTab}, {"test text file", Job::TestText}};
        for (const auto& j : jobs) {
            for (const char* kind : {"link to results", "dangling link", "results", "binary file"})
                QTest::addRow("%s, %s", j.label, kind) << j.job << QString::fromLatin1(kind);
        }
    }
    void linksAndDatabasesAreNeverWrittenThrough() {
        QFETCH(Job, job);
        QFETCH(QString, kind);
        Fixture f;
        // Taken before the job, since the student and test exports open this database themselves
        // and must leave its bytes alone too.
        const QByteArray resultsBefore = test::fileBytes(f.results);
        const QString elsewhere = f.app.dirs.file(QStringLiteral("elsewhere"));
        // Starts empty, so a job that wrote through the dangling link would leave "new.txt" here
        // and fail the last check.
        QVERIFY(QDir().mkpath(elsewhere));
        const QString link = f.out + QStringLiteral("/out.txt");

        if (kind == QLatin1String("results")) {
            try {
                f.run(job, f.results);
                // Reached only if the job threw nothing, which means the target was accepted.
                QFAIL("the results database was replaced");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(f.results) && e.message().contains(u"database"),
                         qPrintable(e.message()));
            }
        } else if (kind == QLatin1String("binary file")) {
            // Like the packed preferences record: bytes that are no text.
            const QString prefs = f.out + QStringLiteral("/tbopt.dat");
            const QByteArray packed("\x05\x00Arial\x0c\x00", 10);
            test::putFile(prefs, packed);
            try {
                f.run(job, prefs);
                QFAIL("a file that is no text was replaced");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(prefs) && e.message().contains(u"not a text file"),
                         qPrintable(e.message()));
            }
            QCOMPARE(test::fileBytes(prefs), packed);
            QCOMPARE(f.outEntries(), QStringList{QStringLiteral("tbopt.dat")});
        } else {
            QVERIFY(QFile::link(kind == QLatin1String("dangling link")
                                    ? elsewhere + QStringLiteral("/new.txt")
                                    : f.results,
                                link));
            // A mask of 027 takes write from the group and everything from others: 0666 becomes
            // 0640, the mode expected below. The usual 022 would give 0644, so a mode that ignored
            // the umask would be noticed.
            const mode_t mask = ::umask(027);
            try {
                f.run(job, link);
            } catch (...) {
                ::umask(mask);
                // No refusal is expected for a link, so the exception goes on and fails the test,
                // after the mask is back.
                throw;
            }
            ::umask(mask);
            const QFileInfo written(link);
            // Both halves are needed: isFile() follows links, so it would also be true for an
            // untouched link to the results database.
            QVERIFY(!written.isSymLink() && written.isFile());
            QVERIFY(test::fileBytes(link).size() > 0);
            QCOMPARE(int(QFile::permissions(link) & 0x7777),
                     int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                         QFileDevice::WriteUser | QFileDevice::ReadGroup));
            QCOMPARE(f.outEntries(), QStringList{QStringLiteral("out.txt")});
        }
        QCOMPARE(test::fileBytes(f.results), resultsBefore);
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    // No output replaces one of the program's own files, however it is named;
    // the file stays byte for byte and nothing is left beside it.
    void programFilesAreNeverReplaced_data() {
        QTest::addColumn<Job>("job");
        QTest::addColumn<QString>("way"); // how the output names the password file
        const struct {
            const char* label;
            Job job;
        } jobs[] = {{"GIFT", Job::Gift},
                    {"student export", Job::StudentCsv},
                    {"test text file", Job::TestText}};
        for (const auto& j : jobs) {
            for (const char* way :
                 {"by its name", "in capitals", "through a detour", "linked folder"})
                QTest::addRow("%s, %s", j.label, way) << j.job << QString::fromLatin1(way);
        }
    }
    void programFilesAreNeverReplaced() {
        QFETCH(Job, job);
        QFETCH(QString, way);
        Fixture f;
        const AppPaths& paths = f.app.dirs.paths;
        // The jobs are given nothing but paths, so the list of the program's own files has to be
        // registered before one runs.
        protectProgramFiles(paths.ownFiles());
        // The contents are plain text, so the check for files that are no text cannot be what
        // refuses the target.
        const QByteArray hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\n";
        test::putFile(paths.passwordFile(), hash);
        const QDir data(paths.dataDir);
        const QStringList before =
            data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        // Of the four spellings only the first matches the password file's path letter by letter.
        // The others differ in case, pass through "out/.." and "./", or go through a linked
        // folder, so comparing the strings alone would miss them.
        QString target;
        if (way == QLatin1String("by its name"))
            target = paths.passwordFile();
        else if (way == QLatin1String("in capitals"))
            target = paths.dataDir + QStringLiteral("/INSTRUCTOR.PWD");
        else if (way == QLatin1String("through a detour"))
            target = f.out + QStringLiteral("/../") + data.dirName() +
                     QStringLiteral("/./instructor.pwd");
        else {
            QVERIFY(QFile::link(paths.dataDir, f.out + QStringLiteral("/data link")));
            target = f.out + QStringLiteral("/data link/instructor.pwd");
        }
        try {
            f.run(job, target);
            QFAIL("the program's own file was replaced");
        } catch (const DbError& e) {
            // The message has to show the path as it was given, not the one it resolves to.
            QVERIFY2(e.message().contains(target) && e.message().contains(u"own files"),
                     qPrintable(e.message()));
        }
        QCOMPARE(test::fileBytes(paths.passwordFile()), hash);
        // Where case matters, "INSTRUCTOR.PWD" would be a second file beside the first, which the
        // byte comparison misses but this list shows.
        QCOMPARE(
            data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            before);
    }

    // A file replaced keeps who may read it: a results export kept private
    // stays private, whatever the umask.
    void replacedFileKeepsItsPermissions() {
        Fixture f;
        const QString target = f.out + QStringLiteral("/grades.csv");
        test::putFile(target, kOld);
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // With this mask a new file would get 0644, so a result of 0600 can only come from the
        // file that was replaced.
        const mode_t mask = ::umask(022);
        f.run(Job::StudentCsv, target);
        ::umask(mask);
        // Without a real replacement the old mode would still be there and the check below would
        // prove nothing.
        QVERIFY(test::fileBytes(target) != kOld);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    // A real limit on the size of files (the disk full from the program's
    // side): the write that crosses it fails, and the old file stays.
    void realSizeLimit_data() {
        QTest::addColumn<Job>("job");
        QTest::newRow("GIFT") << Job::Gift;
        QTest::newRow("test text file") << Job::TestText;
    }
    void realSizeLimit() {
        QFETCH(Job, job);
        Fixture f;
        const QString target = f.out + QStringLiteral("/limited.txt");
        test::putFile(target, kOld);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, which the
        // job can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Eight bytes are less than either job writes: the test text file has 23, so its write is
        // cut off inside the contents. Only the soft limit is lowered, so it can be raised again
        // without privileges.
        small.rlim_cur = 8;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            f.run(job, target);
        } catch (const DbError& e) {
            // Kept for later rather than compared here: a failed QCOMPARE returns from the
            // function and would leave the limit and the handler in place.
            message = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(message, QStringLiteral("Could not write \"%1\": File too large").arg(target));
        // The old file's 13 bytes are already over the limit, which stops writes but does not
        // shorten existing files.
        QCOMPARE(test::fileBytes(target), kOld);
        QCOMPARE(f.outEntries(), QStringList{QStringLiteral("limited.txt")});
    }
};

QTEST_GUILESS_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
