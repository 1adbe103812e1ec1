#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tobrin::web {

// The most a request may bring: its head, and its body (a typed answer of the
// longest length, each character written out as an escape, and room to spare).
inline constexpr qint64 kMaxHeadBytes = 16 * 1024;
inline constexpr qint64 kMaxBodyBytes = 512 * 1024;
// A refused body larger than this is not waited for: the connection is cut at once.
inline constexpr qint64 kMaxDroppedBytes = 16 * 1024 * 1024;
// Connections open at once: from one address (a browser opens a few; a page
// left open in several tabs a few more; a room behind one router many), and
// in all (several classes with room to spare). A connection past either is
// closed at once, so that no one device can take every connection.
inline constexpr int kMaxConnectionsPerAddress = 128;
inline constexpr int kMaxConnections = 2048;
// A connection that brings nothing for this long is closed; the page's next
// request opens a new one.
inline constexpr int kDefaultIdleSeconds = 120;

// Watches the bytes of one connection as they arrive, before the HTTP server
// reads them, and cuts the connection with 413 (body), 431 (head) or 411
// (a body without Content-Length) as soon as a request is larger than the
// limits: the server never holds more of a request than that. It follows the
// requests of the connection one after the other by their Content-Length.
class RequestGuard : public QObject {
public:
    // `headers` are the lines every response carries (ending in CRLF). The
    // connection is closed after `idleSeconds` without a byte either way.
    RequestGuard(QTcpSocket* socket, QByteArray headers, int idleSeconds);

private:
    void readable();
    void stillBusy() { m_idle.start(); }
    // Answers `status` and closes the connection, after the `bodyLeft` bytes
    // of the refused body still to come (read and dropped, so that the
    // browser, still sending, hears the answer).
    void refuse(int status, const char* reason, const char* message, qint64 bodyLeft = 0);

    QTcpSocket* m_socket;
    QByteArray m_headers;
    QByteArray m_head;     // the head of the request under way, as far as it came
    qint64 m_bodyLeft = 0; // body bytes of that request still to come
    bool m_refused = false;
    qint64 m_dropLeft = 0; // after a refusal: bytes to drop before closing
    QTimer m_idle;
};

// A listening server whose every connection is watched by a RequestGuard,
// set on it before the HTTP server connects to it (so the guard sees each
// piece first). `Base` is QTcpServer, or QSslServer for HTTPS.
template <class Base> class GuardedServer : public Base {
public:
    GuardedServer(QByteArray headers, int idleSeconds, QObject* parent)
        : Base(parent), m_headers(std::move(headers)), m_idleSeconds(idleSeconds) {}

    int openConnections() const { return m_total; }

    QTcpSocket* nextPendingConnection() override {
        while (QTcpSocket* socket = Base::nextPendingConnection()) {
            const QHostAddress peer = socket->peerAddress();
            if (m_open.value(peer) >= kMaxConnectionsPerAddress || m_total >= kMaxConnections) {
                // Not handed on: the browser tries again, as after any lost connection.
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++m_open[peer];
            ++m_total;
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, peer] {
                --m_total;
                if (--m_open[peer] <= 0)
                    m_open.remove(peer);
            });
            new RequestGuard(socket, m_headers, m_idleSeconds);
            return socket;
        }
        return nullptr;
    }

private:
    QByteArray m_headers;
    int m_idleSeconds;
    QHash<QHostAddress, int> m_open; // connections open, by the address they come from
    int m_total = 0;
};

} // namespace tobrin::web
