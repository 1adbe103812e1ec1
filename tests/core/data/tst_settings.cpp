/*
 * Checks how preferences, the recent-files list and the instructor password are kept on disk,
 * using real files in a temporary folder. The helpers lay out raw bytes by hand instead of going
 * through the classes under test, so an error shared by a reader and its writer still shows. The
 * usual path is to write bytes, load them, change something, save, then compare both the raw file
 * and a second load. The tests share one temporary directory and stay apart through different file
 * names, so a new test needs a name of its own.
 */
#include "data/DbError.h"
#include "data/InstructorPassword.h"
#include "data/PrefsRecord.h"
#include "data/RecentFiles.h"
#include "formats/IniFile.h"
#include "formats/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace tobrin;

namespace {

// WriteOnly truncates, so an earlier file of that name is replaced. QVERIFY returns from this
// helper alone: after a failed open the calling test still runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text is stored as a 16-bit length, low byte first, then the bytes with no terminator: "sys"
// becomes 03 00 73 79 73. The length counts bytes, not characters, and has to fit in 16 bits.
QByteArray field(const QByteArray& s) {
    const auto n = static_cast<quint16>(s.size());
    return QByteArray(1, char(n & 0xff)) + QByteArray(1, char(n >> 8)) + s;
}

// Low byte first, negatives in two's complement: 14 gives 0E 00 and -1 gives FF FF.
QByteArray int16(qint16 v) {
    const auto u = static_cast<quint16>(v);
    return QByteArray(1, char(u & 0xff)) + QByteArray(1, char(u >> 8));
}

// A record as another writer laid it out, followed by bytes past its end.
QByteArray sampleRecord() {
    // The order of the fields is the file format. The two closing numbers are the flags: -1 reads
    // as set for hideThumbnail(), 0 as clear for hideTestList(). The record takes 103 bytes and
    // the 14 trailing ones bring the array to 117, figures that the tests on kept bytes depend on.
    return field("sys") + field("Dr. Ann Whitfield") + field("Arial") + int16(14) +
           field("Circle the best answer.") + field("Mark T or F.") +
           field("Answer in full sentences.") + int16(-1) + int16(0) + QByteArray("TRAILING-BYTES");
}

// Fills slots from 0 upwards without promote(), so expected lists do not depend on the rule being
// tested. An empty string stands for an empty slot.
RecentFiles recent(const QStringList& entries) {
    RecentFiles r;
    for (int i = 0; i < entries.size(); ++i)
        r.set(i, entries.at(i));
    return r;
}

} // namespace

// m_tmp removes its folder with the contents when the test object is destroyed, so the tests do
// not delete their files themselves.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private slots:
    // Saving an unchanged record over its own file must reproduce it byte for byte, including the
    // bytes past the record, which are not part of any field compared here.
    void prefsRecordRoundTripsByteExact() {
        const QString file = m_tmp.filePath(QStringLiteral("tbopt.dat"));
        writeAll(file, sampleRecord());
        const PrefsRecord r = PrefsRecord::load(file);
        QCOMPARE(r.reserved, QStringLiteral("sys"));
        QCOMPARE(r.instructorName, QStringLiteral("Dr. Ann Whitfield"));
        QCOMPARE(r.fontName, QStringLiteral("Arial"));
        QCOMPARE(r.fontSize, qint16(14));
        QCOMPARE(r.saInstructions, QStringLiteral("Answer in full sentences."));
        QVERIFY(r.hideThumbnail());
        QVERIFY(!r.hideTestList());
        r.save(file);
        QCOMPARE(readAll(file), sampleRecord());
    }

    // "Bo" is 15 bytes shorter than the old name, so the new record ends at byte 88 instead of
    // 103. The save overwrites those 88 bytes in place and leaves the other 29 as they were: 15
    // from the end of the old record and the 14 trailing ones.
    void shorterInstructorNameKeepsTheOldTrailingBytes() {
        const QString file = m_tmp.filePath(QStringLiteral("shorter.dat"));
        writeAll(file, sampleRecord());
        PrefsRecord r = PrefsRecord::load(file);
        r.instructorName = QStringLiteral("Bo");
        r.fontSize = 9;
        r.save(file);

        const QByteArray bytes = readAll(file);
        const QByteArray expectedHead = field("sys") + field("Bo") + field("Arial") + int16(9) +
                                        field("Circle the best answer.") + field("Mark T or F.") +
                                        field("Answer in full sentences.") + int16(-1) + int16(0);
        QCOMPARE(bytes.size(), sampleRecord().size()); // never shortened
        QCOMPARE(bytes.left(expectedHead.size()), expectedHead);
        QCOMPARE(bytes.mid(expectedHead.size()), sampleRecord().mid(expectedHead.size()));

        const PrefsRecord again = PrefsRecord::load(file);
        // The leftovers of the longer record now follow the new one directly; decoding has to stop
        // after the last flag and not be misled by them.
        QVERIFY(again.sameFields(r));
    }

    // Damaged or short input is not an error: fields that are complete keep their values, and from
    // the first incomplete one on the defaults remain.
    void prefsRecordReadsWhatItCan_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("instructor");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("empty file") << QByteArray() << QString() << 0;
        // Six bytes are the length, which promises 13, and "Ann " alone. A cut text is dropped
        // whole, not returned in part.
        QTest::newRow("cut inside a text")
            << (field("") + field("Ann Whitfield").left(6)) << QString() << 0;
        // One byte of the two-byte size is there, so the size stays 0 while the name before it is
        // kept.
        QTest::newRow("cut after the font")
            << (field("") + field("Ann") + field("Arial") + QByteArray(1, 12))
            << QStringLiteral("Ann") << 0;
        // The length says 65535 with three bytes left. The literal is split because "abc" are hex
        // digits and would be taken into the \xff escape.
        QTest::newRow("length past the end")
            << (field("") + QByteArray("\xff\xff", 2) + "abc") << QString() << 0;
        // The bytes E9 and FC are not valid UTF-8 where they stand, so the text is read as
        // Windows-1252.
        QTest::newRow("Windows-1252 text")
            << (field("") + field("Jos\xe9 M\xfcller") + field("") + int16(10))
            << QStringLiteral("José Müller") << 10;
        QTest::newRow("UTF-8 text")
            << (field("") + field("José") + field("") + int16(11)) << QStringLiteral("José") << 11;
    }
    void prefsRecordReadsWhatItCan() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, instructor);
        QFETCH(int, fontSize);
        const PrefsRecord r = PrefsRecord::decode(bytes);
        QCOMPARE(r.instructorName, instructor);
        QCOMPARE(int(r.fontSize), fontSize);
        // None of the rows reaches the flags, so both must read as clear.
        QVERIFY(!r.hideThumbnail() && !r.hideTestList());
    }

    // Loading a missing file gives a default record instead of an exception, and the first save
    // creates the file.
    void missingPrefsFileReadsEmptyAndIsCreatedOnSave() {
        const QString file = m_tmp.filePath(QStringLiteral("absent.dat"));
        PrefsRecord r = PrefsRecord::load(file);
        QVERIFY(r.sameFields(PrefsRecord{}));
        r.instructorName = QStringLiteral("Ms. Ngata");
        r.noTestList = -1;
        r.save(file);
        QVERIFY(PrefsRecord::load(file).sameFields(r));
    }

    // The list has five slots, and a promoted path goes to slot 0. A path already present leaves
    // its old slot, so the entries above it move down by one and those below stay: promoting c in
    // a b c d e gives c a b d e. A path not yet listed moves them all down, and a fifth entry
    // drops out.
    void recentListUpdateRule_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        const QString a = "/a.tbd", b = "/b.tbd", c = "/c.tbd", d = "/d.tbd", e = "/e.tbd",
                      n = "/new.tbd";
        QTest::newRow("empty list") << QStringList{} << n << QStringList{n, "", "", "", ""};
        QTest::newRow("new path pushes the fifth out")
            << QStringList{a, b, c, d, e} << n << QStringList{n, a, b, c, d};
        QTest::newRow("third moves to the top")
            << QStringList{a, b, c, d, e} << c << QStringList{c, a, b, d, e};
        QTest::newRow("head stays") << QStringList{a, b, c} << a << QStringList{a, b, c, "", ""};
        QTest::newRow("fifth moves to the top")
            << QStringList{a, b, c, d, e} << e << QStringList{e, a, b, c, d};
        // Paths differing in case count as different files, so "/A.tbd" is added beside "/a.tbd".
        QTest::newRow("comparison is exact")
            << QStringList{a, b} << "/A.tbd" << QStringList{"/A.tbd", a, b, "", ""};
        QTest::newRow("four entries fill the fifth")
            << QStringList{a, b, c, d} << e << QStringList{e, a, b, c, d};
    }
    void recentListUpdateRule() {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        RecentFiles r = recent(before);
        r.promote(path);
        QCOMPARE(r, recent(after));
    }

    void recentListReadsAndWritesTheSettingsFile() {
        const QString ini = m_tmp.filePath(QStringLiteral("Tobrin.ini"));
        QVERIFY(RecentFiles::load(ini).paths().isEmpty()); // no file
        // Loading must not create the file as a side effect.
        QVERIFY(!QFile::exists(ini));

        // The section name in mixed case, blanks around a key and mixed line ends must all be
        // accepted. The value "none" marks an empty slot and is not a path.
        writeAll(ini, "; kept comment\n[other]\nkey=value\n\n[FileSec]\n 0 =/home/t/x & y.tbd\r\n"
                      "1=/home/t/one.tbd\n 2=none\n");
        RecentFiles r = RecentFiles::load(ini);
        QCOMPARE(r.paths(), (QStringList{"/home/t/x & y.tbd", "/home/t/one.tbd"}));
        QCOMPARE(r.at(2), QString());
        QCOMPARE(r.at(4), QString());

        r.promote(QStringLiteral("/home/t/new.tbd"));
        r.save(ini);
        const QString written = QString::fromUtf8(readAll(ini));
        QVERIFY(written.contains(QStringLiteral("; kept comment")));
        QVERIFY(written.contains(QStringLiteral("key=value")));
        // Entries are written with one blank before the key and none around the equals sign,
        // whatever the line looked like before. Lines outside the section survive.
        QVERIFY(written.contains(QStringLiteral(" 0=/home/t/new.tbd")));
        QCOMPARE(RecentFiles::load(ini), r);
    }

    void unreadableSettingsFileGivesAnEmptyList() {
        const QString ini = m_tmp.filePath(QStringLiteral("garbage.ini"));
        // The explicit length is needed because the first byte is NUL; without it the array would
        // end there and the file would be empty. The section header has no closing bracket and the
        // "=" lines have no key.
        writeAll(ini, QByteArray("\x00\xff\xfe[filesec\n=\n===\n\x01\x02", 16));
        QVERIFY(RecentFiles::load(ini).paths().isEmpty());
        QVERIFY(RecentFiles::load(m_tmp.filePath(QStringLiteral("a-folder-not-a-file/")))
                    .paths()
                    .isEmpty());
    }

    // Names are matched without regard to blanks or case, but a value is returned with its blanks,
    // since they may belong to a path.
    void iniKeysAndSectionsIgnoreBlanksAndCase() {
        const QString path = m_tmp.filePath(QStringLiteral("keys.ini"));
        writeAll(path, "[ Sec ]\n  Name  =  value one \n");
        IniFile ini = IniFile::load(path);
        QCOMPARE(ini.value(QStringLiteral("sec"), QStringLiteral("name")),
                 QStringLiteral("  value one "));
        QCOMPARE(ini.value(QStringLiteral("sec"), QStringLiteral("other"), QStringLiteral("none")),
                 QStringLiteral("none"));
        ini.setValue(QStringLiteral("SEC"), QStringLiteral("NAME"), QStringLiteral("two"));
        ini.setValue(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("v"));
        // Changing a value rewrites its line in place with the key as the caller spelled it, and
        // the section header keeps its own spelling. A new section goes to the end after an empty
        // line.
        QCOMPARE(ini.lines(), (QStringList{"[ Sec ]", "NAME=two", "", "[new]", "k=v"}));
    }

    // Opening a FIFO can block and /dev/zero has no end, so the kind of file has to be checked
    // before it is opened or read.
    void prefsRecordRefusesWhatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void prefsRecordRefusesWhatIsNotAFile() {
        QFETCH(QString, kind);
        const QString file = m_tmp.filePath(QStringLiteral("odd-%1.dat").arg(kind));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        else
            QVERIFY(QDir().mkpath(file));

        // Refused at once, with a message naming the file; nothing waits on a
        // FIFO that no one writes (the test would hang), nothing reads /dev/zero.
        for (const bool saving : {false, true}) {
            try {
                if (saving)
                    PrefsRecord().save(file);
                else
                    PrefsRecord::load(file);
                QFAIL("not refused");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(QLatin1Char('"') + file + QLatin1Char('"')),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(QStringLiteral("not an ordinary file")),
                         qPrintable(e.message()));
            }
        }
        // The refused save must not have replaced the object with an ordinary file. Each line
        // applies to one kind and passes for the others.
        const QFileInfo info(file);
        QVERIFY(kind != QLatin1String("zero") || info.isSymLink());
        QVERIFY(kind != QLatin1String("folder") || info.isDir());
        QVERIFY(kind != QLatin1String("fifo") || (!info.isFile() && !info.isDir()));
    }

    void hugePrefsFileIsReadAndWrittenOnlyWhereTheRecordIs() {
        // 300 MB, sparse: the record at the start, a marker at the very end.
        const QString file = m_tmp.filePath(QStringLiteral("huge.dat"));
        const qint64 size = 300LL * 1024 * 1024;
        writeAll(file, sampleRecord());
        {
            // ReadWrite keeps the record just written, where WriteOnly would truncate it. The
            // block closes the file, and so flushes the marker, before load() opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(size));
            QVERIFY(f.seek(size - 4));
            QCOMPARE(f.write("TAIL"), 4);
        }

        PrefsRecord r = PrefsRecord::load(file);
        QCOMPARE(r.instructorName, QStringLiteral("Dr. Ann Whitfield"));
        QCOMPARE(r.fontSize, qint16(14));
        QVERIFY(r.hideThumbnail());
        r.instructorName = QStringLiteral("Mr. Okafor");
        r.save(file);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), size);
        // Reading kMaxBytes is enough to hold the record, so the test does not pull 300 MB into
        // memory either.
        const QByteArray head = f.read(PrefsRecord::kMaxBytes);
        QVERIFY(PrefsRecord::decode(head).sameFields(r));
        // The old record's own tail and everything after it are untouched.
        const QByteArray old = sampleRecord();
        // The new name is 7 bytes shorter, so the record now ends at byte 96; the old trailing
        // text still starts at 103.
        QCOMPARE(head.mid(old.size() - 14, 14), QByteArray("TRAILING-BYTES"));
        QVERIFY(f.seek(size - 4));
        QCOMPARE(f.read(4), QByteArray("TAIL"));
    }

    void iniLinesAreDecodedOneByOne() {
        // One Windows-1252 line among UTF-8 ones, and all three kinds of line end.
        const QString ini = m_tmp.filePath(QStringLiteral("mixed.ini"));
        const QByteArray utf8a = "/home/t/caf\xc3\xa9 \xe2\x82\xac.tbd"; // café €
        const QByteArray latin = "/home/t/r\xe9sum\xe9.tbd";             // résumé, Windows-1252
        const QByteArray utf8b = "/home/t/na\xc3\xafve.tbd";             // naïve
        // The file ends its lines with CR LF, CR alone and LF. Decoding the file as a whole would
        // fail on the one Windows-1252 line and spoil the UTF-8 lines, so each line picks its
        // encoding.
        writeAll(ini, "; r\xc3\xa9sum\xc3\xa9\r\n[filesec]\r 0=" + utf8a + "\r\n 1=" + latin +
                          "\n 2=" + utf8b + "\r");

        RecentFiles r = RecentFiles::load(ini);
        QCOMPARE(r.paths(),
                 (QStringList{QString::fromUtf8(utf8a), QStringLiteral("/home/t/résumé.tbd"),
                              QString::fromUtf8(utf8b)}));

        r.promote(QString::fromUtf8(utf8b));
        r.save(ini);
        const QByteArray written = readAll(ini);
        // Promoting the third path moves the other two down a slot. The entries are written as
        // UTF-8 with LF, including the one that was read as Windows-1252.
        QVERIFY2(written.contains(" 0=" + utf8b + '\n'), written.constData());
        QVERIFY2(written.contains(" 1=" + utf8a + '\n'), written.constData());
        QVERIFY2(written.contains(" 2=/home/t/r\xc3\xa9sum\xc3\xa9.tbd\n"), written.constData());
        QVERIFY(
            written.startsWith("; r\xc3\xa9sum\xc3\xa9\n")); // an untouched line keeps its bytes
        // C3 83 is the UTF-8 form of U+00C3, which would appear if a C3 byte were read as
        // Windows-1252 and then encoded again.
        QVERIFY(!written.contains("\xc3\x83"));              // nothing encoded twice
        QCOMPARE(RecentFiles::load(ini), r);
    }

    // The file starts with a UTF-8 byte order mark, which must not hide the section header behind
    // it.
    void iniPathsKeepTheirBlanksAndNeverALineBreak() {
        const QString ini = m_tmp.filePath(QStringLiteral("blanks.ini"));
        // Blanks around the key do not count; those of the value are the path's.
        writeAll(ini,
                 "\xef\xbb\xbf[filesec]\n  0 = /home/t/lead.tbd\n 1=/home/t/trail.tbd  \n 2=   \n");
        RecentFiles r = RecentFiles::load(ini);
        QCOMPARE(r.at(0), QStringLiteral(" /home/t/lead.tbd"));
        QCOMPARE(r.at(1), QStringLiteral("/home/t/trail.tbd  "));
        QCOMPARE(r.at(2), QString()); // blank: no entry
        r.promote(QStringLiteral("/home/t/new.tbd"));
        r.save(ini);
        QCOMPARE(RecentFiles::load(ini), r);
        QCOMPARE(RecentFiles::load(ini).at(1), QStringLiteral(" /home/t/lead.tbd"));

        const QByteArray before = readAll(ini);
        // A line break would split one entry into two lines. promote() accepts such a path, but
        // save() throws before the file is touched. Working on a copy keeps r usable for the
        // second path.
        for (const QString& bad :
             {QStringLiteral("/home/t/two\nlines.tbd"), QStringLiteral("/home/t/cr\r.tbd")}) {
            QVERIFY(!RecentFiles::canHold(bad));
            RecentFiles withBreak = r;
            withBreak.promote(bad);
            QVERIFY_THROWS_EXCEPTION(DbError, withBreak.save(ini));
            QCOMPARE(readAll(ini), before);
        }
    }

    void removedRecentEntryLeavesTheFile() {
        const QString ini = m_tmp.filePath(QStringLiteral("remove.ini"));
        writeAll(ini, "[filesec]\n 0=/a.tbd\n 1=/gone.tbd\n 2=/c.tbd\n");
        RecentFiles r = RecentFiles::load(ini);
        r.remove(1);
        // Removing an entry closes the gap: "/c.tbd" moves from slot 2 to slot 1. The save must
        // then also clear the old line for slot 2, or the next load would find the path twice.
        QCOMPARE(r, recent({"/a.tbd", "/c.tbd"}));
        r.save(ini);
        QCOMPARE(RecentFiles::load(ini), r);
        r.remove(0);
        r.remove(0);
        r.save(ini); // the last entry gone: the file no longer names any
        QVERIFY(RecentFiles::load(ini).paths().isEmpty());
    }

    // Valid UTF-8 is taken as such, anything else as Windows-1252. E9 followed by a blank is not
    // valid UTF-8, so 80 and 96 in the same text become the euro sign and the en dash.
    void legacyTextDecoding() {
        QCOMPARE(text::decodeLegacy("caf\xc3\xa9"), QStringLiteral("café"));
        QCOMPARE(text::decodeLegacy("caf\xe9 \x80 \x96"), QStringLiteral("café € –"));
    }

    void instructorPasswordIsStoredOnlyAsASaltedHash() {
        // The cfg folder does not exist yet, so set() has to create it.
        const QString store = m_tmp.filePath(QStringLiteral("cfg/instructor.pwd"));
        InstructorPassword pw(store);
        QVERIFY(!pw.isSet());
        // With no password stored nothing verifies, not even an empty one.
        QVERIFY(!pw.verify(QString()));
        QVERIFY_THROWS_EXCEPTION(DbError, pw.set(QStringLiteral("abc")));
        pw.set(QStringLiteral("Sésame-42"));
        QVERIFY(pw.isSet());
        QVERIFY(pw.verify(QStringLiteral("Sésame-42")));
        QVERIFY(!pw.verify(QStringLiteral("sésame-42")));
        const QByteArray stored = readAll(store);
        // The prefix names the Argon2id algorithm in the hash's usual text form.
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains(QStringLiteral("Sésame-42").toUtf8()));
        // Readable by every station that shares the folder, written by its owner only.
        QCOMPARE(QFile::permissions(store) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::ReadGroup | QFileDevice::ReadOther);

        // The same password twice gives two different hashes (salted).
        pw.set(QStringLiteral("Sésame-42"));
        QVERIFY(readAll(store) != stored);
        QVERIFY(pw.verify(QStringLiteral("Sésame-42")));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
