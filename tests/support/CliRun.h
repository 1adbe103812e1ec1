#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tobrin::test {

// What a run of the command-line companion gave.
struct CliRun {
    int exitCode = -1; // -1: it crashed or did not finish within a minute
    QString out;
    QString err;

    // The same run with the error output trimmed, for comparing messages.
    static CliRun of(const QStringList& args);
};

// Runs the tobrin-cli built in the same tree (TOBRIN_CLI) with `args`.
inline CliRun runCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TOBRIN_CLI), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline CliRun CliRun::of(const QStringList& args) {
    CliRun run = runCli(args);
    run.err = run.err.trimmed();
    return run;
}

} // namespace tobrin::test
