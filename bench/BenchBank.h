#pragma once

#include "data/QuestionBank.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tobrin::bench {

// A new, empty question-bank file `name` in a folder that lasts as long as
// the process.
inline QString newBank(const QString& name) {
    static QTemporaryDir dir;
    static const QString shell = [] {
        const QString path = dir.filePath(QStringLiteral("tmshell.tpl"));
        createDatabaseFile(path, SchemaKind::QuestionBank);
        return path;
    }();
    const QString file = dir.filePath(name);
    questionbank::createFromShell(shell, file);
    return file;
}

// A folder for a benchmark's own files, lasting as long as the process.
inline QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// A new results database `name` in the work folder, filled by `fill`.
inline QString newResultsFile(const QString& name, void (*fill)(const QString& path)) {
    const QString path = workDir().filePath(name);
    createDatabaseFile(path, SchemaKind::Results);
    fill(path);
    return path;
}

// The template shell beside the benchmark banks.
inline QString shell() {
    static const QString path = [] {
        const QString bank = newBank(QStringLiteral("shell-source.tbd"));
        return QFileInfo(bank).absoluteDir().filePath(QStringLiteral("tmshell.tpl"));
    }();
    return path;
}

} // namespace tobrin::bench
