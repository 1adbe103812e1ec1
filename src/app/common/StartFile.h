#pragma once

#include <QString>
#include <QStringList>

namespace tobrin {

// The question bank named on the command line, as a shell or a file manager
// passes it: a path (made absolute against the working folder) or a local
// file: URL. `path` is empty when none was named; `error` says why the
// arguments cannot be used.
struct StartFile {
    QString path;
    QString error;
};

StartFile startFileFrom(const QStringList& positionalArguments);

inline constexpr const char* kOneBankAtATime = "Tobrin opens one question bank at a time.";
// Followed by the address.
inline constexpr const char* kNotALocalFile = "Only files on this computer can be opened: ";

} // namespace tobrin
