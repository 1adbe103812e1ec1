// The pictures an import writes beside its new bank: what an import killed on
// the way leaves is cleared by the next one, and nothing that is not provably
// that import's is touched.
#include "data/DbError.h"
#include "fileutil/NewBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tobrin;
using tobrin::fileutil::ImportPictures;

namespace {

const QByteArray kPicture = QByteArrayLiteral("\x89PNG\r\n\x1a\n picture bytes");
const QByteArray kOwnPicture = QByteArrayLiteral("the teacher's own picture");

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An import that writes `names` into `folder` and is killed before it ends: a
// child process that leaves without running any clean-up.
void killedImport(const QString& folder, const QStringList& names) {
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            auto* pictures = new ImportPictures(folder);
            for (const QString& name : names)
                pictures->write(name, kPicture);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

} // namespace

class TestImportPictures : public QObject {
    Q_OBJECT

private slots:
    void killedImportIsClearedByTheNext_data() {
        QTest::addColumn<QStringList>("before"); // the teacher's own files, already there
        QTest::addColumn<QStringList>("killed"); // written by the killed import
        QTest::addColumn<QStringList>("after");  // the folder after the next import

        QTest::newRow("folder made by the killed import")
            << QStringList() << QStringList{QStringLiteral("pic.png"), QStringLiteral("map.png")}
            << QStringList{QStringLiteral("pic.png")};
        QTest::newRow("the teacher's folder")
            << QStringList{QStringLiteral("pic.png")} << QStringList{QStringLiteral("map.png")}
            << QStringList{QStringLiteral("pic (2).png"), QStringLiteral("pic.png")};
        QTest::newRow("killed import's copy beside the teacher's picture")
            << QStringList{QStringLiteral("pic.png")} << QStringList{QStringLiteral("pic.png")}
            << QStringList{QStringLiteral("pic (2).png"), QStringLiteral("pic.png")};
    }

    void killedImportIsClearedByTheNext() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, killed);
        QFETCH(QStringList, after);

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("biology pictures"));
        if (!before.isEmpty())
            QVERIFY(QDir().mkdir(folder));
        for (const QString& name : before)
            writeFile(folder + u'/' + name, kOwnPicture);

        killedImport(folder, killed);
        QVERIFY(entries(folder).size() > before.size()); // the killed import's files are there

        {
            ImportPictures next(folder);
            next.write(QStringLiteral("pic.png"), kPicture);
            next.keep();
        }
        QCOMPARE(entries(folder), after);
        for (const QString& name : before)
            QCOMPARE(bytesOf(folder + u'/' + name), kOwnPicture);
    }

    // A failed import removes what it wrote, the folder it made included, and
    // leaves the rest.
    void failedImportLeavesNothingOfItsOwn() {
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("made pictures"));
        {
            ImportPictures failed(made);
            failed.write(QStringLiteral("pic.png"), kPicture);
        }
        QVERIFY(!QFileInfo::exists(made));

        const QString found = dir.filePath(QStringLiteral("found pictures"));
        QVERIFY(QDir().mkdir(found));
        writeFile(found + QStringLiteral("/pic.png"), kOwnPicture);
        {
            ImportPictures failed(found);
            QCOMPARE(QFileInfo(failed.write(QStringLiteral("pic.png"), kPicture)).fileName(),
                     QStringLiteral("pic (2).png"));
        }
        QCOMPARE(entries(found), QStringList{QStringLiteral("pic.png")});
    }

    // While an import runs, another into the same folder leaves its pictures
    // alone; and a record that is not one of ours removes nothing.
    void onlyAnUnheldRecordOfOursIsActedOn() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("biology pictures"));
        {
            ImportPictures running(folder);
            running.write(QStringLiteral("pic.png"), kPicture);
            QVERIFY(fileutil::removeUnfinishedImportPictures(folder).isEmpty());
            ImportPictures second(folder);
            QVERIFY_THROWS_EXCEPTION(DbError, second.write(QStringLiteral("map.png"), kPicture));
            QVERIFY(QFileInfo::exists(folder + QStringLiteral("/pic.png")));
            running.keep();
        }
        QCOMPARE(entries(folder), QStringList{QStringLiteral("pic.png")});

        // A file of that name that does not start as our record does.
        writeFile(folder + QStringLiteral("/.tobrin-import-pictures"), "folder made\npic.png\n");
        QVERIFY(fileutil::removeUnfinishedImportPictures(folder).isEmpty());
        // Our record never reaches outside the folder.
        writeFile(dir.filePath(QStringLiteral("outside.png")), kOwnPicture);
        writeFile(folder + QStringLiteral("/.tobrin-import-pictures"),
                  "Tobrin import pictures\nfolder found\n../outside.png\npic.png\n");
        QCOMPARE(fileutil::removeUnfinishedImportPictures(folder).size(), 2);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("outside.png"))));
        QVERIFY(entries(folder).isEmpty());
        QVERIFY(QFileInfo(folder).isDir()); // found, not made: it stays
    }
};

QTEST_GUILESS_MAIN(TestImportPictures)
#include "tst_importpictures.moc"
