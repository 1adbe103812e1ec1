#pragma once

#include <QRegularExpression>
#include <QString>

namespace tobrin::test {

// Makes the database engine's disk fail, as a full disk or a failing device
// would, while the object lives: it is the engine's default file layer then,
// and passes every call on to the one that was the default before, except the
// chosen one. Qt's SQLite driver and the program's own engine calls share that
// engine, so every connection opened meanwhile goes through it.
//
// The Nth write (from 1) to a file whose full name matches `files` fails with
// SQLITE_FULL, or the Nth sync with SQLITE_IOERR_FSYNC; only that one: a disk
// that is full for a growing file still lets the engine put old pages back.
// With `nth` 0 nothing fails and calls() counts, so that a test can find out
// how many writes a job makes and fail one in the middle. A file opened
// while it lives is still served, faultless, after it has gone.
class FaultyVfs {
public:
    enum class Call { Write, Sync };

    explicit FaultyVfs(Call call, int nth = 1, const QRegularExpression& files = {});
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // How often the chosen call was made on a matching file.
    int calls() const;
    // How often it failed (0 or 1).
    int hits() const;

    // Used by the file layer; not for tests.
    struct State;

private:
    State* m_state;
};

} // namespace tobrin::test
