/*
 * Serves a browser test over HTTP or HTTPS: it hands out the page's files, turns each API request
 * into a call on the session, and turns the session's reply into JSON with a matching status. The
 * constructor loads the files and sets the routes, but nothing is reachable until listen() has
 * opened a port and bound it to the HTTP server. Requests whose form is wrong are refused here and
 * never reach the session. join() gives the browser a cookie with its token, and the later calls
 * find their taking by that token.
 */
#include "BrowserServer.h"

#include "RequestGuard.h"
#include "ViewJson.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace tobrin::web {

namespace {

using Status = QHttpServerResponder::StatusCode;
using browser::Reply;

// Every response allows the page's own script and style and nothing else,
// and is never taken for another type than it says.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

// The lines of the headers above, for responses written without the HTTP server.
QByteArray headerLines() {
    // RequestGuard pastes these lines unchanged into the responses it writes itself, just before
    // the blank line that ends the head. Each line must therefore end in CRLF, the last one too,
    // or the blank line would be lost and the body read as part of the head.
    return QByteArray("Content-Security-Policy: ") + kContentSecurityPolicy +
           "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n";
}

// The page's own files may be kept and checked again; the data never.
void secure(QHttpServerResponse& r, bool cacheable) {
    r.setHeader("Content-Security-Policy", kContentSecurityPolicy);
    r.setHeader("X-Content-Type-Options", "nosniff");
    r.setHeader("Referrer-Policy", "no-referrer");
    // Says the same as frame-ancestors in the policy above, for browsers that heed only this older
    // header.
    r.setHeader("X-Frame-Options", "DENY");
    r.setHeader("Cache-Control", cacheable ? "no-cache" : "no-store");
}

// Maps the session's outcome to an HTTP code. The inner using hides the alias of the same name
// above, which is why the results are spelled out in full. There is no default case, so a compiler
// can warn when a new status is left out; Failed, and any value not listed, comes out as 500.
Status httpStatus(browser::Status s) {
    using browser::Status;
    switch (s) {
    case Status::Ok:
        return QHttpServerResponder::StatusCode::Ok;
    case Status::BadRequest:
        return QHttpServerResponder::StatusCode::BadRequest;
    case Status::NotJoined:
        return QHttpServerResponder::StatusCode::Unauthorized;
    case Status::Forbidden:
        return QHttpServerResponder::StatusCode::Forbidden;
    case Status::NotFound:
        return QHttpServerResponder::StatusCode::NotFound;
    case Status::Conflict:
        return QHttpServerResponder::StatusCode::Conflict;
    case Status::Unprocessable:
        return QHttpServerResponder::StatusCode::UnprocessableEntity;
    case Status::TooMany:
        return QHttpServerResponder::StatusCode::TooManyRequests;
    case Status::Unavailable:
        return QHttpServerResponder::StatusCode::ServiceUnavailable;
    case Status::Failed:
        break;
    }
    return QHttpServerResponder::StatusCode::InternalServerError;
}

// Reads a file compiled into the program under :/page/. A name that is not there gives empty bytes
// and no error, so a page missing from the resources is served as an empty body.
QByteArray resource(const QString& name) {
    QFile f(QStringLiteral(":/page/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds the taking token in the Cookie header, or gives an empty one when there is none, which the
// session then has to judge. The '=' belongs to the prefix, so a cookie whose name merely begins
// the same way does not match. From "a=1; tobrin_taking=xyz" the second part is trimmed and yields
// "xyz"; the first match wins.
QByteArray tokenOf(const QHttpServerRequest& request) {
    const QByteArray prefix = QByteArray(kTakingCookie) + '=';
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : value.split(';')) {
            const QByteArray p = part.trimmed();
            if (p.startsWith(prefix))
                return p.mid(prefix.size());
        }
    }
    return {};
}

// A refusal of the request itself, before the session sees it.
Reply malformed(browser::Status status, const QString& message) {
    Reply r;
    r.status = status;
    r.message = message;
    return r;
}

// The JSON object of a POST body, or why there is none.
std::optional<QJsonObject> bodyObject(const QHttpServerRequest& request, Reply* refusal) {
    const QByteArray type = request.value("Content-Type");
    // Only the beginning is compared, so "application/json; charset=utf-8" passes as well. A
    // missing header gives an empty value and is refused, even when the body is empty too.
    if (!type.trimmed().toLower().startsWith("application/json")) {
        *refusal = malformed(browser::Status::BadRequest,
                             QStringLiteral("The request must be sent as JSON."));
        return std::nullopt;
    }
    const QByteArray body = request.body();
    // The same limit as the guard puts on Content-Length: a body of exactly 524288 bytes passes,
    // one byte more is refused.
    if (body.size() > kMaxBodyBytes) {
        *refusal =
            malformed(browser::Status::BadRequest, QStringLiteral("The request is too large."));
        return std::nullopt;
    }
    // A blank body counts as an empty object, so that hint and finish, which read no fields, can
    // be posted without one. Routes that need fields then refuse it because the fields are
    // missing.
    if (body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON that is not an object, such as an array, is refused too, since the callers look
    // up fields by name.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *refusal =
            malformed(browser::Status::BadRequest, QStringLiteral("The request is not readable."));
        return std::nullopt;
    }
    return doc.object();
}

// A whole number given in a JSON field, or nothing.
std::optional<int> wholeNumber(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    // A missing key gives an undefined value, which is no number, so absent fields and fields of
    // another type both end here. A number sent as text, like "3", is not converted.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, so the value is cut to an int and compared with itself: 3.0
    // stays 3 and passes, 2.5 becomes 2 and is refused.
    if (d != static_cast<double>(static_cast<int>(d)))
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

// Takes the first match in the order the system lists its interfaces. On a machine with several
// networks that may not be the one wanted; an address given in ListenOptions overrides it for
// binding.
QHostAddress lanAddress() {
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nif.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                return a;
        }
    }
    return {};
}

// The page's files are read once and served from memory from then on. The session is held by
// reference and is called by the routes and by the timer below, so it must outlive this object.
BrowserServer::BrowserServer(browser::BrowserSession& session, QObject* parent)
    : QObject(parent), m_session(session), m_http(std::make_unique<QHttpServer>()),
      m_index(resource(QStringLiteral("index.html"))), m_script(resource(QStringLiteral("app.js"))),
      m_style(resource(QStringLiteral("style.css"))) {
    addRoutes();
    // A taking whose time runs out finishes then, whether or not its browser
    // is still asking.
    auto* limits = new QTimer(this);
    limits->setObjectName(QStringLiteral("tmrTimeLimits"));
    limits->setInterval(1000);
    // Runs in the same event loop as the routes, so it never interrupts a request being handled.
    // With a tick each second, a taking is finished about a second after its limit at the latest,
    // as long as the loop is not held up.
    connect(limits, &QTimer::timeout, this, [this] { m_session.finishTimedOut(); });
    limits->start();
}

// Defined here because the header only declares QHttpServer, and the unique_ptr needs the full
// type to delete it.
BrowserServer::~BrowserServer() = default;

QHttpServerResponse BrowserServer::page(const QByteArray& body, const QByteArray& type) {
    QHttpServerResponse r(type, body);
    secure(r, true);
    return r;
}

// The common way out for JSON replies, refusals included: body, status code and headers are set
// together, and the result is marked as not to be stored.
QHttpServerResponse BrowserServer::api(const Reply& reply) {
    QHttpServerResponse r(replyJson(reply), httpStatus(reply.status));
    secure(r, false);
    return r;
}

QHttpServerResponse BrowserServer::join(const QHttpServerRequest& request) {
    Reply refusal;
    const std::optional<QJsonObject> body = bodyObject(request, &refusal);
    if (!body)
        return api(refusal);
    const QJsonValue code = body->value(QStringLiteral("code"));
    const QJsonValue id = body->value(QStringLiteral("id"));
    // A missing field is undefined and fails isString() like a field of the wrong type. A code of
    // 64 characters still goes to the session, one of 65 does not.
    if (!code.isString() || !id.isString() || code.toString().size() > 64)
        return api(malformed(browser::Status::BadRequest,
                             QStringLiteral("A join needs the join code and an I.D.")));
    const browser::JoinReply reply =
        m_session.join(code.toString(), id.toString(), request.remoteAddress().toString());
    QHttpServerResponse r = api(reply);
    // Only a reply that carries a token sets the cookie; a refused join without one leaves the
    // browser's present cookie as it is.
    if (!reply.token.isEmpty()) {
        // HttpOnly: no script reads it. Strict: no other site's page sends it.
        // Kept for half a day, so that a browser closed and opened again
        // returns to the same taking.
        QByteArray cookie = QByteArray(kTakingCookie) + '=' + reply.token +
                            "; Path=/; HttpOnly; SameSite=Strict; Max-Age=43200";
        // A browser does not send a Secure cookie back over plain HTTP, so adding this without TLS
        // would lose the taking on the very next request.
        if (m_encrypted)
            cookie += "; Secure";
        r.setHeader("Set-Cookie", cookie);
    }
    return r;
}

// Shared frame of the routes that act on a taking. For a POST the body is parsed first, and a bad
// one is answered without calling `handle`; for a GET the body is ignored and `handle` gets an
// empty object. The token is passed on unchecked and may be empty, so `handle` must leave it to
// the session to refuse.
QHttpServerResponse BrowserServer::withTaking(
    const QHttpServerRequest& request, bool post,
    const std::function<Reply(const QByteArray&, const QJsonObject&)>& handle) {
    QJsonObject body;
    if (post) {
        Reply refusal;
        const std::optional<QJsonObject> o = bodyObject(request, &refusal);
        if (!o)
            return api(refusal);
        body = *o;
    }
    return api(handle(tokenOf(request), body));
}

QHttpServerResponse BrowserServer::picture(int question, const QHttpServerRequest& request) {
    const browser::PictureReply p = m_session.picture(tokenOf(request), question);
    // A failed picture is answered as JSON with its status and message, so the caller must look at
    // the status before treating the body as a PNG.
    if (p.status != browser::Status::Ok) {
        Reply r;
        r.status = p.status;
        r.message = p.message;
        return api(r);
    }
    QHttpServerResponse r(QByteArrayLiteral("image/png"), p.png);
    secure(r, false);
    return r;
}

void BrowserServer::addRoutes() {
    using Method = QHttpServerRequest::Method;
    QHttpServer& h = *m_http;
    h.route(QStringLiteral("/"), Method::Get,
            [this] { return page(m_index, QByteArrayLiteral("text/html; charset=utf-8")); });
    h.route(QStringLiteral("/index.html"), Method::Get,
            [this] { return page(m_index, QByteArrayLiteral("text/html; charset=utf-8")); });
    h.route(QStringLiteral("/app.js"), Method::Get,
            [this] { return page(m_script, QByteArrayLiteral("text/javascript; charset=utf-8")); });
    h.route(QStringLiteral("/style.css"), Method::Get,
            [this] { return page(m_style, QByteArrayLiteral("text/css; charset=utf-8")); });
    // Browsers ask for it on every page; the page has none.
    h.route(QStringLiteral("/favicon.ico"), Method::Get,
            [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent); });

    h.route(QStringLiteral("/api/join"), Method::Post,
            [this](const QHttpServerRequest& request) { return join(request); });
    h.route(QStringLiteral("/api/state"), Method::Get, [this](const QHttpServerRequest& request) {
        return withTaking(request, false, [this](const QByteArray& token, const QJsonObject&) {
            return m_session.state(token);
        });
    });
    h.route(QStringLiteral("/api/answer"), Method::Post, [this](const QHttpServerRequest& request) {
        return withTaking(request, true, [this](const QByteArray& token, const QJsonObject& o) {
            browser::GivenAnswer given;
            const QJsonValue id = o.value(QStringLiteral("id"));
            const std::optional<int> question = wholeNumber(o, QStringLiteral("question"));
            const QJsonValue choice = o.value(QStringLiteral("choice"));
            const QJsonValue typed = o.value(QStringLiteral("typed"));
            const QJsonValue leaving = o.value(QStringLiteral("leaving"));
            // The optional fields may be absent but not of another type. For example
            // {"id":"a","question":2,"typed":"x"} passes, while "choice":null is refused, because
            // null is neither a string nor undefined.
            if (!id.isString() || !question || !(choice.isString() || choice.isUndefined()) ||
                !(typed.isString() || typed.isUndefined()) ||
                !(leaving.isBool() || leaving.isUndefined()))
                return malformed(browser::Status::BadRequest,
                                 QStringLiteral("An answer needs its id, its question and "
                                                "a choice or a typed text."));
            given.id = id.toString();
            given.question = *question;
            // The fields are set only when they were sent, so the session can tell an empty typed
            // text from none at all.
            if (choice.isString())
                given.choice = choice.toString();
            if (typed.isString())
                given.typed = typed.toString();
            given.leaving = leaving.toBool(false);
            return m_session.answer(token, given);
        });
    });
    h.route(
        QStringLiteral("/api/navigate"), Method::Post, [this](const QHttpServerRequest& request) {
            return withTaking(request, true, [this](const QByteArray& token, const QJsonObject& o) {
                const std::optional<int> to = wholeNumber(o, QStringLiteral("to"));
                if (!to)
                    return malformed(browser::Status::BadRequest,
                                     QStringLiteral("A move needs the question to go to."));
                return m_session.navigate(token, *to);
            });
        });
    h.route(QStringLiteral("/api/hint"), Method::Post, [this](const QHttpServerRequest& request) {
        return withTaking(request, true, [this](const QByteArray& token, const QJsonObject&) {
            return m_session.hint(token);
        });
    });
    h.route(QStringLiteral("/api/finish"), Method::Post, [this](const QHttpServerRequest& request) {
        return withTaking(request, true, [this](const QByteArray& token, const QJsonObject&) {
            return m_session.finish(token);
        });
    });
    // The handler's int parameter makes the server convert the last part of the path; a path such
    // as /picture/abc fits no route and goes to the missing handler below.
    h.route(QStringLiteral("/picture/<arg>"), Method::Get,
            [this](int question, const QHttpServerRequest& request) {
                return picture(question, request);
            });
    // This handler is given a responder to write to, not a response to return, so secure() cannot
    // be used and the headers are listed here. A change to the policy headers has to be made in
    // both places.
    h.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(QByteArrayLiteral("{\"message\":\"There is nothing here.\"}"),
                        {{"Content-Type", "application/json"},
                         {"Content-Security-Policy", kContentSecurityPolicy},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Cache-Control", "no-store"}},
                        QHttpServerResponder::StatusCode::NotFound);
    });
}

QString BrowserServer::listen(const ListenOptions& options) {
    QHostAddress address = options.address;
    if (address.isNull()) {
        address = lanAddress();
        if (address.isNull())
            return QStringLiteral("This machine has no network address to serve on; name one "
                                  "to bind to.");
    }
    // Naming either file asks for HTTPS. With only one of them the start fails below, where it
    // would otherwise fall back to plain HTTP unnoticed.
    const bool tls = !options.certificateFile.isEmpty() || !options.keyFile.isEmpty();
    QTcpServer* server = nullptr;
    if (tls) {
        if (options.certificateFile.isEmpty() || options.keyFile.isEmpty())
            return QStringLiteral("HTTPS needs both a certificate and its key.");
        if (!QSslSocket::supportsSsl())
            return QStringLiteral("This system offers no TLS to serve HTTPS with.");
        // Reads every certificate in the file, so intermediate ones can follow the server's own
        // and are sent as the chain. A file that cannot be read also gives an empty list and the
        // message below.
        const QList<QSslCertificate> certs =
            QSslCertificate::fromPath(options.certificateFile, QSsl::Pem);
        if (certs.isEmpty())
            return QStringLiteral("\"%1\" holds no certificate.").arg(options.certificateFile);
        QFile keyFile(options.keyFile);
        if (!keyFile.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read \"%1\": %2")
                .arg(options.keyFile, keyFile.errorString());
        const QByteArray keyBytes = keyFile.read(1024 * 1024);
        QSslKey key;
        // QSslKey must be told the algorithm and is null when the data does not fit it, so each
        // kind is tried until one loads. For an EC key the RSA try gives null and the second
        // succeeds. No passphrase is given, so an encrypted key ends in the error below.
        for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
            key = QSslKey(keyBytes, algorithm, QSsl::Pem);
            if (!key.isNull())
                break;
        }
        if (key.isNull())
            return QStringLiteral("\"%1\" holds no private key that can be read.")
                .arg(options.keyFile);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificateChain(certs);
        config.setPrivateKey(key);
        // The browsers are not asked for a certificate of their own; students are known by the
        // token from joining.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto* ssl = new GuardedServer<QSslServer>(headerLines(), options.idleSeconds, nullptr);
        ssl->setSslConfiguration(config);
        server = ssl;
    } else {
        server = new GuardedServer<QTcpServer>(headerLines(), options.idleSeconds, nullptr);
    }
    // Listening comes before bind(), which expects a server that is already listening. Until then
    // the server has no parent, so a failure has to delete it here, and the error text is copied
    // first because it goes with the server.
    if (!server->listen(address, options.port)) {
        const QString why = server->errorString();
        delete server;
        return QStringLiteral("Cannot serve on %1 port %2: %3")
            .arg(address.toString())
            .arg(options.port)
            .arg(why);
    }
    // From here the HTTP server owns the listening server and takes its connections through
    // nextPendingConnection(), where each gets its guard.
    m_http->bind(server);
    // Set before control returns to the event loop, so the first join already knows whether its
    // cookie must be Secure.
    m_encrypted = tls;

    // Bound to every interface on request, the address to type is still this machine's own.
    QHostAddress shown = address;
    // A wildcard address cannot be typed into a browser. If no LAN address is found, the wildcard
    // stays in the URL, though the server is listening all the same.
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any) {
        const QHostAddress lan = lanAddress();
        if (!lan.isNull())
            shown = lan;
    }
    m_url = QUrl();
    m_url.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    m_url.setHost(shown.toString());
    // Asks the server, not the options: with port 0 the system chose the port, and only the server
    // knows which.
    m_url.setPort(server->serverPort());
    m_url.setPath(QStringLiteral("/"));
    return {};
}

} // namespace tobrin::web
