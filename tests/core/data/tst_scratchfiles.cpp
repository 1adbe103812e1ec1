// The files the program makes carry its mark in the header, and the sweep of
// abandoned scratch files removes only files that carry it.
#include "data/AppPaths.h"
#include "data/AtomicFile.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"
#include "data/ScratchFiles.h"
#include "fileutil/NewBank.h"
#include "support/TestDirs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tobrin;

namespace {

// "TBRN" in ASCII read as one big-endian number: 0x54 0x42 0x52 0x4E.
constexpr qint64 kOurId = 84LL * 16777216 + 66 * 65536 + 82 * 256 + 78; // 1413632590

enum class Content {
    Text,
    PlainDatabase,
    MarkedDatabase,
    LinkToMarkedDatabase,
    KilledScratchFile, // as a process killed right after making its scratch file leaves it
    KilledExport,      // as a process killed while writing an export leaves its temporary file
};

// Bytes 68..71 of a file: where an SQLite header keeps the application id.
QByteArray idBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 72)
        return {};
    return f.readAll().mid(68, 4);
}

void makeDatabase(const QString& path, qint64 applicationId) {
    const QString name = QStringLiteral("fixture-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x)")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(applicationId)));
    }
    QSqlDatabase::removeDatabase(name);
}

// What a child process leaves beside `target` when `work` runs in it and it
// ends without any clean-up: the one file whose name starts ".TARGET.KIND-"
// (`kind`: "part", "tmp"). Returns its path.
QString leftByAKilledProcess(const QString& target, const char* kind,
                             const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {};
    const QFileInfo info(target);
    const QStringList made = info.dir().entryList(
        {u'.' + info.fileName() + u'.' + QLatin1String(kind) + QStringLiteral("-*")},
        QDir::Files | QDir::Hidden);
    return made.size() == 1 ? info.dir().filePath(made.first()) : QString();
}

// A scratch file for `target`, left by a process that ended before writing
// anything into it. Returns its path.
QString killedScratchFile(const QString& target) {
    return leftByAKilledProcess(target, "part", [&] {
        new ScratchFile(target, ScratchFile::Kind::Compaction); // never destroyed
    });
}

// The temporary file of an export to `target` whose process ended in the
// middle of writing it. Returns its path.
QString killedExport(const QString& target) {
    return leftByAKilledProcess(target, "tmp", [&] {
        auto* file = new AtomicFile(target); // never committed, never destroyed
        file->write("::Q1:: Half a question");
    });
}

bool keepsUserAttributes(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/attribute probe"));
    QFile(QFile::decodeName(probe)).open(QIODevice::WriteOnly);
    const bool kept = ::setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(QFile::decodeName(probe));
    return kept;
}

// True when the file carries no extended attribute of a user's.
bool hasNoUserAttributes(const QString& path) {
    char names[256] = {};
    return ::listxattr(QFile::encodeName(path).constData(), names, sizeof names) == 0;
}

void setAge(const QString& path, qint64 seconds) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                          QFileDevice::FileModificationTime));
}

// Takes away the mark, as in a file made before the program marked its files.
void unmark(const QString& path) {
    Database db = Database::open(path, DbKind::QuestionBank);
    db.exec(QStringLiteral("PRAGMA application_id = 0"));
}

} // namespace

class TestScratchFiles : public QObject {
    Q_OBJECT

private slots:
    void sweepRemovesOnlyOurOwnScratchFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Content>("content");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("sidecars");
        QTest::addColumn<bool>("removed");

        const qint64 old = 3600;
        const QStringList journals = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};
        QTest::newRow("another program's document")
            << QStringLiteral(".thesis.odt.part-0badc0de") << Content::Text << old << false
            << QStringList() << false;
        QTest::newRow("another program's database")
            << QStringLiteral(".ledger.db.new-0badc0de") << Content::PlainDatabase << old << false
            << journals << false;
        QTest::newRow("our compaction copy")
            << QStringLiteral(".bank.tbd.part-0123abcd") << Content::MarkedDatabase << old << false
            << journals << true;
        QTest::newRow("our new file")
            << QStringLiteral(".tbstudnt.sdb.new-89abcdef") << Content::MarkedDatabase << old
            << false << QStringList{QStringLiteral("-journal")} << true;
        QTest::newRow("ours, but just made")
            << QStringLiteral(".bank.tbd.part-22222222") << Content::MarkedDatabase << qint64(0)
            << false << QStringList() << false;
        QTest::newRow("ours, still being built")
            << QStringLiteral(".bank.tbd.part-11111111") << Content::MarkedDatabase << old << true
            << QStringList{QStringLiteral("-journal")} << false;
        QTest::newRow("a link to one of ours")
            << QStringLiteral(".link.tbd.part-33333333") << Content::LinkToMarkedDatabase << old
            << false << QStringList() << false;
        QTest::newRow("our compaction copy, killed before the engine wrote it")
            << QStringLiteral(".bank.tbd.part-44444444") << Content::KilledScratchFile << old
            << false << QStringList{QStringLiteral("-journal")} << true;
        QTest::newRow("our compaction copy, killed, just made")
            << QStringLiteral(".bank.tbd.part-55555555") << Content::KilledScratchFile << qint64(0)
            << false << QStringList() << false;
        QTest::newRow("another program's temporary text")
            << QStringLiteral(".notes.txt.tmp-0badc0de") << Content::Text << old << false
            << QStringList() << false;
        QTest::newRow("our export, killed while writing")
            << QStringLiteral(".out.gift.tmp-66666666") << Content::KilledExport << old << false
            << QStringList() << true;
        QTest::newRow("our export, killed, just made")
            << QStringLiteral(".out.gift.tmp-77777777") << Content::KilledExport << qint64(0)
            << false << QStringList() << false;
        QTest::newRow("a journal without its file")
            << QStringLiteral(".gone.tbd.part-00000001-wal") << Content::Text << old << false
            << QStringList() << false;
    }

    void sweepRemovesOnlyOurOwnScratchFiles() {
        QFETCH(QString, name);
        QFETCH(Content, content);
        QFETCH(qint64, age);
        QFETCH(bool, held);
        QFETCH(QStringList, sidecars);
        QFETCH(bool, removed);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        switch (content) {
        case Content::Text: {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Chapter one: the sources.\n");
            break;
        }
        case Content::PlainDatabase:
            makeDatabase(path, 0);
            break;
        case Content::MarkedDatabase:
            makeDatabase(path, kOurId);
            break;
        case Content::KilledScratchFile:
        case Content::KilledExport: {
            if (!keepsUserAttributes(dir.path()))
                QSKIP("This filesystem keeps no extended attributes: only the header can tell.");
            const QString made =
                content == Content::KilledExport
                    ? killedExport(dir.filePath(QStringLiteral("out.gift")))
                    : killedScratchFile(dir.filePath(QStringLiteral("bank.tbd")));
            QVERIFY(!made.isEmpty());
            QCOMPARE(QFileInfo(made).size() > 0, content == Content::KilledExport);
            QVERIFY(QFile::rename(made, path));
            break;
        }
        case Content::LinkToMarkedDatabase: {
            const QString target = dir.filePath(QStringLiteral("kept.tbd"));
            makeDatabase(target, kOurId);
            setAge(target, age);
            QVERIFY(QFile::link(target, path));
            break;
        }
        }
        if (content != Content::LinkToMarkedDatabase)
            setAge(path, age);
        for (const QString& suffix : sidecars) {
            QFile f(path + suffix);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("left over");
            f.close();
            setAge(path + suffix, age);
        }
        // A builder holds a lock on one byte of its file, far beyond its data.
        int lockFd = -1;
        if (held) {
            lockFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(lockFd >= 0);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0x40001000;
            lock.l_len = 1;
            QCOMPARE(::fcntl(lockFd, F_OFD_SETLK, &lock), 0);
        }

        const QStringList swept = removeAbandonedScratchFiles(dir.path());
        if (lockFd >= 0)
            ::close(lockFd);

        QStringList expectedSwept;
        for (const QString& suffix : QStringList{QString()} + sidecars) {
            QCOMPARE(QFileInfo(path + suffix).isSymLink() || QFileInfo::exists(path + suffix),
                     !removed);
            if (removed)
                expectedSwept << path + suffix;
        }
        QCOMPARE(QSet<QString>(swept.cbegin(), swept.cend()),
                 QSet<QString>(expectedSwept.cbegin(), expectedSwept.cend()));
        if (content == Content::LinkToMarkedDatabase)
            QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("kept.tbd"))));
    }

    // The next file written into a folder takes away what a killed export left
    // there; the finished file itself carries no mark of a scratch file.
    void nextExportSweepsAKilledOne() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!keepsUserAttributes(dir.path()))
            QSKIP("This filesystem keeps no extended attributes: only the header can tell.");
        const QString left = killedExport(dir.filePath(QStringLiteral("out.gift")));
        QVERIFY(!left.isEmpty());
        setAge(left, 3600);

        const QString next = dir.filePath(QStringLiteral("unit 2.txt"));
        writeFileAtomically(next, "Unit 2\n");
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(hasNoUserAttributes(next));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("unit 2.txt")});
    }

    void filesWeMakeCarryTheMark() {
        test::TempAppDirs dirs;
        bootstrapAppDirectory(dirs.paths);
        const QByteArray mark("TBRN");
        for (const QString& support :
             {dirs.paths.templateShell(), dirs.paths.resultsDb(), dirs.paths.fileOptionsDb()})
            QCOMPARE(idBytes(support), mark);

        const QString bank = dirs.file(QStringLiteral("biology.tbd"));
        questionbank::createFromShell(dirs.paths.templateShell(), bank);
        QCOMPARE(idBytes(bank), mark);
        QVERIFY(carriesApplicationId(bank));
        QVERIFY(hasNoUserAttributes(bank)); // what marked it as a scratch file is gone

        // A bank made before files were marked still opens, and its next
        // compaction carries the mark; the old file itself is not touched.
        const QString oldBank = dirs.file(QStringLiteral("old.tbd"));
        questionbank::createFromShell(dirs.paths.templateShell(), oldBank);
        unmark(oldBank);
        QCOMPARE(idBytes(oldBank), QByteArray(4, '\0'));
        QVERIFY(!carriesApplicationId(oldBank));
        QCOMPARE(questionbank::open(oldBank)
                     .scalar(QStringLiteral("SELECT count(*) FROM Question"))
                     .toInt(),
                 0);
        const QString compacted = dirs.file(QStringLiteral("old compacted.tbd"));
        Database::compactInto(oldBank, compacted);
        QCOMPARE(idBytes(compacted), mark);
        QCOMPARE(idBytes(oldBank), QByteArray(4, '\0'));

        // An import from an unmarked shell: its scratch copy carries the mark
        // before it is put in place, and so does the new bank.
        const QString oldShell = dirs.file(QStringLiteral("old shell.tpl"));
        QVERIFY(QFile::copy(dirs.paths.templateShell(), oldShell));
        unmark(oldShell);
        const QString imported = dirs.file(QStringLiteral("imported.tbd"));
        fileutil::NewBankContent content;
        content.count = 1;
        content.question = [](qint64) {
            fileutil::QuestionRow row;
            row.question = QStringLiteral("Which gas do plants take in?");
            return row;
        };
        QByteArray scratchMark;
        fileutil::buildNewBank(oldShell, imported, content, {}, QDateTime::currentDateTime(), [&] {
            const QStringList scratch =
                QDir(dirs.root.path())
                    .entryList({QStringLiteral(".imported.tbd.new-*")}, QDir::Files | QDir::Hidden);
            QCOMPARE(scratch.size(), 1);
            scratchMark = idBytes(dirs.file(scratch.first()));
        });
        QCOMPARE(scratchMark, mark);
        QCOMPARE(idBytes(imported), mark);
    }
};

QTEST_GUILESS_MAIN(TestScratchFiles)
#include "tst_scratchfiles.moc"
