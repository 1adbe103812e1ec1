// A taking under a time limit over real HTTP: the reply carries the seconds
// left (none without a limit), and the server ends a taking whose time ran
// out without any request from its browser.
#include "BrowserServer.h"
#include "core/browser/SessionFixture.h"
#include "testing/TimeLimit.h"
#include "web/WebClient.h"

#include <QtTest>

#include <memory>

using namespace tobrin;
using namespace tobrin::browser;
using test::WebClient;

namespace {

// Runs a real server on the loopback over a session that reads the fixture's clock, so a test
// moves time by hand instead of waiting. The members' order matters: they are destroyed in
// reverse, so the server goes before the session it was built on.
struct Served : test::SessionFixture {
    std::unique_ptr<BrowserSession> session;
    std::unique_ptr<web::BrowserServer> server;

    // Kept apart from construction so that a test can set the file's options first.
    void start() {
        session = std::make_unique<BrowserSession>(
            setup(true), clock.clock(), testing::clockSeededSource(),
            testing::ResultsStore::kDefaultPatience, clock.wallClock());
        server = std::make_unique<web::BrowserServer>(*session);
        web::ListenOptions o;
        o.address = QHostAddress::LocalHost;
        // An empty string means it is listening; otherwise the run aborts, as no later request
        // could succeed.
        const QString why = server->listen(o);
        if (!why.isEmpty())
            qFatal("the server did not start: %s", qPrintable(why));
    }
    QJsonObject joining(const QString& id) const {
        return {{"code", session->joinCode()}, {"id", id}};
    }
};

} // namespace

class TestTimeLimitWeb : public QObject {
    Q_OBJECT

private slots:
    void repliesCarryTheTimeLeft_data() {
        QTest::addColumn<int>("minutes"); // 0: no limit
        QTest::newRow("no limit") << 0;
        QTest::newRow("4 minutes") << 4;
    }
    void repliesCarryTheTimeLeft() {
        QFETCH(int, minutes);
        Served f;
        f.setOptions([&](testing::FileOptsRow& o) {
            // No limit is stored as a null value, not as 0.
            o.timeLimit = minutes ? QVariant(minutes) : QVariant();
        });
        f.start();
        WebClient c(f.server->url());
        QCOMPARE(c.post("/api/join", f.joining("js")).status, 200);
        // Milliseconds, counted after the join: 240 - 15 = 225 seconds, shown as 3:45.
        f.clock.advance(15'000);
        const QJsonValue limit = c.get("/api/state").view().value("timeLimit");
        if (minutes == 0) {
            // The key must be there with an explicit null: a missing one would read as undefined,
            // and isNull() would be false.
            QVERIFY(limit.isNull());
            return;
        }
        const QJsonObject o = limit.toObject();
        QCOMPARE(o.value("secondsLeft").toInteger(), 4 * 60 - 15);
        QCOMPARE(o.value("timeLeft").toString(), QStringLiteral("Time left: 3:45"));
        QCOMPARE(o.value("warning").toString(), QString());
        QCOMPARE(o.value("warningAt").toInteger(), 60);
        QCOMPARE(o.value("label").toString(), QString::fromLatin1(testing::kTimeLeftMeaning));
    }

    // The browser gone quiet (closed, or its network down): the server's own
    // tick finishes the taking at zero, with what was recorded.
    void theServerEndsATakingWhoseTimeRanOut() {
        Served f;
        f.setOptions([](testing::FileOptsRow& o) { o.timeLimit = 1; });
        f.start();
        WebClient c(f.server->url());
        QCOMPARE(c.post("/api/join", f.joining("js")).status, 200);
        QCOMPARE(c.post("/api/answer", {{"id", "a1"}, {"question", 1}, {"choice", "B"}}).status,
                 200);
        // Uses up the whole minute. No request follows until the history is written, so none can
        // be what ends the taking.
        f.clock.advance(60'000);
        // Retrying keeps the event loop running, which lets the server's tick fire. One right
        // answer out of 4 questions gives 25.
        QTRY_COMPARE(f.history("js"), QStringLiteral("4/1/25"));
        const QJsonObject view = c.get("/api/state").view();
        QVERIFY(view.value("finished").toBool());
        // Once finished, the limit is null even though the file sets one.
        QVERIFY(view.value("timeLimit").isNull());
        QVERIFY(
            view.value("result").toString().startsWith(QString::fromLatin1(testing::kTimeIsUp)));
    }
};

QTEST_GUILESS_MAIN(TestTimeLimitWeb)
#include "tst_timelimitweb.moc"
