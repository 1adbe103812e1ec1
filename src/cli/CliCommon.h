#pragma once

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

// The windows' own texts for the refusals the results jobs share.
inline constexpr QLatin1String kSelectTest("Please Select a Test");
inline constexpr QLatin1String kFileExists("This file already exists, select another name");

} // namespace tobrin::cli
