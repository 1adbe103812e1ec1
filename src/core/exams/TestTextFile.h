#pragma once

#include "data/AppPaths.h"
#include "exams/TestLayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tobrin::testtext {

inline constexpr const char* kNamePrompt = "Enter Name for Output File";
inline constexpr const char* kFileCreated = "File Created: ";
inline constexpr const char* kNoName = "No name was entered for the output file.";
inline constexpr const char* kNotPlainName =
    "Type a file name only: \"%1\" holds a folder separator or \"..\". The file is written "
    "in the application directory.";
inline constexpr const char* kNotTextName =
    "\"%1\" is not a text file name: a name ending in .txt is taken, and .txt is added to a "
    "name without an extension.";
inline constexpr const char* kOwnFile =
    "\"%1\" is one of the program's own files and is never replaced by a test.";
inline constexpr const char* kNotPlainText =
    "\"%1\" already exists and is not a plain text file, so it is left as it is.";
inline constexpr const char* kTypeAnother = " Type another name at \"Enter Name for Output File\".";
inline constexpr const char* kReplace = "\"%1\" already exists. Replace it with the test?";

// The test as plain text: the header, then one entry per question, numbered
// from 1, with no page breaks. Lines end in LF alone; each CR of a question
// block becomes a blank; every other text is written as stored. UTF-8.
QByteArray compose(const TestHeading& heading, const PrintOptions& options,
                   const QList<PrintQuestion>& questions);

// "Leave Space for Answer :" and the answer space in its shortest decimal form.
QString spaceLine(double inches);

// Where a file named in the input box goes: the application directory and the
// name. Only a plain file name is taken: an empty one, one with a path
// separator, or one that is or holds ".." is refused (fileutil::Refused).
QString pathInAppDirectory(const QString& appDir, const QString& typedName);

// The files of the program that no output ever replaces: the support
// databases, the template shell, the preferences record, the instructor
// password (in both its places), the settings file and the personal word list.
QStringList ownFiles(const AppPaths& paths);

// Refuses (fileutil::Refused, with `shownName` in the message) to write to
// `path` when that would replace one of `protectedFiles`. Links are followed;
// a protected file is recognised by its identity on disk when both exist, and
// otherwise by folder and name without regard to letter case, so neither a
// link, a hard link, "./" nor another letter case reaches it.
void refuseOwnFile(const QString& path, const QStringList& protectedFiles,
                   const QString& shownName);

// refuseOwnFile, and refuses as well to replace a file that is not plain text
// or to create one under a name that is not a text file's (through a link).
// An existing file is plain text when it is an ordinary file with no NUL byte
// in its first 64 KiB and a name ending in .txt or without an extension.
// Returns whether a file is there to replace.
bool checkReplaceable(const QString& path, const QStringList& protectedFiles,
                      const QString& shownName);

struct OutputFile {
    QString path;
    bool exists = false; // a file of that name is there: ask before replacing it
};

// The test text file named in the input box: a plain file name in the
// application directory, ".txt" added when it has no extension. Refused
// (fileutil::Refused, naming the input box) are an empty name, a name with a
// folder in it, an extension other than .txt, the program's own files, any of
// `alsoProtected` (the open question bank) and an existing file that is not
// plain text (checkReplaceable); but for the first two, messages end with kTypeAnother.
OutputFile outputFile(const AppPaths& paths, const QString& typedName,
                      const QStringList& alsoProtected = {});

// Writes `bytes` to `path`, replacing any file there. The file appears under
// its name only once it is complete. Throws DbError with the system's text.
void write(const QString& path, const QByteArray& bytes);

} // namespace tobrin::testtext
