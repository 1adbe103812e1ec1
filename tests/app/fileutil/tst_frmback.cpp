// The backup and compact window: its questions, messages and the path its
// open dialog keeps.
#include "data/QuestionBank.h"
#include "fileutil/Backup.h"
#include "fileutil/FrmBack.h"
#include "support/AppFixture.h"
#include "support/TestBank.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;
using Answer = UserInteraction::Answer;
using Kind = test::ScriptedInteraction::Kind;

namespace {

struct Fixture : test::AppFixture {
    QString bank;
    FrmBack w{state, ui};

    Fixture() {
        bank = newBank(QStringLiteral("biology.tbd"));
        test::fillBank(bank, 3, {{QStringLiteral("Unit 1"), {1, 2}}});
    }

    QByteArray bytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

class TestFrmBack : public QObject {
    Q_OBJECT
private slots:
    void backup_data();
    void backup();
    void cancelledDialogKeepsTheLastChoice();
    void compactFailureShowsTheTextAlone();
};

void TestFrmBack::backup_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("typed");     // empty: the input box is cancelled
    QTest::addColumn<int>("answer");        // to the overwrite question; -1 none asked
    QTest::addColumn<QStringList>("shown"); // messages after the question
    QTest::addColumn<bool>("written");

    QTest::newRow("new path") << false << "copy.tbd" << -1
                              << QStringList{text(fileutil::kBackupComplete)} << true;
    QTest::newRow("existing, Yes replaces silently")
        << true << "copy.tbd" << int(Answer::Yes) << QStringList{} << true;
    QTest::newRow("existing, No keeps the old file")
        << true << "copy.tbd" << int(Answer::No) << QStringList{text(fileutil::kBackupCancelled)}
        << false;
    QTest::newRow("cancelled input box") << false << "" << -1 << QStringList{} << false;
}

void TestFrmBack::backup() {
    QFETCH(bool, targetExists);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, written);

    Fixture f;
    const QString target = f.dirs.file(QStringLiteral("copy.tbd"));
    if (targetExists) {
        questionbank::createFromShell(f.state.paths.templateShell(), target);
        test::fillBank(target, 1, {});
    }
    const QByteArray before = f.bytes(target);

    f.ui.chooseOpen(f.bank);
    if (typed.isEmpty())
        f.ui.cancelInput();
    else
        f.ui.type(f.dirs.file(typed));
    if (answer >= 0)
        f.ui.answer(Answer(answer));
    f.w.cmdBack->click();

    QCOMPARE(f.ui.pending(), 0);
    QCOMPARE(f.ui.unscripted, QStringList{});
    const auto& calls = f.ui.calls;
    QCOMPARE(calls.at(0).text, text(FrmBack::kBackupTitle));
    QCOMPARE(calls.at(0).dir, f.state.paths.dataDir);
    QCOMPARE(calls.at(0).filters, QStringList{text(FrmBack::kBackupFilter)});
    QCOMPARE(calls.at(1).text, text(fileutil::kBackupPrompt));
    int next = 2;
    if (answer >= 0) {
        // The question is titled with the existing file's name.
        QCOMPARE(calls.at(next).text, text(fileutil::kOverwriteQuestion));
        QCOMPARE(calls.at(next).title, QStringLiteral("copy.tbd"));
        QCOMPARE(calls.at(next).buttons, UserInteraction::Buttons::YesNo);
        ++next;
    }
    QStringList after;
    for (int i = next; i < calls.size(); ++i)
        after << calls.at(i).text;
    QCOMPARE(after, shown);

    if (written) {
        QCOMPARE(test::bankRows(target), test::bankRows(f.bank));
    } else {
        QCOMPARE(f.bytes(target), before);
    }
}

void TestFrmBack::cancelledDialogKeepsTheLastChoice() {
    // Compact DB, with its dialog cancelled right after a backup, compacts the
    // file just backed up.
    Fixture f;
    const QStringList rows = test::bankRows(f.bank);
    f.ui.chooseOpen(f.bank).type(f.dirs.file(QStringLiteral("copy.tbd")));
    f.w.cmdBack->click();
    f.ui.clear();

    f.w.cmdRepair->click(); // the dialog finds no answer: cancelled
    QCOMPARE(f.ui.calls.at(0).kind, Kind::OpenFile);
    QCOMPARE(f.ui.calls.at(0).text, text(FrmBack::kCompactTitle));
    QCOMPARE(f.ui.calls.at(0).filters, QStringList{text(FrmBack::kCompactFilter)});
    QCOMPARE(f.ui.messages(), QStringList{text(fileutil::kCompactComplete)});
    QCOMPARE(f.w.chosenPath(), f.bank);
    QCOMPARE(test::bankRows(f.bank), rows);

    // The results database compacts the same way.
    f.ui.clear();
    f.ui.chooseOpen(f.state.paths.resultsDb());
    f.w.cmdRepair->click();
    QCOMPARE(f.ui.messages(), QStringList{text(fileutil::kCompactComplete)});
}

void TestFrmBack::compactFailureShowsTheTextAlone() {
    Fixture f;
    const QStringList rows = test::bankRows(f.bank);
    f.w.setRenameStep([](const QString&, const QString&) {
        throw DbError(QStringLiteral("No space left on device"));
    });
    f.ui.chooseOpen(f.bank);
    f.w.cmdRepair->click();
    QCOMPARE(f.ui.messages(), QStringList{QStringLiteral("No space left on device")});
    QCOMPARE(f.ui.calls.last().icon, UserInteraction::Icon::Critical);
    QCOMPARE(test::bankRows(f.bank), rows);

    // Nothing chosen at all: the engine's or system's text, no "Complete".
    FrmBack fresh(f.state, f.ui);
    f.ui.clear();
    fresh.cmdRepair->click();
    QCOMPARE(f.ui.messages().size(), 1);
    QVERIFY(f.ui.lastMessage() != text(fileutil::kCompactComplete));
}

QTEST_MAIN(TestFrmBack)
#include "tst_frmback.moc"
