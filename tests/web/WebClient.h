#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace tobrin::test {

// What one request to the server gave.
struct HttpResult {
    int status = 0; // 0: no answer came (the network failed or the wait ran out)
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonObject view() const { return json().value(QStringLiteral("view")).toObject(); }
    QJsonObject question() const { return view().value(QStringLiteral("question")).toObject(); }
    QString message() const { return json().value(QStringLiteral("message")).toString(); }
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers) {
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        }
        return {};
    }
};

// One browser: its own cookies, and every body it received kept, so that a
// test can look through all of them.
class WebClient {
public:
    explicit WebClient(QUrl base) : m_base(std::move(base)) {}

    QNetworkAccessManager& network() { return m_network; }
    const QList<QByteArray>& bodies() const { return m_bodies; }
    // Gives up on a request after this long (0: never).
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // Takes the other browser's cookies, as a reopened browser keeps its own.
    void takeCookiesOf(WebClient& other) {
        QUrl url = m_base;
        url.setPath(QStringLiteral("/"));
        m_network.cookieJar()->setCookiesFromUrl(other.m_network.cookieJar()->cookiesForUrl(url),
                                                 url);
    }
    // Sends the cookie as given, in place of the jar's.
    void setCookieHeader(const QByteArray& cookie) { m_cookie = cookie; }

    HttpResult get(const QString& path) { return wait(start("GET", path, {}, {})); }
    HttpResult post(const QString& path, const QJsonObject& body = {}) {
        return wait(start("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact),
                          "application/json"));
    }
    HttpResult postRaw(const QString& path, const QByteArray& body, const QByteArray& type) {
        return wait(start("POST", path, body, type));
    }

    // A request whose end is handed to `done`, for many browsers at once.
    void postAsync(const QString& path, const QJsonObject& body,
                   std::function<void(const HttpResult&)> done) {
        QNetworkReply* reply = start(
            "POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [this, reply, done = std::move(done)] { done(collect(reply)); });
    }

private:
    QNetworkReply* start(const QByteArray& verb, const QString& path, const QByteArray& body,
                         const QByteArray& type) {
        QUrl url = m_base;
        url.setPath(path);
        QNetworkRequest request(url);
        if (!type.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        if (m_timeoutMs > 0)
            request.setTransferTimeout(m_timeoutMs);
        if (!m_cookie.isEmpty()) {
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                 QNetworkRequest::Manual);
            request.setRawHeader("Cookie", m_cookie);
        }
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb, body);
        // The tests' own certificates are not signed by anyone.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [reply](const QList<QSslError>&) { reply->ignoreSslErrors(); });
        return reply;
    }

    HttpResult collect(QNetworkReply* reply) {
        HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        if (reply->isOpen())
            r.body = reply->readAll();
        r.headers = reply->rawHeaderPairs();
        m_bodies << r.body;
        reply->deleteLater();
        return r;
    }

    HttpResult wait(QNetworkReply* reply) {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return collect(reply);
    }

    QUrl m_base;
    QNetworkAccessManager m_network;
    QList<QByteArray> m_bodies;
    QByteArray m_cookie;
    int m_timeoutMs = 0;
};

// A go-between on the loopback that passes a connection's bytes on to the
// server, or holds what the browser sends back until released (the answer is
// on its way, and late), or is away altogether (nothing can be reached).
class HoldingProxy : public QObject {
public:
    explicit HoldingProxy(quint16 serverPort) : m_serverPort(serverPort) {
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
        m_listener.listen(QHostAddress::LocalHost, 0);
        m_port = m_listener.serverPort();
    }

    quint16 port() const { return m_port; }
    void hold() { m_holding = true; }
    // Sends on what was held (the server then answers, to whoever is still there).
    void release() {
        m_holding = false;
        for (Pair* p : m_pairs) {
            if (!p->held.isEmpty())
                p->upstream->write(std::exchange(p->held, {}));
        }
    }
    // Away: every connection cut and no new one taken.
    void goAway() {
        m_listener.close();
        for (Pair* p : m_pairs) {
            p->client->abort();
            p->upstream->abort();
        }
    }
    bool comeBack() { return m_listener.listen(QHostAddress::LocalHost, m_port); }
    int heldBytes() const {
        int n = 0;
        for (const Pair* p : m_pairs)
            n += static_cast<int>(p->held.size());
        return n;
    }
    // Bytes the server sent back that found no browser any more.
    int answersLost() const { return m_lost; }

private:
    struct Pair {
        QTcpSocket* client = nullptr;
        QTcpSocket* upstream = nullptr;
        QByteArray held;
    };

    void accept() {
        while (QTcpSocket* client = m_listener.nextPendingConnection()) {
            auto* p = new Pair;
            p->client = client;
            p->upstream = new QTcpSocket(this);
            p->upstream->connectToHost(QHostAddress::LocalHost, m_serverPort);
            m_pairs << p;
            QObject::connect(client, &QTcpSocket::readyRead, this, [this, p] {
                const QByteArray bytes = p->client->readAll();
                if (m_holding)
                    p->held += bytes;
                else
                    p->upstream->write(bytes);
            });
            QObject::connect(p->upstream, &QTcpSocket::readyRead, this, [this, p] {
                const QByteArray bytes = p->upstream->readAll();
                if (p->client->state() == QAbstractSocket::ConnectedState)
                    p->client->write(bytes);
                else
                    m_lost += static_cast<int>(bytes.size());
            });
            QObject::connect(p->upstream, &QTcpSocket::disconnected, client,
                             [client] { client->disconnectFromHost(); });
        }
    }

    quint16 m_serverPort;
    quint16 m_port = 0;
    QTcpServer m_listener;
    QList<Pair*> m_pairs;
    bool m_holding = false;
    int m_lost = 0;

public:
    ~HoldingProxy() override { qDeleteAll(m_pairs); }
};

} // namespace tobrin::test
