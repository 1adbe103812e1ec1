#pragma once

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

// The test as plain text: the header, then one entry per question, numbered
// from 1, with no page breaks. Lines end in LF alone; each CR of a question
// block becomes a blank; every other text is written as stored. UTF-8.
QByteArray compose(const TestHeading& heading, const PrintOptions& options,
                   const QList<PrintQuestion>& questions);

// "Leave Space for Answer :" and the answer space in its shortest decimal form.
QString spaceLine(double inches);

// Where a file named in the input box goes: the application directory and the
// name. Only a plain file name is taken: an empty one, one with a path
// separator, or one that is or holds ".." throws DbError with a message.
QString pathInAppDirectory(const QString& appDir, const QString& typedName);

// Writes `bytes` to `path`, replacing any file there. The file appears under
// its name only once it is complete. Throws DbError with the system's text.
void write(const QString& path, const QByteArray& bytes);

} // namespace tobrin::testtext
