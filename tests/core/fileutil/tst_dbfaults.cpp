// The jobs that write whole database files (backups, compaction, imports into
// a new bank, a test copied into a bank) when the disk fails under them: the
// job fails with a message that names the user's file and says why, the old
// file and the source stay byte for byte, and nothing new is left behind.
#include "data/Database.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "fileutil/CsvImport.h"
#include "fileutil/QuestionInterchange.h"
#include "fileutil/TestCopy.h"
#include "support/AppFixture.h"
#include "support/BankFiles.h"
#include "support/FaultyFileCalls.h"
#include "support/FaultyVfs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <optional>

using namespace tobrin;
using Step = test::FaultyFileCalls::Step;
using Call = test::FaultyVfs::Call;

namespace {

enum class Job {
    BackupNew,      // runBackup to a name not taken
    BackupOver,     // runBackup over an old backup, the user answering Yes
    CompactNew,     // Database::compactInto a new file
    CompactInPlace, // the bank itself
    ImportGift,
    ImportCsv,
    ImportMoodle, // with a picture, which goes into "new pictures" beside the bank
    CopyTest,     // test "Unit 1" into an existing bank
};

// Which of the engine's calls fails: the first, one half-way through the job,
// or the last (counted on a run of the same job without faults).
enum class When { First, HalfWay, Last };

constexpr int kQuestions = 200;

using test::bankfiles::bytesOf;

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString questionText(int i) {
    return QStringLiteral("Question %1: ").arg(i) + QString(400, QLatin1Char('q'));
}

// Everything under `folder`, hidden files and folders too, by relative name:
// a file's bytes, "folder", or where a link leads (never followed).
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            entries[name] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            entries[name] = "folder";
        else
            entries[name] = bytesOf(path);
    }
    return entries;
}

// The folder "out" holds the source bank (kQuestions questions, all in test
// "Unit 1"), an old backup of it taken before question 1 changed, a bank
// "dest.tbd" of one question, and the same questions as GIFT, CSV and Moodle
// XML (the first with a picture). The results database lives elsewhere.
struct Fixture {
    test::AppFixture app;
    QString out;
    QString bank;
    QString oldBackup;
    QString dest;
    QString gift;
    QString csv;
    QString moodle;
    QString results;

    Fixture() {
        out = app.dirs.file(QStringLiteral("out"));
        QDir().mkpath(out);
        const QString shell = app.dirs.paths.templateShell();
        bank = out + QStringLiteral("/bank.tbd");
        questionbank::createFromShell(shell, bank);
        {
            Database db = questionbank::open(bank);
            db.write([&] {
                db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Unit 1')"));
                for (int i = 1; i <= kQuestions; ++i) {
                    db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, Correct, "
                                           "QType, R1, R2) VALUES (?, ?, 'yes', 'no', 'A', "
                                           "'mc', 1, 2)"),
                            {i, questionText(i)});
                    db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, "
                                           "'Unit 1')"),
                            {i});
                }
                db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ?"), {kQuestions});
            });
        }
        oldBackup = out + QStringLiteral("/old.tbd");
        fileutil::backupToNew(bank, oldBackup);
        {
            Database db = questionbank::open(bank);
            db.exec(QStringLiteral("UPDATE Question SET Question = 'Changed?' WHERE DBQ = 1"));
        }
        dest = out + QStringLiteral("/dest.tbd");
        questionbank::createFromShell(shell, dest);
        {
            Database db = questionbank::open(dest);
            db.write([&] {
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, R1, R2) VALUES (1, "
                                       "'Already here?', 1, 2)"));
                db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = 1"));
            });
        }

        QByteArray giftText;
        QByteArray csvText;
        QByteArray moodleText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
        for (int i = 1; i <= kQuestions; ++i) {
            const QByteArray q = questionText(i).toUtf8();
            giftText += q + " {=yes ~no}\n\n";
            csvText += "\"" + q + "\",yes,no,,,,A,,,,mc,0,,0,0\n";
            moodleText +=
                "<question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA[" + q;
            if (i == 1)
                moodleText += "<img src=\"@@PLUGINFILE@@/dot.png\">";
            moodleText += "]]></text>";
            if (i == 1)
                moodleText += "<file name=\"dot.png\" path=\"/\" encoding=\"base64\">"
                              "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4Dw"
                              "ABBAEAwS2OUAAAAABJRU5ErkJggg==</file>";
            moodleText += "</questiontext><single>true</single>"
                          "<answer fraction=\"100\"><text>yes</text></answer>"
                          "<answer fraction=\"0\"><text>no</text></answer></question>\n";
        }
        moodleText += "</quiz>\n";
        gift = out + QStringLiteral("/questions.gift");
        put(gift, giftText);
        csv = out + QStringLiteral("/questions.csv");
        put(csv, csvText);
        moodle = out + QStringLiteral("/questions.xml");
        put(moodle, moodleText);
        results = app.dirs.paths.resultsDb();
    }

    // The file the job writes, as the user names it.
    QString targetOf(Job job) const {
        switch (job) {
        case Job::BackupOver:
            return oldBackup;
        case Job::CompactInPlace:
            return bank;
        case Job::CopyTest:
            return dest;
        default:
            return out + QStringLiteral("/new.tbd");
        }
    }

    void run(Job job, const QString& target) {
        using interchange::Format;
        const QString shell = app.dirs.paths.templateShell();
        switch (job) {
        case Job::BackupNew:
        case Job::BackupOver:
            app.ui.answer(UserInteraction::Answer::Yes);
            fileutil::runBackup(app.ui, bank, target);
            return;
        case Job::CompactNew:
            Database::compactInto(bank, target);
            return;
        case Job::CompactInPlace:
            fileutil::compactInPlace(target);
            return;
        case Job::ImportGift:
            fileutil::importQuestions(gift, Format::Gift, shell, target);
            return;
        case Job::ImportCsv:
            fileutil::importCsv(csv, shell, target);
            return;
        case Job::ImportMoodle:
            fileutil::importQuestions(moodle, Format::MoodleXml, shell, target);
            return;
        case Job::CopyTest:
            fileutil::copyTest(bank, QStringLiteral("Unit 1"), target);
            return;
        }
    }
};

// The engine's calls of the kind `call` on matching files that `job` makes
// when nothing fails; -1 when the job fails all the same.
int callsOf(Job job, Call call, const QRegularExpression& files) {
    Fixture f;
    test::FaultyVfs counting(call, 0, files);
    try {
        f.run(job, f.targetOf(job));
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(e.message()));
        return -1;
    }
    return counting.calls();
}

} // namespace

class TestDbFaults : public QObject {
    Q_OBJECT

private slots:
    void failureLeavesEverythingAsItWas_data() {
        QTest::addColumn<Job>("job");
        // The step of putting the finished copy in place that fails (with
        // EXDEV for a rename, EIO else), or None for one of the engine's calls:
        QTest::addColumn<Step>("step");
        QTest::addColumn<Call>("call");
        QTest::addColumn<When>("when");
        QTest::addColumn<QString>("files");    // the engine's files counted; empty: all
        QTest::addColumn<QString>("expected"); // %1: the target as given

        const QString diskFull = QStringLiteral("Could not write \"%1\": the disk is full.");
        const QString ioError = QStringLiteral(
            "Could not write \"%1\": the disk reported an error (input/output error).");
        const QString syncFailed = QStringLiteral("Cannot create \"%1\": Input/output error");
        const QString notCreated =
            QStringLiteral("Cannot create \"%1\": Invalid cross-device link");
        const QString notReplaced =
            QStringLiteral("Cannot replace \"%1\": Invalid cross-device link");
        const QString all;
        const QString journal = QStringLiteral("-journal$");
        const QString destBank = QStringLiteral("/dest\\.tbd$");

        const struct {
            const char* label;
            Job job;
            bool replaces; // renames a finished copy over the user's file
        } builders[] = {
            {"backup to a new file", Job::BackupNew, false},
            {"backup over an old backup", Job::BackupOver, true},
            {"compact into a new file", Job::CompactNew, false},
            {"compact in place", Job::CompactInPlace, true},
            {"GIFT import", Job::ImportGift, false},
            {"CSV import", Job::ImportCsv, false},
            {"Moodle XML import with a picture", Job::ImportMoodle, false},
        };
        for (const auto& b : builders) {
            const auto engine = [&](const char* what, When when) {
                QTest::addRow("%s: %s", b.label, what)
                    << b.job << Step::None << Call::Write << when << all << diskFull;
            };
            const auto step = [&](const char* what, Step s, const QString& expected) {
                QTest::addRow("%s: %s", b.label, what)
                    << b.job << s << Call::Write << When::First << all << expected;
            };
            engine("disk full at the first write", When::First);
            engine("disk full half-way", When::HalfWay);
            step("sync of the copy", Step::Sync, syncFailed);
            step("rename of the copy", Step::RenameNoReplace, notCreated);
            step("folder sync after the copy's rename", Step::FolderSync, syncFailed);
            if (b.replaces)
                step("rename over the file", Step::Rename, notReplaced);
        }

        const auto copy = [](const char* what) -> QTestData& {
            return QTest::addRow("copy a test into a bank: %s", what)
                   << Job::CopyTest << Step::None;
        };
        copy("disk full at the first write") << Call::Write << When::First << all << diskFull;
        copy("disk full half-way") << Call::Write << When::HalfWay << all << diskFull;
        copy("disk full on the journal's last write")
            << Call::Write << When::Last << journal << diskFull;
        copy("disk full on the bank's last write")
            << Call::Write << When::Last << destBank << diskFull;
        copy("first sync") << Call::Sync << When::First << all << ioError;
        copy("sync of the bank after its pages were written")
            << Call::Sync << When::Last << destBank << ioError;
    }

    void failureLeavesEverythingAsItWas() {
        QFETCH(Job, job);
        QFETCH(Step, step);
        QFETCH(Call, call);
        QFETCH(When, when);
        QFETCH(QString, files);
        QFETCH(QString, expected);

        const QRegularExpression pattern(files);
        int nth = 1;
        if (step == Step::None && when != When::First) {
            const int calls = callsOf(job, call, pattern);
            QVERIFY2(calls >= (when == When::HalfWay ? 2 : 1), qPrintable(QString::number(calls)));
            nth = when == When::Last ? calls : calls / 2 + 1;
        }

        Fixture f;
        const QString target = f.targetOf(job);
        const auto before = snapshot(f.out);
        const QByteArray results = bytesOf(f.results);

        QString message;
        int hits = 0;
        {
            std::optional<test::FaultyVfs> disk;
            std::optional<test::FaultyFileCalls> steps;
            if (step == Step::None)
                disk.emplace(call, nth, pattern);
            else
                steps.emplace(step,
                              step == Step::Rename || step == Step::RenameNoReplace ? EXDEV : EIO);
            try {
                f.run(job, target);
            } catch (const DbError& e) {
                message = e.message();
            }
            hits = disk ? disk->hits() : steps->hits();
        }
        QCOMPARE(hits, 1);
        QCOMPARE(message, expected.arg(target));
        const auto after = snapshot(f.out);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + " changed"));
        QCOMPARE(bytesOf(f.results), results);
    }

    // A target that is a link, to the results database or dangling into
    // another folder: a backup replaces the link itself; every other job
    // refuses it. Either way the results database stays as it was and nothing
    // is made outside the folder of the name given.
    void linksAreNeverWrittenThrough_data() {
        QTest::addColumn<Job>("job");
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<QString>("expected"); // %1: the link, %2: where it leads; empty: replaced

        const QString exists = QStringLiteral("Cannot create \"%1\": the file already exists.");
        const struct {
            const char* label;
            Job job;
            QString expected;
        } jobs[] = {
            {"backup", Job::BackupNew, QString()},
            {"compact into a new file", Job::CompactNew, exists},
            {"compact in place", Job::CompactInPlace,
             QStringLiteral("Cannot compact \"%1\": it is a link. Compact the file it leads to "
                            "instead: \"%2\".")},
            {"GIFT import", Job::ImportGift, exists},
            {"CSV import", Job::ImportCsv, exists},
            {"Moodle XML import", Job::ImportMoodle, exists},
            {"copy a test into a bank", Job::CopyTest,
             QStringLiteral("Cannot copy the test into \"%1\": it is a link. Choose the file it "
                            "leads to instead: \"%2\".")},
        };
        for (const auto& j : jobs) {
            QTest::addRow("%s, link to the results database", j.label)
                << j.job << false << j.expected;
            QTest::addRow("%s, dangling link", j.label) << j.job << true << j.expected;
        }
    }

    void linksAreNeverWrittenThrough() {
        QFETCH(Job, job);
        QFETCH(bool, dangling);
        QFETCH(QString, expected);

        Fixture f;
        const QString elsewhere = f.app.dirs.file(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString leadsTo = dangling ? elsewhere + QStringLiteral("/new.tbd") : f.results;
        const QString link = f.out + QStringLiteral("/link.tbd");
        QVERIFY(QFile::link(leadsTo, link));
        const QByteArray results = bytesOf(f.results);
        const auto before = snapshot(f.out);

        QString message;
        try {
            f.run(job, link);
        } catch (const DbError& e) {
            message = e.message();
        }

        QCOMPARE(bytesOf(f.results), results);
        QVERIFY(QDir(elsewhere).isEmpty());
        auto after = snapshot(f.out);
        if (expected.isEmpty()) {
            QCOMPARE(message, QString());
            // The link itself is now the backup: the bank's questions.
            const QFileInfo written(link);
            QVERIFY(!written.isSymLink() && written.isFile());
            Database copy = questionbank::open(link);
            QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(),
                     kQuestions);
            QCOMPARE(copy.scalar(QStringLiteral("SELECT Question FROM Question WHERE DBQ = 1"))
                         .toString(),
                     QStringLiteral("Changed?"));
            after.remove(QStringLiteral("link.tbd"));
            auto expectedAfter = before;
            expectedAfter.remove(QStringLiteral("link.tbd"));
            QCOMPARE(after.keys(), expectedAfter.keys());
            QVERIFY(after == expectedAfter);
        } else {
            QCOMPARE(message, expected.contains(QLatin1String("%2")) ? expected.arg(link, leadsTo)
                                                                     : expected.arg(link));
            QCOMPARE(after.keys(), before.keys());
            QVERIFY(after == before);
        }
    }
};

QTEST_GUILESS_MAIN(TestDbFaults)
#include "tst_dbfaults.moc"
