/*
 * Points an AppPaths into a fresh temporary folder, which is deleted along with the struct.
 */
#pragma once

#include "data/AppPaths.h"

#include <QDir>
#include <QTemporaryDir>

namespace tobrin::test {

// A throw-away application directory and configuration folder.
struct TempAppDirs {
    QTemporaryDir root;
    AppPaths paths;

    TempAppDirs() {
        // Only the paths are set here; neither folder is created.
        paths.dataDir = root.path() + QStringLiteral("/data");
        paths.configDir = root.path() + QStringLiteral("/config");
    }
    // The result lies beside data and config, not inside them.
    QString file(const QString& name) const { return root.path() + QLatin1Char('/') + name; }
};

} // namespace tobrin::test
