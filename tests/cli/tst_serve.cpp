// tobrin-cli serve as a process: the address and join code it prints first,
// one line per event while browsers take the test, a clean stop on SIGTERM
// that finishes no taking, and its refusals.
#include "core/browser/SessionFixture.h"
#include "web/WebClient.h"

#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <csignal>

using namespace tobrin;
using test::HttpResult;
using test::WebClient;

namespace {

// The command running, its lines gathered as they come.
struct Serving {
    // The process writes into lines and partial from its signal, so a test must let the event loop
    // run, as the QTRY macros do, before it looks for new lines.
    QProcess process;
    QStringList lines;
    QByteArray partial;

    // Output can arrive cut anywhere, so text without its newline waits in partial. If "joined\tj"
    // comes first and "s\n" later, one line "joined\tjs" is added. The signal is connected before
    // the start, so no early output is missed.
    explicit Serving(const QStringList& args) {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            partial += process.readAllStandardOutput();
            qsizetype end = 0;
            while ((end = partial.indexOf('\n')) >= 0) {
                lines << QString::fromUtf8(partial.left(end));
                partial.remove(0, end + 1);
            }
        });
        process.start(QStringLiteral(TOBRIN_CLI), args);
    }
    // A failed check returns from the test early, with the server still running; killing it here
    // keeps it from outliving the test.
    ~Serving() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The value of the first line starting with `name` and a tab.
    QString value(const QString& name) const {
        // The tab is part of the match, so a name that is merely the beginning of another does not
        // match. A missing line gives an empty string.
        for (const QString& l : lines) {
            if (l.startsWith(name + QLatin1Char('\t')))
                return l.mid(name.size() + 1);
        }
        return {};
    }
};

QJsonObject choice(const QString& id, int question, const QString& letter) {
    return {{"id", id}, {"question", question}, {"choice", letter}};
}

} // namespace

class TestServe : public QObject {
    Q_OBJECT

    static QStringList args(const test::SessionFixture& f, const QStringList& more) {
        return QStringList{"serve", f.bank, "--data-dir", f.state.paths.dataDir} + more;
    }

private slots:
    // Follows one student from joining to finishing, then stops the server while a second is still
    // answering, and compares the printed lines with what was stored.
    void servesTheTestAndTellsEachEvent() {
        test::SessionFixture f;
        // Port 0 lets the system pick a free one, so the real port has to be read from the printed
        // address.
        Serving s(args(f, {"--test", "Unit 1", "--bind", "127.0.0.1", "--port", "0"}));
        // The address and join code are printed once the server is ready, so waiting for two lines
        // also waits for the start.
        QTRY_COMPARE_WITH_TIMEOUT(s.lines.size(), 2, 20000);
        QCOMPARE(s.lines.at(0).section('\t', 0, 0), QStringLiteral("address"));
        QCOMPARE(s.lines.at(1).section('\t', 0, 0), QStringLiteral("join code"));
        const QUrl url(s.value("address"));
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(url.port() > 0);
        const QString code = s.value("join code");
        QCOMPARE(code.size(), 6);
        QVERIFY(QString::fromUtf8(s.process.readAllStandardError()).contains("unencrypted"));

        WebClient js(url);
        // The join code is accepted in lower case too.
        QCOMPARE(js.post("/api/join", {{"code", code.toLower()}, {"id", "js"}}).status, 200);
        // value() gives an empty string while the line has not arrived, where at() would stop the
        // test on a missing index.
        QTRY_COMPARE(s.lines.value(2), QStringLiteral("joined\tjs"));
        QCOMPARE(js.post("/api/answer", choice("a1", 1, "B")).status, 200);
        // The browser answers by place in the test, 1, but the event names the question's own
        // number, 11, the same one that the stored response carries below.
        QTRY_COMPARE(s.lines.value(3), QStringLiteral("answered\tjs\t11"));
        const HttpResult end = js.post("/api/finish");
        QCOMPARE(end.status, 200);
        // 1 of 4 right.
        QTRY_COMPARE(s.lines.value(4), QStringLiteral("finished\tjs\t25"));

        // A taking still open when the server is stopped stays open.
        WebClient other(url);
        QCOMPARE(other.post("/api/join", {{"code", code}, {"id", "s01"}}).status, 200);
        QCOMPARE(other.post("/api/answer", choice("b1", 1, "A")).status, 200);
        // Two opening lines, three for js and two for s01 make seven. Waiting for them makes sure
        // the last answer was handled before the signal is sent.
        QTRY_COMPARE(s.lines.size(), 7);
        ::kill(static_cast<pid_t>(s.process.processId()), SIGTERM);
        QVERIFY(s.process.waitForFinished(10000));
        QCOMPARE(s.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(s.process.exitCode(), 0);
        // Nothing may follow these two lines: a "finished" line for s01 would mean that the stop
        // had closed the taking.
        QCOMPARE(s.lines.mid(5), (QStringList{"joined\ts01", "answered\ts01\t11"}));
        // Reads as questions, right answers and score: 4 asked, 1 right, 25.
        QCOMPARE(f.history("js"), QStringLiteral("4/1/25"));
        QCOMPARE(f.history("s01"), QString()); // not finished by the stop
        // The answer given before the stop is kept and already marked wrong, so the open taking
        // loses nothing.
        QCOMPARE(f.responses("s01"), QStringList{"11:A|N|"});
    }

    void anExamWithTheFilesOptions() {
        test::SessionFixture f;
        // Must be set before the server starts, so that the run finds the option in place.
        f.setOptions([](testing::FileOptsRow& o) { o.sScore = true; });
        Serving s(args(f, {"--test", "unit 1", "--exam", "--bind", "127.0.0.1"}));
        QTRY_COMPARE_WITH_TIMEOUT(s.lines.size(), 2, 20000);
        WebClient js(QUrl(s.value("address")));
        // The student is stored as js; another case of the ID still joins, and the events repeat
        // it as it was typed.
        js.post("/api/join", {{"code", s.value("join code")}, {"id", "JS"}});
        js.post("/api/answer", choice("a1", 1, "B"));
        const HttpResult end = js.post("/api/finish");
        // The score is hidden from the student, not from the instructor.
        QCOMPARE(end.view().value("result").toString(), QString());
        QTRY_COMPARE(s.lines.value(4), QStringLiteral("finished\tJS\t25"));
        // The --exam option has to reach the stored taking, not just the pages shown.
        QCOMPARE(f.results.scalar("SELECT typetest FROM test").toString(), QStringLiteral("Exam"));
        ::kill(static_cast<pid_t>(s.process.processId()), SIGTERM);
        QVERIFY(s.process.waitForFinished(10000));
        QCOMPARE(s.process.exitCode(), 0);
    }

    // Values that are malformed or incomplete on the command line end with 2; a well-formed
    // request that the bank cannot meet ends with 1.
    void refusals_data() {
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("a test the file does not have")
            << QStringList{"--test", "Unit 9", "--bind", "127.0.0.1"} << 1
            << "No Test has been selected, please select a test";
        QTest::newRow("no address") << QStringList{"--test", "Unit 1", "--bind", "nowhere"} << 2
                                    << "Not a network address: nowhere";
        // 80000 is above 65535, the highest TCP port.
        QTest::newRow("no port") << QStringList{"--test", "Unit 1", "--port", "80000"} << 2
                                 << "Not a port number: 80000";
        QTest::newRow("a certificate without its key")
            << QStringList{"--test", "Unit 1", "--tls-cert", "cert.pem"} << 2
            << "HTTPS needs both --tls-cert and --tls-key.";
    }

    void refusals() {
        QFETCH(QStringList, more);
        QFETCH(int, code);
        QFETCH(QString, message);
        test::SessionFixture f;
        QProcess p;
        p.start(QStringLiteral(TOBRIN_CLI), args(f, more));
        QVERIFY(p.waitForFinished(30000));
        // The whole error text is compared, so a refusal must come before the warning about
        // unencrypted traffic is printed.
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(), message);
        QCOMPARE(p.exitCode(), code);
        // Without an address or join code on standard output, a caller cannot take a refused run
        // for a started server.
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }

    void aPortInUseIsRefused() {
        test::SessionFixture f;
        // Holds the port until the end of the test, so it is still taken when the command tries to
        // listen.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(taken.serverPort());
        QProcess p;
        p.start(QStringLiteral(TOBRIN_CLI),
                args(f, {"--test", "Unit 1", "--bind", "127.0.0.1", "--port", port}));
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        // The system's own reason follows the colon and can differ between machines, so the check
        // stops there.
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .startsWith("Cannot serve on 127.0.0.1 port " + port + ": "));
    }
};

QTEST_GUILESS_MAIN(TestServe)
#include "tst_serve.moc"
