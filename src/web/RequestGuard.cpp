#include "RequestGuard.h"

#include <QList>
#include <QTimer>

namespace tobrin::web {

namespace {

// The value of a header in a request head (name without regard to case), or
// nothing; `present` says whether it was there at all.
QByteArray headerValue(const QByteArray& head, const QByteArray& name, bool* present) {
    *present = false;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            *present = true;
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

} // namespace

RequestGuard::RequestGuard(QTcpSocket* socket, QByteArray headers, int idleSeconds)
    : QObject(socket), m_socket(socket), m_headers(std::move(headers)) {
    connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::readable);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleSeconds * 1000);
    connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
    connect(socket, &QTcpSocket::bytesWritten, this, &RequestGuard::stillBusy);
    m_idle.start();
}

void RequestGuard::readable() {
    stillBusy();
    if (m_refused) {
        m_dropLeft -= m_socket->readAll().size();
        if (m_dropLeft <= 0)
            m_socket->disconnectFromHost();
        return;
    }
    // Only what came since the last time: the server reads everything that
    // is there each time it is told, after this guard.
    QByteArray data = m_socket->peek(m_socket->bytesAvailable());
    while (!data.isEmpty()) {
        if (m_bodyLeft > 0) {
            const qint64 taken = std::min<qint64>(m_bodyLeft, data.size());
            m_bodyLeft -= taken;
            data.remove(0, taken);
            continue;
        }
        // Blank lines between requests are no part of any.
        if (m_head.isEmpty()) {
            qsizetype skip = 0;
            while (skip < data.size() && (data.at(skip) == '\r' || data.at(skip) == '\n'))
                ++skip;
            data.remove(0, skip);
            if (data.isEmpty())
                break;
        }
        m_head += data;
        qsizetype end = m_head.indexOf("\r\n\r\n");
        qsizetype endLength = 4;
        if (end < 0) {
            end = m_head.indexOf("\n\n");
            endLength = 2;
        }
        if (end < 0) {
            if (m_head.size() > kMaxHeadBytes)
                return refuse(431, "Request Header Fields Too Large",
                              "The request's head is too large.");
            return;
        }
        if (end + endLength > kMaxHeadBytes)
            return refuse(431, "Request Header Fields Too Large",
                          "The request's head is too large.");
        const QByteArray head = m_head.left(end);
        data = m_head.mid(end + endLength); // what follows belongs to the body
        m_head.clear();

        bool chunked = false;
        const QByteArray coding = headerValue(head, "Transfer-Encoding", &chunked);
        if (chunked && !coding.isEmpty())
            return refuse(411, "Length Required", "A request body needs a Content-Length.");
        bool hasLength = false;
        const QByteArray length = headerValue(head, "Content-Length", &hasLength);
        if (hasLength) {
            bool ok = false;
            const qint64 n = length.toLongLong(&ok);
            if (!ok || n < 0)
                return refuse(400, "Bad Request", "The Content-Length is not a number.");
            if (n > kMaxBodyBytes)
                return refuse(413, "Payload Too Large", "The request is too large.",
                              n - data.size());
            m_bodyLeft = n;
        }
    }
}

void RequestGuard::refuse(int status, const char* reason, const char* message, qint64 bodyLeft) {
    m_refused = true;
    // The HTTP server reads nothing more of this connection; what is there is dropped.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &RequestGuard::readable);
    // The server's reading stops here: what it kept for its request goes.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->readAll();
    m_dropLeft = bodyLeft <= kMaxDroppedBytes ? bodyLeft : 0;
    const QByteArray body = QByteArray("{\"message\":\"") + message + "\"}";
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Connection: close\r\n";
    response += m_headers;
    response += "\r\n";
    response += body;
    m_socket->write(response);
    if (m_dropLeft <= 0) {
        m_socket->disconnectFromHost();
        return;
    }
    // A browser that stops sending halfway is not waited for.
    QTimer::singleShot(10000, this, [this] { m_socket->abort(); });
}

} // namespace tobrin::web
