#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tobrin::web {

// The most a request may bring: its head, and its body (a typed answer of the
// longest length, each character written out as an escape, and room to spare).
inline constexpr qint64 kMaxHeadBytes = 16 * 1024;
inline constexpr qint64 kMaxBodyBytes = 512 * 1024;
// A refused body larger than this is not waited for: the connection is cut at once.
inline constexpr qint64 kMaxDroppedBytes = 16 * 1024 * 1024;

// Watches the bytes of one connection as they arrive, before the HTTP server
// reads them, and cuts the connection with 413 (body), 431 (head) or 411
// (a body without Content-Length) as soon as a request is larger than the
// limits: the server never holds more of a request than that. It follows the
// requests of the connection one after the other by their Content-Length.
class RequestGuard : public QObject {
public:
    // `headers` are the lines every response carries (ending in CRLF).
    RequestGuard(QTcpSocket* socket, QByteArray headers);

private:
    void readable();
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
};

// A listening server whose every connection is watched by a RequestGuard,
// set on it before the HTTP server connects to it (so the guard sees each
// piece first). `Base` is QTcpServer, or QSslServer for HTTPS.
template <class Base> class GuardedServer : public Base {
public:
    GuardedServer(QByteArray headers, QObject* parent)
        : Base(parent), m_headers(std::move(headers)) {}

    QTcpSocket* nextPendingConnection() override {
        QTcpSocket* socket = Base::nextPendingConnection();
        if (socket)
            new RequestGuard(socket, m_headers);
        return socket;
    }

private:
    QByteArray m_headers;
};

} // namespace tobrin::web
