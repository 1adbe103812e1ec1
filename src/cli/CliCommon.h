#pragma once

#include "data/AppPaths.h"
#include "data/ResultsDatabase.h"

#include <QCommandLineOption>
#include <QLatin1String>

namespace tobrin::cli {

// --data-dir DIR, which every job that reads or writes the application
// directory accepts.
inline QCommandLineOption dataDirOption() {
    return QCommandLineOption(QStringLiteral("data-dir"),
                              QStringLiteral("Use DIR as the application directory."),
                              QStringLiteral("DIR"));
}

// --results-server STRING, which every job that reads or writes the results or
// the file options accepts.
inline QCommandLineOption resultsServerOption() {
    return QCommandLineOption(
        QStringLiteral("results-server"),
        QStringLiteral("Use the PostgreSQL server named by STRING (a connection string without "
                       "a password) for the results, instead of the [results] server setting."),
        QStringLiteral("STRING"));
}

// The application's paths, with the place of the results chosen from
// --results-server or the settings. Throws DbError.
inline AppPaths pathsWithResults(const QString& dataDir, const QString& resultsServer) {
    AppPaths paths = AppPaths::standard(dataDir);
    chooseResultsServer(paths, resultsServer);
    return paths;
}

// The windows' own texts for the refusals the results jobs share.
inline constexpr QLatin1String kSelectTest("Please Select a Test");
inline constexpr QLatin1String kFileExists("This file already exists, select another name");

} // namespace tobrin::cli
