#pragma once

#include "data/QuestionBank.h"
#include "data/Schema.h"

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

} // namespace tobrin::bench
