// A test given to browsers over real HTTP on the loopback: the page and the
// headers of every response, a table of refusals, an exam that sends no right
// answer in any body, answers sent again (after a lost reply, and after the
// server was out of reach) recorded once, a reload, forty students at once,
// the rows a station would have written, HTTPS, and requests cut off before
// they are read whole.
#include "BrowserServer.h"
#include "RequestGuard.h"
#include "core/browser/SessionFixture.h"
#include "support/ResultsEngine.h"
#include "testing/Taking.h"
#include "web/WebClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace tobrin;
using namespace tobrin::browser;
using test::HttpResult;
using test::WebClient;

namespace {

// A session served on 127.0.0.1 at a free port.
struct Served : test::SessionFixture {
    std::unique_ptr<BrowserSession> session;
    std::unique_ptr<web::BrowserServer> server;
    QUrl url;
    QStringList events;
    int idleSeconds = 120;

    void start(bool exam, const QString& cert = {}, const QString& key = {}) {
        session = std::make_unique<BrowserSession>(setup(exam), clock.clock());
        session->onEvent([this](const SessionEvent& e) {
            const char* kinds[] = {"joined", "answered", "finished"};
            events << QLatin1String(kinds[static_cast<int>(e.kind)]) + QLatin1Char(' ') +
                          e.studentId;
        });
        server = std::make_unique<web::BrowserServer>(*session);
        web::ListenOptions o;
        o.address = QHostAddress::LocalHost;
        o.certificateFile = cert;
        o.keyFile = key;
        o.idleSeconds = idleSeconds;
        const QString why = server->listen(o);
        if (!why.isEmpty())
            qFatal("the server did not start: %s", qPrintable(why));
        url = server->url();
    }

    QJsonObject joining(const QString& id) const {
        return {{"code", session->joinCode()}, {"id", id}};
    }
    // A browser that has joined as `id`.
    std::unique_ptr<WebClient> student(const QString& id = QStringLiteral("js")) {
        auto c = std::make_unique<WebClient>(url);
        const HttpResult r = c->post("/api/join", joining(id));
        if (r.status != 200)
            qWarning("join refused: %d %s", r.status, r.body.constData());
        return c;
    }
};

QJsonObject choice(const QString& id, int question, const QString& letter) {
    return {{"id", id}, {"question", question}, {"choice", letter}};
}

QJsonObject typed(const QString& id, int question, const QString& text, bool leaving) {
    return {{"id", id}, {"question", question}, {"typed", text}, {"leaving", leaving}};
}

QJsonObject to(int question) {
    return {{"to", question}};
}

QString revealed(const HttpResult& r) {
    return r.question().value("feedback").toObject().value("revealed").toString();
}

// Every column of the rows of a table but its rowid and the times, one line a row.
QStringList rowsOf(Database& db, const QString& sql) {
    QSqlQuery q = db.exec(sql);
    QStringList out;
    while (q.next()) {
        QStringList fields;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i).toLower();
            if (name == QLatin1String("rowid") || name == QLatin1String("datetime"))
                continue;
            fields << name + QLatin1Char('=') + q.value(i).toString();
        }
        out << fields.join(QLatin1Char(' '));
    }
    return out;
}

// The bytes a raw connection received, gathered as they come in.
struct RawConnection {
    QTcpSocket socket;
    QByteArray received;

    explicit RawConnection(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
};

} // namespace

class TestBrowserServer : public QObject {
    Q_OBJECT

private slots:
    void thePageAndTheHeadersOfEveryResponse() {
        Served f;
        f.start(false);
        WebClient c(f.url);
        const HttpResult page = c.get("/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        const QByteArray csp = page.header("Content-Security-Policy");
        QVERIFY2(csp.contains("script-src 'self'") && csp.contains("style-src 'self'"),
                 csp.constData());
        QVERIFY(csp.contains("default-src 'none'"));
        QVERIFY(!csp.contains("unsafe"));
        QCOMPARE(page.header("X-Content-Type-Options"), QByteArray("nosniff"));
        // The names students and scripts go by.
        for (const char* text :
             {"<label for=\"joinCode\">Join code</label>", "<label for=\"studentId\">I.D.</label>",
              ">Begin</button>", ">Previous</button>", ">Next</button>", ">Finish</button>",
              ">Yes</button>", ">No</button>", "<label for=\"shortAnswer\">Answer</label>",
              "<label for=\"essayAnswer\">Answer</label>", "aria-live=\"polite\""})
            QVERIFY2(page.body.contains(text), text);
        // Nothing inline for the policy to allow.
        QVERIFY(!page.body.contains("<script>"));
        QVERIFY(!page.body.contains("style=\""));
        QVERIFY(!QString::fromUtf8(page.body).contains(QRegularExpression(" on[a-z]+=")));

        const HttpResult script = c.get("/app.js");
        QCOMPARE(script.status, 200);
        QVERIFY(script.header("Content-Type").startsWith("text/javascript"));
        // Data goes into the page as text, never as markup.
        QVERIFY(!script.body.contains("innerHTML"));
        QVERIFY(!script.body.contains("insertAdjacentHTML"));
        QVERIFY(!script.body.contains("document.write"));
        QCOMPARE(c.get("/style.css").status, 200);

        const HttpResult state = c.get("/api/state");
        QCOMPARE(state.status, 401);
        QCOMPARE(state.header("Cache-Control"), QByteArray("no-store"));
        QVERIFY(state.header("Content-Security-Policy").contains("script-src 'self'"));
        const HttpResult nothing = c.get("/../tbstudnt.sdb");
        QCOMPARE(nothing.status, 404);
        QCOMPARE(nothing.header("X-Content-Type-Options"), QByteArray("nosniff"));
        QCOMPARE(c.get("/picture/secret-map.png").status, 404);
    }

    void theTakingCookie() {
        Served f;
        f.start(false);
        WebClient c(f.url);
        const HttpResult r = c.post("/api/join", f.joining("js"));
        QCOMPARE(r.status, 200);
        const QByteArray cookie = r.header("Set-Cookie");
        QVERIFY2(cookie.startsWith("tobrin_taking="), cookie.constData());
        const QByteArray token = cookie.mid(14, cookie.indexOf(';') - 14);
        QCOMPARE(token.size(), 43);
        for (const char* part : {"; HttpOnly", "; SameSite=Strict", "; Path=/"})
            QVERIFY2(cookie.contains(part), cookie.constData());
        QVERIFY(!cookie.contains("Secure")); // not without TLS
        QCOMPARE(c.get("/api/state").question().value("number").toInt(), 1);
    }

    void refusalsOverHttp_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong join code") << "code" << 403 << "The join code is not right.";
        QTest::newRow("unknown student")
            << "student" << 422 << "Student Record not Found for Student zz9";
        QTest::newRow("another session's token")
            << "other token" << 401 << "You have not joined this test.";
        QTest::newRow("a made-up token")
            << "made-up token" << 401 << "You have not joined this test.";
        QTest::newRow("an answer to a question not in the set")
            << "question" << 404 << "Question 9 is not in this test.";
        QTest::newRow("an oversize body") << "oversize" << 413 << "The request is too large.";
        QTest::newRow("a second Finish") << "finish" << 409 << "This test is already finished.";
        QTest::newRow("not JSON") << "form" << 400 << "The request must be sent as JSON.";
    }

    void refusalsOverHttp() {
        QFETCH(QString, what);
        QFETCH(int, status);
        QFETCH(QString, message);
        Served f;
        f.start(false);
        auto js = f.student("js"); // a taking that nothing may touch
        js->post("/api/answer", choice("j1", 1, "D"));
        WebClient c(f.url);
        HttpResult r;
        if (what == "code") {
            r = c.post("/api/join", {{"code", "ZZZZZZ"}, {"id", "s01"}});
        } else if (what == "student") {
            r = c.post("/api/join", f.joining("zz9"));
        } else if (what == "other token" || what == "made-up token") {
            QByteArray token = QByteArray(43, 'A');
            Served other;
            if (what == "other token") {
                other.start(false);
                WebClient elsewhere(other.url);
                token = elsewhere.post("/api/join", other.joining("js")).header("Set-Cookie");
                token = token.mid(14, 43);
            }
            c.setCookieHeader("tobrin_taking=" + token);
            r = c.post("/api/answer", choice("c1", 1, "A"));
            QCOMPARE(c.get("/picture/1").status, status);
            QCOMPARE(c.get("/api/state").status, status);
        } else if (what == "question") {
            c.post("/api/join", f.joining("s01"));
            r = c.post("/api/answer", choice("c1", 9, "A"));
        } else if (what == "oversize") {
            c.post("/api/join", f.joining("s01"));
            r = c.post("/api/answer", typed("c1", 1, QString(600 * 1024, u'x'), false));
        } else if (what == "finish") {
            c.post("/api/join", f.joining("s01"));
            QCOMPARE(c.post("/api/finish").status, 200);
            r = c.post("/api/finish");
            QVERIFY(r.view().value("finished").toBool());
        } else if (what == "form") {
            c.post("/api/join", f.joining("s01"));
            r = c.postRaw("/api/answer", "id=c1&question=1&choice=A",
                          "application/x-www-form-urlencoded");
        }
        QCOMPARE(r.status, status);
        QCOMPARE(r.message(), message);
        // Nobody else's taking was touched; a refused answer recorded nothing.
        QCOMPARE(f.responses("js"), QStringList{"11:D|N|"});
        for (const QString& row : f.responses("s01"))
            QVERIFY2(row.endsWith(":||"), qPrintable(row));
        for (const QByteArray& body : c.bodies())
            QVERIFY2(!body.contains("\"chosen\":\"D\""), body.constData()); // js's answer
    }

    void failedJoinsAreLimitedPerAddress() {
        Served f;
        f.start(false);
        WebClient c(f.url);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(c.post("/api/join", {{"code", "ZZZZZZ"}, {"id", "js"}}).status, 403);
        const HttpResult r = c.post("/api/join", f.joining("js"));
        QCOMPARE(r.status, 429);
        QCOMPARE(r.message(), QStringLiteral("Too many attempts to join from this device. Wait a "
                                             "minute and try again."));
        QVERIFY(r.header("Set-Cookie").isEmpty());
        f.clock.advance(60'000);
        QCOMPARE(c.post("/api/join", f.joining("js")).status, 200);
    }

    void theDefaultAddressIsThisMachinesOnTheNetwork() {
        Served f;
        f.session = std::make_unique<BrowserSession>(f.setup(false), f.clock.clock());
        web::BrowserServer s(*f.session);
        const QString why = s.listen(web::ListenOptions{});
        const QHostAddress lan = web::lanAddress();
        if (lan.isNull()) {
            QCOMPARE(why, QStringLiteral("This machine has no network address to serve on; name "
                                         "one to bind to."));
            return;
        }
        QCOMPARE(why, QString());
        QCOMPARE(s.url().host(), lan.toString());
        QVERIFY(!lan.isLoopback());
        QCOMPARE(lan.protocol(), QAbstractSocket::IPv4Protocol);
        // Not every interface: the loopback gets no answer.
        WebClient c(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(s.url().port())));
        c.setTimeout(3000);
        QCOMPARE(c.get("/").status, 0);
    }

    void anExamSendsNoRightAnswerInAnyBody_data() {
        QTest::addColumn<bool>("exam");
        QTest::newRow("exam") << true;
        QTest::newRow("practice, to show what the search finds") << false;
    }

    void anExamSendsNoRightAnswerInAnyBody() {
        QFETCH(bool, exam);
        Served f;
        // Every help on: reveal after one second and after a wrong answer, hints.
        f.setOptions([](testing::FileOptsRow& o) {
            o.sSeconds = true;
            o.nbrSec = 1;
            o.nAttempts = true;
            o.nbrAtt = 1;
            o.sHints = true;
        });
        f.start(exam);
        WebClient c(f.url);
        c.get("/");
        c.get("/app.js");
        c.post("/api/join", f.joining("js"));
        c.post("/api/answer", choice("a1", 1, "A"));
        c.post("/api/answer", choice("a2", 1, "C"));
        c.post("/api/hint");
        f.clock.advance(3'000);
        c.get("/api/state");
        c.get("/picture/1");
        c.post("/api/navigate", to(2));
        c.post("/api/answer", choice("a3", 2, "A"));
        c.post("/api/answer", choice("a4", 2, "A"));
        c.post("/api/navigate", to(3));
        c.post("/api/answer", typed("a5", 3, "London", true));
        c.post("/api/navigate", to(4));
        c.post("/api/answer", typed("a6", 4, "Rain", true));
        const HttpResult end = c.post("/api/finish");
        QCOMPARE(end.status, 200);
        QVERIFY(end.view().value("result").toString().startsWith("Score = 0"));

        const QByteArray all = c.bodies().join("\n");
        // Never, in an exam or a practice test: the acceptable answers of a
        // short answer or an essay, the reference, the picture's file.
        for (const char* never : {"[Paris]", "paris, france", "Atlas p. 12", "secret-map",
                                  "evaporation", "\"correct\"", "isRight"})
            QVERIFY2(!all.contains(never), never);
        // What practice reveals, and an exam never does.
        for (const char* revealedText :
             {"The Correct Answer Is:  B", "The Correct Answer Is:  False", "Think of the Seine",
              "\"hintOffered\":true", "\"clockShown\":true"})
            QVERIFY2(all.contains(revealedText) == !exam, revealedText);
    }

    void anAnswerSentAgainAfterItsReplyWasLostIsRecordedOnce() {
        Served f;
        // The answer is revealed after the second wrong answer: counting one twice shows.
        f.setOptions([](testing::FileOptsRow& o) {
            o.nAttempts = true;
            o.nbrAtt = 1;
        });
        f.start(false);
        test::HoldingProxy proxy(f.url.port());
        QUrl viaProxy = f.url;
        viaProxy.setPort(proxy.port());
        WebClient c(viaProxy);
        QCOMPARE(c.post("/api/join", f.joining("js")).status, 200);

        // The answer goes out and is held on the way: the page hears nothing.
        c.setTimeout(400);
        proxy.hold();
        const HttpResult lost = c.post("/api/answer", choice("late", 1, "A"));
        QCOMPARE(lost.status, 0);
        QCOMPARE(f.responses("js"), QStringList{"11:||"});
        // It arrives late and is recorded; the reply finds no one.
        proxy.release();
        QTRY_COMPARE(f.responses("js"), QStringList{"11:A|N|"});
        QTRY_VERIFY(proxy.answersLost() > 0);
        // The page sends it again: recorded once, and one wrong answer only.
        c.setTimeout(0);
        HttpResult again = c.post("/api/answer", choice("late", 1, "A"));
        QCOMPARE(again.status, 200);
        QCOMPARE(again.question().value("chosen").toString(), QStringLiteral("A"));
        QCOMPARE(revealed(again), QString());

        // The server out of reach altogether: the page keeps the answer and
        // sends it again once it is back.
        proxy.goAway();
        c.setTimeout(2000);
        const HttpResult away = c.post("/api/answer", choice("away", 1, "C"));
        QCOMPARE(away.status, 0);
        QCOMPARE(f.responses("js"), QStringList{"11:A|N|"});
        QVERIFY(proxy.comeBack());
        again = c.post("/api/answer", choice("away", 1, "C"));
        QCOMPARE(again.status, 200);
        QCOMPARE(f.responses("js"), QStringList{"11:C|N|"});
        // The second wrong answer, counted once: now the answer is revealed.
        QCOMPARE(revealed(again), QStringLiteral("The Correct Answer Is:  B"));
        QCOMPARE(f.events.count("answered js"), 2);
    }

    void aReloadShowsEverySavedAnswer() {
        Served f;
        f.start(false);
        auto first = f.student("js");
        first->post("/api/answer", choice("r1", 1, "D"));
        first->post("/api/navigate", to(2));
        first->post("/api/answer", choice("r2", 2, "A"));
        first->post("/api/navigate", to(3));
        first->post("/api/answer", typed("r3", 3, "paris", true));
        first->post("/api/navigate", to(4));
        // Saved after a pause in typing, the question not left.
        first->post("/api/answer", typed("r4", 4, "Rain falls", false));

        // The same browser opened again (its cookie kept).
        WebClient reopened(f.url);
        reopened.takeCookiesOf(*first);
        HttpResult r = reopened.get("/api/state");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.question().value("number").toInt(), 4);
        QCOMPARE(r.question().value("typed").toString(), QStringLiteral("Rain falls"));
        const QStringList expected{"D", "A", "paris"};
        for (int q = 1; q <= 3; ++q) {
            r = reopened.post("/api/navigate", to(q));
            const QJsonObject shown = r.question();
            QCOMPARE(shown.value("number").toInt(), q);
            QCOMPARE(q == 3 ? shown.value("typed").toString() : shown.value("chosen").toString(),
                     expected.at(q - 1));
        }
        QCOMPARE(f.session->takings(), 1);
    }

    void fortyStudentsFinishAtOnce() {
        Served f;
        f.start(false);
        // Eight students take the test five times each, all at the same time.
        struct Student {
            std::unique_ptr<WebClient> client;
            QString id;
            bool right = false;
            int step = 0;
            int finishedStatus = 0;
            QString failure;
        };
        std::vector<Student> students(40);
        for (int i = 0; i < 40; ++i) {
            students[i].client = std::make_unique<WebClient>(f.url);
            students[i].id = QStringLiteral("s%1").arg(i % 8 + 1, 2, 10, QLatin1Char('0'));
            students[i].right = i % 2 == 0;
        }
        const QList<std::pair<QString, QJsonObject>> steps = {
            {"/api/join", {}},        {"/api/answer", {}},
            {"/api/navigate", to(2)}, {"/api/answer", choice("b", 2, "B")},
            {"/api/navigate", to(3)}, {"/api/answer", typed("c", 3, "Paris", true)},
            {"/api/finish", {}},
        };
        std::function<void(Student&)> next = [&](Student& s) {
            const auto& [path, body] = steps.at(s.step);
            QJsonObject b = body;
            if (s.step == 0)
                b = f.joining(s.id);
            else if (s.step == 1)
                b = choice("a", 1, s.right ? "B" : "A");
            s.client->postAsync(path, b, [&, path](const HttpResult& r) {
                if (r.status != 200) {
                    s.failure = path + QLatin1Char(' ') + QString::number(r.status) +
                                QLatin1Char(' ') + r.message();
                    return;
                }
                if (++s.step < static_cast<int>(steps.size()))
                    next(s);
                else
                    s.finishedStatus = r.status;
            });
        };
        for (Student& s : students)
            next(s);
        const auto done = [&] {
            return std::all_of(students.begin(), students.end(), [](const Student& s) {
                return s.finishedStatus != 0 || !s.failure.isEmpty();
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(), 120000);
        for (const Student& s : students)
            QVERIFY2(s.failure.isEmpty(), qPrintable(s.id + QLatin1Char(' ') + s.failure));

        // Each student's takings are numbered 1 to 5, none twice, none left out.
        for (int i = 1; i <= 8; ++i) {
            const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
            QSqlQuery q =
                f.results.exec("SELECT testseq FROM test WHERE id = ? ORDER BY testseq", {id});
            QList<int> seqs;
            while (q.next())
                seqs << q.value(0).toInt();
            QCOMPARE(seqs, (QList<int>{1, 2, 3, 4, 5}));
        }
        // Every answer recorded: three answered rows in each of the 40 takings.
        QCOMPARE(f.results
                     .scalar("SELECT count(*) FROM response WHERE Response IS NOT NULL AND "
                             "Response <> ''")
                     .toInt(),
                 120);
        QCOMPARE(f.results.scalar("SELECT count(*) FROM response").toInt(), 120);
        // 3 of 4 right for half of them, 2 of 4 for the others.
        QCOMPARE(f.results.scalar("SELECT count(*) FROM test WHERE score = 75").toInt(), 20);
        QCOMPARE(f.results.scalar("SELECT count(*) FROM test WHERE score = 50").toInt(), 20);
        QCOMPARE(f.events.filter(QRegularExpression("^joined ")).size(), 40);
        QCOMPARE(f.events.filter(QRegularExpression("^finished ")).size(), 40);
    }

    void theRowsAreWhatAStationWrites() {
        Served f;
        f.start(false);
        auto c = f.student("js");
        c->post("/api/answer", choice("1", 1, "C"));
        c->post("/api/answer", choice("2", 1, "B"));
        c->post("/api/navigate", to(2));
        c->post("/api/answer", choice("3", 2, "A"));
        c->post("/api/navigate", to(3));
        c->post("/api/answer", typed("4", 3, " Paris ", false));
        c->post("/api/answer", typed("5", 3, " Paris ", true));
        c->post("/api/navigate", to(4));
        c->post("/api/answer", typed("6", 4, "Water goes up, rain comes down.", true));
        QCOMPARE(c->post("/api/finish").status, 200);

        // The same answers at a station, into results of their own.
        QTemporaryDir dir;
        ProgramState station;
        station.paths = test::newResultsPlace(dir.path() + QStringLiteral("/data"));
        Database stationResults = openResults(station.paths);
        test::TestingData::student(stationResults, "JS", "Smith", "Jonathan", "Q");
        station.currentFile = f.bank;
        station.testType = QStringLiteral("p");
        testing::Taking t(station, "Unit 1", "js");
        t.show(1);
        t.answerChoice("C");
        t.answerChoice("B");
        t.show(2);
        t.answerChoice("A");
        t.show(3);
        t.storeTypedSoFar(" Paris ");
        t.storeShortAnswer(" Paris ", [] { return true; });
        t.show(4);
        t.storeShortAnswer("Water goes up, rain comes down.", [] { return true; });
        t.finish();

        const QString responses = QStringLiteral("SELECT * FROM response ORDER BY DBQ");
        const QString history = QStringLiteral("SELECT * FROM test");
        const QStringList served = rowsOf(f.results, responses);
        QCOMPARE(served.size(), 4);
        QCOMPARE(served, rowsOf(stationResults, responses));
        QCOMPARE(rowsOf(f.results, history), rowsOf(stationResults, history));
        QVERIFY(rowsOf(f.results, history).first().contains("score=50"));
    }

    void httpsOnlyWithACertificate() {
        QTemporaryDir dir;
        const QString cert = dir.filePath("cert.pem");
        const QString key = dir.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                  "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0,
                 "openssl (scripts/install-deps.sh) could not make a certificate");
        Served f;
        f.start(false, cert, key);
        QCOMPARE(f.url.scheme(), QStringLiteral("https"));
        QVERIFY(f.server->encrypted());
        WebClient c(f.url);
        QCOMPARE(c.get("/").status, 200);
        const HttpResult joined = c.post("/api/join", f.joining("js"));
        QCOMPARE(joined.status, 200);
        QVERIFY(joined.header("Set-Cookie").contains("; Secure"));
        QCOMPARE(c.get("/api/state").question().value("number").toInt(), 1);
        // Plain HTTP on the same port gets no page.
        QUrl plain = f.url;
        plain.setScheme("http");
        WebClient p(plain);
        p.setTimeout(3000);
        const HttpResult refused = p.get("/");
        QCOMPARE(refused.status, 0);
        QVERIFY(!refused.body.contains("Join code"));

        Served g;
        g.session = std::make_unique<BrowserSession>(g.setup(false), g.clock.clock());
        web::BrowserServer s(*g.session);
        web::ListenOptions o;
        o.address = QHostAddress::LocalHost;
        o.certificateFile = cert;
        o.keyFile = dir.filePath("missing.pem");
        QVERIFY(s.listen(o).startsWith("Cannot read \"" + o.keyFile + "\""));
        o.keyFile.clear();
        QCOMPARE(s.listen(o), QStringLiteral("HTTPS needs both a certificate and its key."));
    }

    void requestsAreCutOffBeforeTheyAreReadWhole() {
        Served f;
        f.start(false);
        const quint16 port = f.url.port();
        {
            // A body announced too large is refused before it is sent.
            RawConnection c(port);
            QTRY_COMPARE(c.socket.state(), QAbstractSocket::ConnectedState);
            c.socket.write("POST /api/answer HTTP/1.1\r\nHost: x\r\nContent-Type: application/json"
                           "\r\nContent-Length: 600000\r\n\r\n");
            QTRY_VERIFY(c.received.startsWith("HTTP/1.1 413 "));
            QVERIFY(c.received.contains("Content-Security-Policy: "));
            // The rest, sent all the same, is dropped as it comes, then the connection closes.
            c.socket.write(QByteArray(600000, 'x'));
            QTRY_COMPARE(c.socket.state(), QAbstractSocket::UnconnectedState);
        }
        {
            RawConnection c(port);
            QTRY_COMPARE(c.socket.state(), QAbstractSocket::ConnectedState);
            c.socket.write("GET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + QByteArray(20000, 'y'));
            QTRY_VERIFY(c.received.startsWith("HTTP/1.1 431 "));
        }
        {
            RawConnection c(port);
            QTRY_COMPARE(c.socket.state(), QAbstractSocket::ConnectedState);
            c.socket.write("POST /api/join HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                           "Content-Type: application/json\r\n\r\n5\r\n{\"a\":\r\n");
            QTRY_VERIFY(c.received.startsWith("HTTP/1.1 411 "));
        }
        {
            // A request in pieces, then another on the same connection: each is
            // followed to its end and answered.
            RawConnection c(port);
            QTRY_COMPARE(c.socket.state(), QAbstractSocket::ConnectedState);
            const QByteArray body = QJsonDocument(f.joining("js")).toJson(QJsonDocument::Compact);
            const QByteArray request = "POST /api/join HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                       "application/json\r\nContent-Length: " +
                                       QByteArray::number(body.size()) + "\r\n\r\n" + body;
            for (const QByteArray& piece :
                 {request.left(20), request.mid(20, request.size() - 20 - 10), request.right(10)}) {
                c.socket.write(piece);
                QTest::qWait(50);
            }
            QTRY_VERIFY(c.received.startsWith("HTTP/1.1 200 "));
            QTRY_VERIFY(c.received.contains("\"number\":1"));
            const QByteArray cookie = c.received.mid(c.received.indexOf("tobrin_taking="), 57);
            c.received.clear();
            c.socket.write("GET /api/state HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\n\r\n");
            QTRY_VERIFY(c.received.startsWith("HTTP/1.1 200 "));
            QTRY_VERIFY(c.received.contains("What is the capital of France?"));
        }
        QCOMPARE(f.session->takings(), 1);
    }

    // One address cannot hold every connection: past 128 at once its next
    // one is closed, and one closing lets a new one in. A connection that
    // brings nothing is closed after the quiet time; one in use is not.
    void connectionsAreLimited() {
        Served f;
        f.idleSeconds = 2;
        f.start(false);
        const quint16 port = f.url.port();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        // Connected and taken in by the server, which runs in this thread.
        const auto open = [&] {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, port);
            if (!QTest::qWaitFor([&s] { return s->state() == QAbstractSocket::ConnectedState; },
                                 5000))
                qWarning("no connection: %s", qPrintable(s->errorString()));
            QTest::qWait(5);
            return s;
        };
        const auto cutSoon = [](QTcpSocket& s) {
            return QTest::qWaitFor([&s] { return s.state() == QAbstractSocket::UnconnectedState; },
                                   1000);
        };
        for (int i = 0; i < 128; ++i)
            held.push_back(open());
        QTest::qWait(200);
        for (const auto& s : held)
            QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
        auto oneTooMany = open();
        QVERIFY(cutSoon(*oneTooMany));

        held.back()->abort();
        held.pop_back();
        QTest::qWait(200);
        auto next = open();
        QVERIFY(!cutSoon(*next));
        held.clear();

        // A browser that keeps asking keeps its connection past the quiet time,
        // and the quiet one is closed once that time is over.
        WebClient browser(f.url);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(browser.get("/").status, 200);
            QTest::qWait(500);
        }
        QVERIFY(QTest::qWaitFor([&] { return next->state() == QAbstractSocket::UnconnectedState; },
                                5000));
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestBrowserServer)
#include "tst_browserserver.moc"
