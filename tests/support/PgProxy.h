#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace tobrin::test {

// A go-between on a Unix socket that passes a PostgreSQL session on to a real
// server and can lose the server's answer to a COMMIT: the server has
// committed, and the client sees only a connection that broke. That is what a
// station meets when the network drops at the worst moment, and nothing else
// produces it on demand.
//
// Clients connect with `host=<socketDir()> port=<port>`; every session is
// passed on to `<upstreamDir>/.s.PGSQL.<port>`.
class PgProxy {
public:
    PgProxy(const QString& upstreamDir, int port);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    bool isListening() const { return m_listen >= 0; }
    QString socketDir() const { return m_dir.path(); }
    // `connection` with its host replaced by this proxy's folder.
    QString through(const QString& connection) const;

    // The next `count` answers to COMMIT are dropped with their session.
    void loseCommitAnswers(int count) { m_toLose = count; }
    // How many answers to COMMIT have been dropped so far.
    int lostCommitAnswers() const { return m_lost; }

private:
    void serve();
    void pass(int client);

    QTemporaryDir m_dir;
    QString m_upstream;
    QString m_upstreamDir;
    int m_listen = -1;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<int> m_toLose{0};
    std::atomic<int> m_lost{0};
    std::unique_ptr<std::thread> m_thread;
};

} // namespace tobrin::test
