#pragma once

#include <QString>
#include <QStringList>

namespace tobrin {

// Where the program keeps its files. The application directory (`dataDir`) holds
// the support databases, the template shell, the preferences record and the
// instructor password, which guards the data beside it; the settings file lives
// in `configDir`.
struct AppPaths {
    QString dataDir;
    QString configDir;
    // The PostgreSQL server that holds the results and file options instead
    // of the two files in dataDir (a libpq connection string), or empty.
    QString resultsServer;

    QString templateShell() const { return dataDir + QStringLiteral("/tmshell.tpl"); }
    QString resultsDb() const { return dataDir + QStringLiteral("/tbstudnt.sdb"); }
    QString fileOptionsDb() const { return dataDir + QStringLiteral("/FOpt.sdb"); }
    QString prefsRecord() const { return dataDir + QStringLiteral("/tbopt.dat"); }
    QString settingsFile() const { return configDir + QStringLiteral("/Tobrin.ini"); }
    QString passwordFile() const { return dataDir + QStringLiteral("/instructor.pwd"); }
    QString personalWordList() const { return dataDir + QStringLiteral("/personal-words.txt"); }
    // Where earlier versions kept the password; a hash there is moved to passwordFile().
    QString oldPasswordFile() const { return configDir + QStringLiteral("/instructor.pwd"); }

    // The program's own files, which no output ever replaces: the support
    // databases, the template shell, the preferences record, the instructor
    // password (in both its places), the settings file and the personal word list.
    QStringList ownFiles() const;

    // The XDG data and configuration folders of the program; `dataDirOverride`
    // (the --data-dir option) replaces the data folder, `configDirOverride` the other.
    // Their own files are registered as the program's (protectProgramFiles).
    static AppPaths standard(const QString& dataDirOverride = {},
                             const QString& configDirOverride = {});
};

// Creates the application directory and, from the built-in schemas, each of the
// template shell, results database and file-options database that is missing.
// Existing files are never touched, except that scratch files abandoned there by
// an interrupted compaction or creation are removed (ScratchFiles.h). Returns the
// paths it created; throws DbError.
QStringList bootstrapAppDirectory(const AppPaths& paths);

} // namespace tobrin
