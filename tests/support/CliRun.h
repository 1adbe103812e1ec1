#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tobrin::test {

// One run of the tobrin-cli built in the same tree: its exit code (-1 when it
// crashed or did not finish within a minute) and what it printed.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;

    static CliRun of(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(TOBRIN_CLI), args);
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }
};

} // namespace tobrin::test
