#pragma once

#include "data/AtomicFile.h"

#include <cerrno>

namespace tobrin::test {

// Makes one step of writing a finished file fail with `error`, as a full disk
// or a failing device would, while the object lives. Writes pass
// `bytesBeforeFailure` bytes first (taken in short pieces), so that a failure
// in the middle of a file shows too; the other steps succeed `passes` times
// first.
class FaultyFileCalls : public FileCalls {
public:
    enum class Step { None, Write, Sync, Rename, RenameNoReplace, FolderSync };

    FaultyFileCalls(Step step, int error, int passes = 0, qint64 bytesBeforeFailure = 3)
        : m_step(step), m_error(error), m_passes(passes), m_allowed(bytesBeforeFailure),
          m_previous(setFileCalls(this)) {}
    ~FaultyFileCalls() override { setFileCalls(m_previous); }
    FaultyFileCalls(const FaultyFileCalls&) = delete;
    FaultyFileCalls& operator=(const FaultyFileCalls&) = delete;

    // How often the failing step was reached.
    int hits() const { return m_hits; }

    ssize_t write(int fd, const char* data, size_t size) override {
        if (m_step != Step::Write)
            return FileCalls::write(fd, data, size);
        if (m_allowed <= 0)
            return fail();
        const auto piece = static_cast<size_t>(qMin<qint64>(m_allowed, qint64(size)));
        const ssize_t n = FileCalls::write(fd, data, piece);
        if (n > 0)
            m_allowed -= n;
        return n;
    }
    int sync(int fd) override { return failsAt(Step::Sync) ? fail() : FileCalls::sync(fd); }
    int rename(const char* from, const char* to) override {
        return failsAt(Step::Rename) ? fail() : FileCalls::rename(from, to);
    }
    int renameNoReplace(const char* from, const char* to) override {
        return failsAt(Step::RenameNoReplace) ? fail() : FileCalls::renameNoReplace(from, to);
    }
    int syncFolder(int fd) override {
        return failsAt(Step::FolderSync) ? fail() : FileCalls::syncFolder(fd);
    }

private:
    bool failsAt(Step step) {
        if (step != m_step)
            return false;
        if (m_passes > 0) {
            --m_passes;
            return false;
        }
        return true;
    }
    int fail() {
        ++m_hits;
        errno = m_error;
        return -1;
    }

    Step m_step;
    int m_error;
    int m_passes;
    qint64 m_allowed;
    FileCalls* m_previous;
    int m_hits = 0;
};

} // namespace tobrin::test
