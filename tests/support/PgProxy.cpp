/*
 * Sits between PostgreSQL clients and a real server on Unix sockets, copying bytes both ways and
 * cutting a session when an answer to COMMIT is due to be lost. The constructor binds a socket in
 * a temporary folder and starts one thread, which runs serve() for all sessions. Client bytes go
 * on as they come, while server bytes are gathered into whole messages first, so that a COMMIT
 * answer is recognised before any of it is sent. The test's thread and the serving thread share
 * the two atomic counters, and a byte in the stop pipe ends the loop.
 */
#include "support/PgProxy.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tobrin::test {

namespace {

// This is the name PostgreSQL gives its socket: with port 5432 the file is `.s.PGSQL.5432`. Both
// sides use it, so a client only has to change the folder, not the port.
QByteArray socketPath(const QString& dir, int port) {
    return QFile::encodeName(dir) + "/.s.PGSQL." + QByteArray::number(port);
}

// A path that fills sun_path completely is refused as well, because the closing zero needs a byte:
// where sun_path has 108 bytes, 107 is the longest path that fits.
bool fillAddress(sockaddr_un* addr, const QByteArray& path) {
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof(addr->sun_path)))
        return false;
    std::memcpy(addr->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// send() may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return; without it SIGPIPE would end the whole test process.
bool sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// One client's session: its socket and the server's.
struct Session {
    int client = -1;
    int server = -1;
    // What the server sent that is not yet a whole message.
    QByteArray fromServer;
};

// The length of the first whole message in `buffer` (type byte, then a length
// that counts itself), or 0 when it is not all there yet.
qsizetype wholeMessage(const QByteArray& buffer) {
    if (buffer.size() < 5)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData()) + 1;
    // The length is in network byte order and leaves out the type byte. Bytes 0 0 0 11 give 11, so
    // the whole message has 12 bytes.
    const quint32 length =
        (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    const qsizetype whole = 1 + static_cast<qsizetype>(length);
    return buffer.size() >= whole ? whole : 0;
}

} // namespace

// On any failure m_listen stays at or returns to -1, which isListening() reports, and no thread
// starts. The thread comes last because serve() uses the socket and the pipe at once.
PgProxy::PgProxy(const QString& upstreamDir, int port)
    : m_upstream(QString::fromLocal8Bit(socketPath(upstreamDir, port))),
      m_upstreamDir(upstreamDir) {
    sockaddr_un addr{};
    if (!m_dir.isValid() || !fillAddress(&addr, socketPath(m_dir.path(), port)))
        return;
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(m_listen, 64) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_thread = std::make_unique<std::thread>([this] { serve(); });
}

// The thread must be joined before the descriptors are closed, since serve() polls them until it
// sees the byte.
PgProxy::~PgProxy() {
    if (m_thread) {
        const char stop = 'x';
        (void)!::write(m_stopPipe[1], &stop, 1);
        m_thread->join();
    }
    for (int fd : {m_listen, m_stopPipe[0], m_stopPipe[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

QString PgProxy::through(const QString& connection) const {
    QString out = connection;
    // Only the exact text `host=<upstreamDir>` is replaced; a connection string that writes its
    // host differently comes back unchanged.
    out.replace(QStringLiteral("host=") + m_upstreamDir, QStringLiteral("host=") + socketDir());
    return out;
}

void PgProxy::serve() {
    std::map<int, Session> sessions; // by the client's socket
    const auto end = [&](std::map<int, Session>::iterator it) {
        ::close(it->second.client);
        ::close(it->second.server);
        return sessions.erase(it);
    };
    for (;;) {
        // Rebuilt each round: the stop pipe at 0, the listener at 1, then a client and its server
        // for each session. A session accepted in this round is first polled in the next.
        std::vector<pollfd> fds{{m_stopPipe[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const auto& [client, s] : sessions) {
            fds.push_back({s.client, POLLIN, 0});
            fds.push_back({s.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                sockaddr_un addr{};
                const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (server >= 0 && fillAddress(&addr, QFile::encodeName(m_upstream)) &&
                    ::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
                    sessions[client] = Session{client, server, {}};
                } else {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                }
            }
        }
        char buffer[65536];
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // Pairs: even offsets are clients, odd ones their servers.
            const int clientFd = (i % 2 == 0) ? fds[i].fd : fds[i - 1].fd;
            auto it = sessions.find(clientFd);
            // The other half of the pair may have ended the session earlier in this round; its
            // descriptors are then closed and must not be read.
            if (it == sessions.end())
                continue;
            Session& s = it->second;
            const bool fromClient = fds[i].fd == s.client;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                end(it);
                continue;
            }
            if (fromClient) {
                if (!sendAll(s.server, buffer, n))
                    end(it);
                continue;
            }
            // The server's messages go on whole, so that the answer to a
            // COMMIT can be kept back.
            s.fromServer.append(buffer, n);
            bool cut = false;
            while (qsizetype whole = wholeMessage(s.fromServer)) {
                // The match is on 'C', four length bytes and "COMMIT" with its closing zero: 1 + 4
                // + 7 = 12 bytes. A COMMIT that the server answers with ROLLBACK does not match
                // and is passed on.
                const bool commitDone = s.fromServer.at(0) == 'C' && whole == 1 + 4 + 7 &&
                                        s.fromServer.mid(5, 7) == QByteArray("COMMIT", 7);
                // Messages ahead of this one have already reached the client. This one and
                // whatever follows it in the buffer are dropped with the session.
                if (commitDone && m_toLose > 0) {
                    --m_toLose;
                    ++m_lost;
                    cut = true;
                    break;
                }
                if (!sendAll(s.client, s.fromServer.constData(), whole)) {
                    cut = true;
                    break;
                }
                s.fromServer.remove(0, whole);
            }
            if (cut)
                end(it);
        }
    }
    for (auto it = sessions.begin(); it != sessions.end();)
        it = end(it);
}

} // namespace tobrin::test
