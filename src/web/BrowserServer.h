#pragma once

#include "browser/BrowserSession.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTcpServer;

namespace tobrin::web {

// Where and how the session is served. With a certificate and its key the
// server speaks HTTPS only.
struct ListenOptions {
    QHostAddress address; // null: the machine's LAN address (lanAddress())
    quint16 port = 0;     // 0: a free port, which url() then names
    QString certificateFile;
    QString keyFile;
    // A connection quiet for this long is closed (kDefaultIdleSeconds).
    int idleSeconds = 120;
};

// The first IPv4 address of a network interface that is up and running and
// not the loopback: the address of this machine on the classroom network.
// Null when there is none.
QHostAddress lanAddress();

// The cookie that carries a browser's taking token.
inline constexpr const char* kTakingCookie = "tobrin_taking";

// The HTTP side of a test given to browsers: the page, its script and style,
// and the routes that hand each request to the session. It runs in the event
// loop of the thread that made it; every rule is the session's.
//
//   GET  /                 the page (also /index.html)
//   GET  /app.js, /style.css
//   POST /api/join         {"code", "id"}: sets the taking cookie
//   GET  /api/state
//   POST /api/answer       {"id", "question", "choice"} or {"id", "question", "typed", "leaving"}
//   POST /api/navigate     {"to"}
//   POST /api/hint
//   POST /api/finish
//   GET  /picture/<n>      the picture of question n of the caller's own taking
class BrowserServer : public QObject {
    Q_OBJECT
public:
    explicit BrowserServer(browser::BrowserSession& session, QObject* parent = nullptr);
    ~BrowserServer() override;

    // Starts listening; returns why it could not, or nothing.
    QString listen(const ListenOptions& options);
    // The address the students type.
    QUrl url() const { return m_url; }
    bool encrypted() const { return m_encrypted; }

private:
    QHttpServerResponse page(const QByteArray& body, const QByteArray& type);
    QHttpServerResponse api(const browser::Reply& reply);
    QHttpServerResponse join(const QHttpServerRequest& request);
    QHttpServerResponse
    withTaking(const QHttpServerRequest& request, bool post,
               const std::function<browser::Reply(const QByteArray&, const QJsonObject&)>& handle);
    QHttpServerResponse picture(int question, const QHttpServerRequest& request);
    void addRoutes();

    browser::BrowserSession& m_session;
    std::unique_ptr<QHttpServer> m_http;
    QByteArray m_index;
    QByteArray m_script;
    QByteArray m_style;
    QUrl m_url;
    bool m_encrypted = false;
};

} // namespace tobrin::web
