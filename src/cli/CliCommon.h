#pragma once

#include "data/AppPaths.h"
#include "data/ResultsDatabase.h"

#include "data/DbError.h"

#include <QCommandLineOption>
#include <QLatin1String>
#include <QTextStream>

#include <functional>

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

// Runs a job; a DbError it throws ends it with the error's text on standard
// error, after what the job already wrote to `out`, and exit code 1.
inline int reportingFailures(QTextStream& out, QTextStream& err, const std::function<int()>& job) {
    try {
        return job();
    } catch (const DbError& e) {
        out.flush();
        err << e.message() << '\n';
        return 1;
    }
}

// The windows' own texts for the refusals the results jobs share.
inline constexpr QLatin1String kSelectTest("Please Select a Test");
inline constexpr QLatin1String kFileExists("This file already exists, select another name");

} // namespace tobrin::cli
