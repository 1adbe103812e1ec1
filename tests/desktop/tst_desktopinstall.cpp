// The desktop files as installed: each in its XDG place, and the .tbd type
// as the desktop's type database then sees it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kAppId = QStringLiteral("org.tobrin.Tobrin");

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The first bytes of an SQLite 3 database whose header carries
// `applicationId` (bytes 68 to 71, big-endian).
QByteArray sqliteHeader(const QByteArray& applicationId) {
    QByteArray header("SQLite format 3");
    header.append('\0');
    header.append(QByteArray(84, '\0'));
    header.replace(68, 4, applicationId);
    return header;
}

} // namespace

class TestDesktopInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filesInTheirPlaces_data();
    void filesInTheirPlaces();
    void bankType_data();
    void bankType();
    void bankByContent_data();
    void bankByContent();

private:
    QTemporaryDir m_prefix;
    QString m_share;
    QString m_sourceDir;
};

void TestDesktopInstall::initTestCase() {
    QVERIFY(m_prefix.isValid());
    m_share = m_prefix.filePath(QStringLiteral("share"));
    m_sourceDir = QStringLiteral(TOBRIN_DESKTOP_DIR);
    QVERIFY(QFileInfo(m_sourceDir).isDir());

    QProcess install;
    install.start(QStringLiteral(TOBRIN_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(TOBRIN_BUILD_DIR),
                   QStringLiteral("--component"), QStringLiteral("desktop"),
                   QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());

    // The desktop's type database is built from the installed package as a
    // system does it (when the tool is there; otherwise the package is read
    // directly). Only the temporary prefix and the system's own types count.
    qputenv("XDG_DATA_HOME", m_share.toUtf8());
    qputenv("XDG_DATA_DIRS", QByteArrayLiteral("/usr/local/share:/usr/share"));
    const QString mimeDir = m_share + QStringLiteral("/mime");
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!updater.isEmpty()) {
        QProcess update;
        update.start(updater, {mimeDir});
        QVERIFY(update.waitForFinished(120000));
        // It reports faults in a package on its error output, and goes on.
        const QByteArray faults = update.readAllStandardError();
        QVERIFY2(update.exitCode() == 0 && faults.isEmpty(), faults.constData());
    }
}

void TestDesktopInstall::filesInTheirPlaces_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("installed"); // under share/

    QTest::newRow("launcher") << kAppId + QStringLiteral(".desktop")
                              << QStringLiteral("applications/") + kAppId +
                                     QStringLiteral(".desktop");
    QTest::newRow("metainfo") << kAppId + QStringLiteral(".metainfo.xml")
                              << QStringLiteral("metainfo/") + kAppId +
                                     QStringLiteral(".metainfo.xml");
    QTest::newRow("file type") << kAppId + QStringLiteral(".mime.xml")
                               << QStringLiteral("mime/packages/") + kAppId +
                                      QStringLiteral(".xml");
    QTest::newRow("icon") << kAppId + QStringLiteral(".svg")
                          << QStringLiteral("icons/hicolor/scalable/apps/") + kAppId +
                                 QStringLiteral(".svg");
}

void TestDesktopInstall::filesInTheirPlaces() {
    QFETCH(QString, source);
    QFETCH(QString, installed);
    const QByteArray expected = bytesOf(m_sourceDir + u'/' + source);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(bytesOf(m_share + u'/' + installed), expected);
}

void TestDesktopInstall::bankType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("applicationId");
    QTest::addColumn<QString>("type");

    const QString bank = QStringLiteral("application/x-tobrin-bank");
    const QString database = QStringLiteral("application/vnd.sqlite3");
    const QByteArray none(4, '\0');
    const QByteArray ours("TBRN");
    // A bank made before the program marked its files is known by its name.
    QTest::newRow("an unmarked bank") << "biology.tbd" << none << bank;
    QTest::newRow("capital extension") << "BIOLOGY.TBD" << none << bank;
    QTest::newRow("a marked bank") << "biology.tbd" << ours << bank;
    // Other SQLite databases stay what they are.
    QTest::newRow("another database") << "places.sqlite3" << none << database;
    QTest::newRow("a database without extension") << "places" << none << database;
}

void TestDesktopInstall::bankType() {
    QFETCH(QString, name);
    QFETCH(QByteArray, applicationId);
    QFETCH(QString, type);

    // Each file is a database's first bytes, with or without the program's mark.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    write(path, sqliteHeader(applicationId));

    const QMimeDatabase db;
    const QMimeType found = db.mimeTypeForFile(path);
    QCOMPARE(found.name(), type);
    if (type == QLatin1String("application/x-tobrin-bank")) {
        QVERIFY(found.inherits(QStringLiteral("application/vnd.sqlite3")));
        QCOMPARE(found.comment(), QStringLiteral("Tobrin question bank"));
        QCOMPARE(found.iconName(), kAppId);
        QCOMPARE(found.suffixes(), QStringList{QStringLiteral("tbd")});
    }
}

void TestDesktopInstall::bankByContent_data() {
    QTest::addColumn<QByteArray>("applicationId");
    QTest::addColumn<QString>("type");

    QTest::newRow("the program's mark")
        << QByteArray("TBRN") << QStringLiteral("application/x-tobrin-bank");
    QTest::newRow("no mark") << QByteArray(4, '\0') << QStringLiteral("application/vnd.sqlite3");
    QTest::newRow("another program's id")
        << QByteArray("TBRM") << QStringLiteral("application/vnd.sqlite3");
}

// A file without extension is known by its content alone. Asked of GIO, which
// weighs the magic priorities of all type packages together as the type
// database defines; Qt 6.4 lets the last package read decide instead.
void TestDesktopInstall::bankByContent() {
    QFETCH(QByteArray, applicationId);
    QFETCH(QString, type);
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("biology"));
    write(path, sqliteHeader(applicationId));
    QProcess info;
    info.start(gio, {QStringLiteral("info"), QStringLiteral("-a"),
                     QStringLiteral("standard::content-type"), path});
    QVERIFY(info.waitForFinished(60000));
    QCOMPARE(info.exitCode(), 0);
    const QByteArray out = info.readAllStandardOutput();
    const qsizetype at = out.indexOf("standard::content-type:");
    QVERIFY2(at >= 0, out.constData());
    const QString found =
        QString::fromUtf8(out.mid(at + qstrlen("standard::content-type:")).split('\n').first())
            .trimmed();
    QCOMPARE(found, type);
}

QTEST_GUILESS_MAIN(TestDesktopInstall)
#include "tst_desktopinstall.moc"
