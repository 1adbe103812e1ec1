// Windows that read the results or the file options when the results server is
// down: each says which server it could not reach, instead of showing an
// empty list as if there were nothing recorded.
#include "results/FrmStudinfo.h"
#include "results/FrmTestStats.h"
#include "support/AppFixture.h"
#include "testing/FrmPTOpt.h"
#include "testing/Seltest.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace tobrin;

class TestServerDown : public QObject {
    Q_OBJECT

private slots:
    void windowsNameTheServer_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("student information, its student list") << "studinfo";
        QTest::newRow("test reports, its test and student lists") << "teststats";
        QTest::newRow("test administration options, Get File") << "ptopt";
        QTest::newRow("test selection, choosing the file") << "seltest";
    }

    void windowsNameTheServer() {
        QFETCH(QString, window);
        test::AppFixture f;
        // A server whose socket folder does not exist: refused at once.
        const QString server = QStringLiteral("host=%1 dbname=tobrin user=room12")
                                   .arg(f.dirs.file(QStringLiteral("no-server-here")));
        f.state.paths.resultsServer = server;
        const QString bank = f.newBank();

        int listed = -1; // what the window's list shows after the failure
        if (window == QLatin1String("studinfo")) {
            FrmStudinfo w(f.state, f.ui);
            listed = w.cmbStudent->count();
        } else if (window == QLatin1String("teststats")) {
            FrmTestStats w(f.state, f.ui);
            listed = w.cmbTest->count();
        } else if (window == QLatin1String("ptopt")) {
            FrmPTOpt w(f.state, f.ui);
            f.ui.chooseOpen(bank);
            w.cmdOpen->click();
        } else {
            Seltest w(f.state, f.ui);
            f.ui.chooseOpen(bank);
            w.openFile();
            listed = w.List1->count();
        }

        QCOMPARE(f.ui.messages().size(), 1);
        const QString shown = f.ui.lastMessage();
        QVERIFY2(shown.contains(QLatin1Char('"') + server + QLatin1Char('"')), qPrintable(shown));
        QVERIFY(listed <= 0);
    }
};

QTEST_MAIN(TestServerDown)
#include "tst_serverdown.moc"
