/*
 * Drives the print options window Frmopts through its own widgets and checks what lands in the
 * preferences file. A typical test builds a Fixture, opens the window, edits boxes, clicks Update
 * or Cancel, and then reads the file back through PrefsRecord or as raw bytes. Messages go to the
 * fixture's scripted ui, so a test can count them and compare their text. Whatever has to be on
 * disk, or changed in the paths, must be in place before open(), because the window reads the file
 * as it opens.
 */
#include "authoring/Frmopts.h"
#include "data/PrefsRecord.h"
#include "support/AppFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDirs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace tobrin;
using tobrin::test::ScriptedInteraction;
using tobrin::test::TempAppDirs;
using tobrin::test::text;

namespace {

struct Fixture : test::AppFixture {
    // Destroyed before the state and ui it was built on, since those belong to the base class.
    std::unique_ptr<Frmopts> w;

    Fixture() {}
    QString prefsFile() const { return state.paths.prefsRecord(); }
    // Makes the new window first and deletes the previous one on assignment. The new one loads the
    // file afresh, so a second open() shows what is on disk and not what was left in the old
    // widgets.
    void open() {
        w = std::make_unique<Frmopts>(state, ui);
        w->show();
    }
    QStringList fontList() const {
        QStringList out;
        for (int i = 0; i < w->List1->count(); ++i)
            out << w->List1->item(i)->text();
        return out;
    }
    // Gives a null string when nothing is selected. Comparing it with QString() works for empty
    // names too, as null and empty QStrings are equal.
    QString selectedFont() const {
        const auto s = w->List1->selectedItems();
        return s.isEmpty() ? QString() : s.first()->text();
    }
};

// A preferences record written field by field, as another program may have left it.
void appendText(QByteArray& out, const QByteArray& bytes) {
    // A text is a 16-bit little-endian byte count followed by the bytes, with no terminator: "mc"
    // becomes 02 00 6d 63. The cast limits one text to 32767 bytes.
    char len[2];
    qToLittleEndian<qint16>(static_cast<qint16>(bytes.size()), len);
    out.append(len, 2).append(bytes);
}
// Numbers take two bytes, low byte first: 11 becomes 0b 00 and -1 becomes ff ff.
void appendInt(QByteArray& out, qint16 v) {
    char buf[2];
    qToLittleEndian<qint16>(v, buf);
    out.append(buf, 2);
}

} // namespace

// Qt Test runs the private slots as tests. The slot ending in _data is not a test: it fills the
// rows for the test of the same name, which then runs once per row.
class TestFrmopts : public QObject {
    Q_OBJECT
private slots:
    void withoutFileOpensEmptyAndUpdateCreatesIt();
    void valuesRoundTrip();
    void instructorNameHoldsThirtyCharacters();
    void nothingWrittenOnBadFontSizeOrFailedWrite_data();
    void nothingWrittenOnBadFontSizeOrFailedWrite();
    void reservedTextAndTrailingBytesSurviveUpdate();
    void unreadableFileShowsTextAndCloses();
};

void TestFrmopts::withoutFileOpensEmptyAndUpdateCreatesIt() {
    Fixture f;
    QVERIFY(!QFile::exists(f.prefsFile()));
    f.open();
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Tobrin Print Options:  Preferences"));
    QVERIFY(f.w->isModal());
    QVERIFY(!(f.w->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(f.w->chkPerf[0]->objectName(), QStringLiteral("chkPerf(0)"));
    QCOMPARE(f.w->chkPerf[0]->text(), QStringLiteral("Do Not Display Thumbnail View of Picture"));
    QCOMPARE(f.w->chkPerf[1]->text(), QStringLiteral("Do Not Display Test List per Question"));
    QVERIFY(f.w->findChild<QLabel*>(QStringLiteral("lblPerf"))->text() ==
            QString::fromLatin1(Frmopts::kPerformanceNote));

    for (QLineEdit* box : {f.w->txtInst, f.w->txtmcsi, f.w->txttfsi, f.w->txtsesi})
        QCOMPARE(box->text(), QString());
    // The size starts as a digit and not as an empty box, so an untouched window can be updated;
    // an empty size would be refused.
    QCOMPARE(f.w->txtFontsize->text(), QStringLiteral("0"));
    // The order matters as well: valuesRoundTrip picks Times New Roman as item 1.
    QCOMPARE(f.fontList(),
             (QStringList{QStringLiteral("Arial"), QStringLiteral("Times New Roman")}));
    QCOMPARE(f.selectedFont(), QString());
    QVERIFY(!f.w->chkPerf[0]->isChecked() && !f.w->chkPerf[1]->isChecked());

    // Cancel writes nothing; Update creates the file.
    f.w->cmdCancel->click();
    QVERIFY(!f.w->isVisible());
    QVERIFY(!QFile::exists(f.prefsFile()));
    f.open();
    f.w->cmdUpdate->click();
    QVERIFY(!f.w->isVisible());
    QVERIFY(QFile::exists(f.prefsFile()));
    const PrefsRecord r = PrefsRecord::load(f.prefsFile());
    // An untouched window must write the same fields as a default record: "0" goes back to the
    // number 0, and no selection becomes an empty font name.
    QVERIFY(r.sameFields(PrefsRecord{}));
    QVERIFY(f.ui.calls.isEmpty());
}

void TestFrmopts::valuesRoundTrip() {
    Fixture f;
    f.open();
    // The accented letters show that the name survives being encoded and decoded, not just plain
    // ASCII.
    f.w->txtInst->setText(QStringLiteral("Mrs. Émilie Lefèvre"));
    f.w->List1->item(1)->setSelected(true);
    f.w->txtFontsize->setText(QStringLiteral("14"));
    f.w->txtmcsi->setText(QStringLiteral("Circle the best answer."));
    f.w->txttfsi->setText(QStringLiteral("Write T or F."));
    f.w->txtsesi->setText(QStringLiteral("Answer in full sentences."));
    f.w->chkPerf[0]->setChecked(true);
    f.w->cmdUpdate->click();
    QVERIFY(!f.w->isVisible());

    const PrefsRecord r = PrefsRecord::load(f.prefsFile());
    QCOMPARE(r.instructorName, QStringLiteral("Mrs. Émilie Lefèvre"));
    QCOMPARE(r.fontName, QStringLiteral("Times New Roman"));
    QCOMPARE(r.fontSize, qint16(14));
    QCOMPARE(r.mcInstructions, QStringLiteral("Circle the best answer."));
    QCOMPARE(r.tfInstructions, QStringLiteral("Write T or F."));
    QCOMPARE(r.saInstructions, QStringLiteral("Answer in full sentences."));
    // A checked box is stored as -1 and an unchecked one as 0, so code that tests for 1 would miss
    // it.
    QCOMPARE(r.noThumbnail, qint16(-1));
    QCOMPARE(r.noTestList, qint16(0));

    // Opened again, the window shows what was stored.
    f.open();
    QCOMPARE(f.w->txtInst->text(), QStringLiteral("Mrs. Émilie Lefèvre"));
    QCOMPARE(f.selectedFont(), QStringLiteral("Times New Roman"));
    QCOMPARE(f.w->txtFontsize->text(), QStringLiteral("14"));
    QVERIFY(f.w->chkPerf[0]->isChecked());
    QVERIFY(!f.w->chkPerf[1]->isChecked());
    // Clearing everything stores the clear flags and no font.
    f.w->List1->clearSelection();
    f.w->chkPerf[0]->setChecked(false);
    f.w->chkPerf[1]->setChecked(true);
    f.w->cmdUpdate->click();
    const PrefsRecord again = PrefsRecord::load(f.prefsFile());
    QCOMPARE(again.fontName, QString());
    QCOMPARE(again.noThumbnail, qint16(0));
    QCOMPARE(again.noTestList, qint16(-1));
}

void TestFrmopts::instructorNameHoldsThirtyCharacters() {
    Fixture f;
    f.open();
    const QString thirty = QStringLiteral("Professor Abcdefghij Klmnopqrs");
    QCOMPARE(thirty.size(), 30);
    // Typed key by key, as a user would. The name is 9 + 1 + 10 + 1 + 9 = 30 characters, so the X
    // is the 31st and must be dropped.
    QTest::keyClicks(f.w->txtInst, thirty + QStringLiteral("X"));
    QCOMPARE(f.w->txtInst->text(), thirty);
    // The box opens with "0" in it. Without clearing it first, the two-character limit would leave
    // "01" instead of "12".
    f.w->txtFontsize->clear();
    QTest::keyClicks(f.w->txtFontsize, QStringLiteral("123"));
    QCOMPARE(f.w->txtFontsize->text(), QStringLiteral("12"));
    QTest::keyClicks(f.w->txtmcsi, QString(51, QLatin1Char('m')));
    QCOMPARE(f.w->txtmcsi->text().size(), 50);
    f.w->cmdUpdate->click();
    QCOMPARE(PrefsRecord::load(f.prefsFile()).instructorName, thirty);
}

void TestFrmopts::nothingWrittenOnBadFontSizeOrFailedWrite_data() {
    QTest::addColumn<QString>("fontSize");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("message"); // empty: any text
    // The bad sizes fit in the two characters the box takes, so setText() puts them in whole and
    // the message can quote them unchanged.
    QTest::newRow("letters") << "ab" << false
                             << "Type mismatch: \"ab\" is not a whole number (Font Size).";
    QTest::newRow("empty") << "" << false
                           << "Type mismatch: \"\" is not a whole number (Font Size).";
    QTest::newRow("fraction") << "1." << false
                              << "Type mismatch: \"1.\" is not a whole number (Font Size).";
    // The size is valid here, which leaves the write as the step that fails. The wording of that
    // failure is not fixed, hence the empty message.
    QTest::newRow("unwritable place") << "12" << true << "";
}

void TestFrmopts::nothingWrittenOnBadFontSizeOrFailedWrite() {
    QFETCH(QString, fontSize);
    QFETCH(bool, unwritable);
    QFETCH(QString, message);
    Fixture f;
    // Changed before open(), so that the window and prefsFile() use the same place. Linux lets no
    // folder be created under /proc, not even by root, so the write fails whoever runs the test.
    if (unwritable)
        f.state.paths.dataDir = QStringLiteral("/proc/tobrin-no-such-folder");
    f.open();
    f.w->txtInst->setText(QStringLiteral("Kept in the box"));
    f.w->txtFontsize->setText(fontSize);
    f.w->cmdUpdate->click();

    QCOMPARE(f.ui.messages().size(), 1);
    if (!message.isEmpty())
        QCOMPARE(f.ui.lastMessage(), message);
    QCOMPARE(f.ui.calls.first().icon, UserInteraction::Icon::Critical);
    QVERIFY(!QFile::exists(f.prefsFile()));
    // A refused update must leave the window open with the typed text, so the user can correct it
    // and try again.
    QVERIFY(f.w->isVisible());
    QCOMPARE(f.w->txtInst->text(), QStringLiteral("Kept in the box"));
}

void TestFrmopts::reservedTextAndTrailingBytesSurviveUpdate() {
    Fixture f;
    // The byte e9 is é in Latin-1 but is not valid UTF-8 when followed by a space. Decoding and
    // rewriting it as UTF-8 would change the stored bytes.
    const QByteArray reserved("Caf\xe9 reserved"); // an old 8-bit text
    QByteArray old;
    appendText(old, reserved);
    appendText(old, QByteArray("A rather long instructor name, truly")); // over 30: kept whole
    appendText(old, QByteArray("Arial"));
    appendInt(old, 11);
    appendText(old, QByteArray("mc"));
    appendText(old, QByteArray("tf"));
    appendText(old, QByteArray("sa"));
    appendInt(old, -1);
    appendInt(old, -1);
    old.append("TRAILING-BYTES");
    {
        // The inner block ends the QFile's life, which flushes and closes it before the window
        // reads the file.
        QDir().mkpath(f.state.paths.dataDir);
        QFile file(f.prefsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }

    f.open();
    // This name has 36 characters. The limit of 30 holds for typing and must not cut a longer name
    // that was loaded; a plain maximum length on the box would do so.
    QCOMPARE(f.w->txtInst->text(), QStringLiteral("A rather long instructor name, truly"));
    QCOMPARE(f.selectedFont(), QStringLiteral("Arial"));
    QCOMPARE(f.w->txtFontsize->text(), QStringLiteral("11"));
    QVERIFY(f.w->chkPerf[0]->isChecked() && f.w->chkPerf[1]->isChecked());
    f.w->txtInst->setText(QStringLiteral("Bob"));
    f.w->cmdUpdate->click();
    QVERIFY(!f.w->isVisible());

    QFile file(f.prefsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    // The old file has 92 bytes: a 78-byte record and 14 behind it. "Bob" is 33 bytes shorter than
    // the old name, so the new record needs just 45, yet the file keeps its size.
    QCOMPARE(now.size(), old.size());                       // never shortened
    QVERIFY(now.startsWith(old.left(2 + reserved.size()))); // the reserved text, byte for byte
    QVERIFY(now.endsWith("TRAILING-BYTES"));
    // Decoding has to stop after the last field and accept the bytes that follow it.
    const PrefsRecord r = PrefsRecord::decode(now);
    QCOMPARE(r.reserved, QStringLiteral("Café reserved"));
    QCOMPARE(r.instructorName, QStringLiteral("Bob"));
    QCOMPARE(r.fontName, QStringLiteral("Arial"));
    QCOMPARE(r.fontSize, qint16(11));
    QCOMPARE(r.saInstructions, QStringLiteral("sa"));
    QCOMPARE(r.noThumbnail, qint16(-1));
}

void TestFrmopts::unreadableFileShowsTextAndCloses() {
    Fixture f;
    QVERIFY(QDir().mkpath(f.prefsFile())); // a folder where the file should be
    f.open();
    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY(f.ui.lastMessage().contains(f.prefsFile()));
    // Retried while events are processed, because the window may close only once the event loop
    // runs, after show() has returned.
    QTRY_VERIFY(!f.w->isVisible());
}

// Supplies main() with the QApplication that widgets need. The moc include below is required
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFrmopts)
#include "tst_frmopts.moc"
