// A test given to browsers under load: 40 students at once, each a browser
// of its own (one keep-alive HTTP connection with its taking cookie), answer
// every question of a 50-question test as fast as the server lets them: join,
// then answer, move to the next question, answer, ... and Finish. Each
// student has one request on its way at a time, as the page's queue sends
// them. The server (BrowserSession and BrowserServer) runs in a thread of its
// own, as in `tobrin-cli serve`, on the results file of a fresh application
// directory; the students share the benchmark's main thread.
//
// Reported: the median and 99th percentile, over every answer of every
// student, from the answer sent to its "saved" reply (the 200 that comes
// after the commit); answers per second; and the process's resident memory
// while the 40 takings are open (every question answered, none finished), the
// highest of the runs. That memory holds the students' side too, so the
// server alone holds less.
#include "browser/BrowserSession.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "data/ResultsDatabase.h"

#include "BrowserServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace tobrin;

namespace {

constexpr int kStudents = 40;
constexpr int kQuestions = 50;
const QString kTest = QStringLiteral("Unit 1");

QString studentId(int i) {
    return QStringLiteral("s%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// The resident memory of this process, in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// An application directory with a bank of one test of kQuestions
// multiple-choice questions and the kStudents students, made once.
struct Room {
    QTemporaryDir dir;
    AppPaths paths;
    QString bank;

    Room() {
        paths.dataDir = dir.filePath(QStringLiteral("data"));
        paths.configDir = dir.filePath(QStringLiteral("config"));
        bootstrapAppDirectory(paths);
        bank = dir.filePath(QStringLiteral("bank.tbd"));
        questionbank::createFromShell(paths.templateShell(), bank);
        Database db = questionbank::open(bank);
        db.write([&] {
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {kTest});
            for (int q = 1; q <= kQuestions; ++q) {
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, Correct, "
                                       "QType) VALUES (?,?,?,?,?,?,'B','mc')"),
                        {q, QStringLiteral("Question %1 of the unit?").arg(q),
                         QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                         QStringLiteral("fourth")});
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?,?)"),
                        {q, kTest});
            }
        });
        Database results = openResults(paths);
        results.write([&] {
            for (int i = 0; i < kStudents; ++i)
                results.exec(QStringLiteral("INSERT INTO student (id, lastname, firstname) "
                                            "VALUES (?,?,?)"),
                             {studentId(i), QStringLiteral("Last%1").arg(i),
                              QStringLiteral("First%1").arg(i)});
        });
    }
};

Room& room() {
    static Room r;
    return r;
}

// The session and its HTTP server, made, served and destroyed in a thread of
// their own.
class ServerThread {
public:
    ServerThread() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        run([this] {
            browser::SessionSetup setup;
            setup.paths = room().paths;
            setup.bankPath = room().bank;
            setup.test = kTest;
            m_session = std::make_unique<browser::BrowserSession>(setup);
            m_http = std::make_unique<web::BrowserServer>(*m_session);
            web::ListenOptions options;
            options.address = QHostAddress::LocalHost;
            m_error = m_http->listen(options);
            m_port = static_cast<quint16>(m_http->url().port());
            m_code = m_session->joinCode();
        });
    }
    ~ServerThread() {
        QThread* here = QThread::currentThread();
        run([this, here] {
            m_http.reset();
            m_session.reset();
            m_context.moveToThread(here);
        });
        m_thread.quit();
        m_thread.wait();
    }

    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString joinCode() const { return m_code; }

private:
    void run(const std::function<void()>& job) {
        QMetaObject::invokeMethod(&m_context, job, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context; // lives in m_thread while it runs
    std::unique_ptr<browser::BrowserSession> m_session;
    std::unique_ptr<web::BrowserServer> m_http;
    QString m_error;
    quint16 m_port = 0;
    QString m_code;
};

// One student's browser: a keep-alive connection, the cookie, one request at
// a time.
class Student : public QObject {
public:
    enum class Step { Join, Answer, Move, Finish, Done };

    Student(int number, quint16 port, const QString& code, std::vector<double>& latencies,
            std::function<void(Student&)> answeredAll, std::function<void(const QString&)> failed)
        : m_number(number), m_port(port), m_code(code), m_latencies(latencies),
          m_answeredAll(std::move(answeredAll)), m_failed(std::move(failed)) {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { readReply(); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this,
                [this] { m_failed(m_socket.errorString()); });
    }

    void begin() {
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
        m_step = Step::Join;
        post(
            "/api/join",
            QStringLiteral(R"({"code":"%1","id":"%2"})").arg(m_code, studentId(m_number)).toUtf8());
    }

    void finish() {
        m_step = Step::Finish;
        post("/api/finish", "{}");
    }

    Step step() const { return m_step; }

private:
    void post(const QByteArray& path, const QByteArray& body) {
        QByteArray request = "POST " + path +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: " +
                             QByteArray::number(body.size()) + "\r\n";
        if (!m_cookie.isEmpty())
            request += "Cookie: " + m_cookie + "\r\n";
        request += "\r\n" + body;
        m_sent.start();
        m_socket.write(request);
    }

    void answer() {
        m_step = Step::Answer;
        static const char* const letters[] = {"A", "B", "C", "D"};
        post("/api/answer", QStringLiteral(R"({"id":"s%1q%2","question":%2,"choice":"%3"})")
                                .arg(m_number)
                                .arg(m_question)
                                .arg(QLatin1String(letters[(m_number + m_question) % 4]))
                                .toUtf8());
    }

    // A whole reply: its status, the cookie it sets, and its body read past.
    void readReply() {
        m_buffer += m_socket.readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = m_buffer.left(headEnd);
        qsizetype length = 0;
        QByteArray cookie;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
            else if (l.toLower().startsWith("set-cookie:"))
                cookie = l.mid(11).trimmed().split(';').value(0);
        }
        if (m_buffer.size() < headEnd + 4 + length)
            return;
        const int status = head.mid(9, 3).toInt();
        m_buffer.remove(0, headEnd + 4 + length);
        if (status != 200) {
            m_failed(QStringLiteral("status %1 at question %2").arg(status).arg(m_question));
            return;
        }
        switch (m_step) {
        case Step::Join:
            m_cookie = cookie;
            m_question = 1;
            answer();
            break;
        case Step::Answer:
            m_latencies.push_back(static_cast<double>(m_sent.nsecsElapsed()) / 1e6);
            if (m_question == kQuestions) {
                m_step = Step::Done;
                m_answeredAll(*this);
            } else {
                m_step = Step::Move;
                post("/api/navigate",
                     QByteArray("{\"to\":") + QByteArray::number(++m_question) + "}");
            }
            break;
        case Step::Move:
            answer();
            break;
        case Step::Finish:
            m_step = Step::Done;
            m_answeredAll(*this);
            break;
        case Step::Done:
            break;
        }
    }

    int m_number;
    quint16 m_port;
    QString m_code;
    std::vector<double>& m_latencies;
    std::function<void(Student&)> m_answeredAll;
    std::function<void(const QString&)> m_failed;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_cookie;
    QElapsedTimer m_sent;
    Step m_step = Step::Join;
    int m_question = 0;
};

void BM_FortyStudentsAnswering(benchmark::State& state) {
    room();
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(kStudents * kQuestions) * 4);
    double openRss = 0;
    for (auto _ : state) {
        ServerThread server;
        if (!server.error().isEmpty()) {
            state.SkipWithError(qPrintable(server.error()));
            return;
        }
        QEventLoop loop;
        QString failure;
        int waiting = 0;
        bool finishing = false;
        std::vector<std::unique_ptr<Student>> students;
        const auto failed = [&](const QString& why) {
            failure = why;
            loop.quit();
        };
        const auto reached = [&](Student&) {
            if (++waiting < kStudents)
                return;
            waiting = 0;
            if (finishing) {
                loop.quit();
                return;
            }
            // Every question answered and none finished: 40 takings open.
            openRss = std::max(openRss, residentMiB());
            finishing = true;
            for (auto& s : students)
                s->finish();
        };
        for (int i = 0; i < kStudents; ++i)
            students.push_back(std::make_unique<Student>(i, server.port(), server.joinCode(),
                                                         latencies, reached, failed));
        QTimer::singleShot(std::chrono::minutes(2), &loop, [&] { failed("out of time"); });
        for (auto& s : students)
            s->begin();
        loop.exec();
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<size_t>(share * static_cast<double>(latencies.size())))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = latencies.back();
    state.counters["answers"] = static_cast<double>(latencies.size());
    state.counters["answers_per_s"] =
        benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
    state.counters["rss_open_MiB"] = openRss;
}
BENCHMARK(BM_FortyStudentsAnswering)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
