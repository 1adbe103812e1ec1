#pragma once

#include "data/Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

namespace tobrin::test {

// Another process that has a file open through Database and does nothing with
// it, as the program on another station would between two changes. The test
// program runs a second copy of itself for it: the test class calls
// holdOpenIfAsked() in its static initMain(), which QtTest calls first.
class HeldElsewhere {
public:
    static constexpr const char* kVariable = "TOBRIN_TEST_HOLD_OPEN";

    HeldElsewhere(const QString& path, DbKind kind) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kVariable),
                   (kind == DbKind::Shared ? QStringLiteral("shared:") : QStringLiteral("bank:")) +
                       path);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        m_open = m_process.waitForReadyRead(30000) &&
                 m_process.readLine().trimmed() == QByteArrayLiteral("open");
    }
    ~HeldElsewhere() { close(); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    // True once the other process has the file open.
    bool isOpen() const { return m_open; }
    // Ends the other process, which closes the file.
    void close() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    bool m_open = false;
};

// In the copy started by HeldElsewhere: opens the file, says "open" and keeps
// it until its input closes, then ends the process. Elsewhere does nothing.
inline void holdOpenIfAsked() {
    const QString asked = qEnvironmentVariable(HeldElsewhere::kVariable);
    if (asked.isEmpty())
        return;
    int argc = 1;
    char name[] = "holder";
    char* argv[] = {name, nullptr};
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        const qsizetype colon = asked.indexOf(u':');
        try {
            const Database db =
                Database::open(asked.mid(colon + 1), asked.left(colon) == QLatin1String("shared")
                                                         ? DbKind::Shared
                                                         : DbKind::QuestionBank);
            std::fputs("open\n", stdout);
            std::fflush(stdout);
            char buffer[256];
            while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
            }
        } catch (const DbError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
    }
    std::exit(status);
}

} // namespace tobrin::test
