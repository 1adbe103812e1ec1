#pragma once

#include <QFile>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tobrin::test {

// Makes a file unwritable for the calling thread while the object lives, as a
// file on a read-only share is: the file and its folder lose their write
// permission. Permissions do not stop root, so the thread also gives up, for
// that time, the privilege of overriding them (a root test owns its files and
// can still read them).
class Unwritable {
public:
    explicit Unwritable(const QString& file)
        : m_file(file), m_folder(QFileInfo(file).absolutePath()),
          m_fileMode(QFile::permissions(file)), m_folderMode(QFile::permissions(m_folder)) {
        QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        m_overrideDropped = setOverride(false);
    }
    ~Unwritable() {
        if (m_overrideDropped)
            setOverride(true);
        QFile::setPermissions(m_folder, m_folderMode);
        QFile::setPermissions(m_file, m_fileMode);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    // False when the thread kept the privilege: the file is then still writable.
    bool holds() const { return m_overrideDropped; }

private:
    // Turns the thread's privileges of overriding file permissions off or back on.
    static bool setOverride(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (on)
            data[0].effective |= bits & data[0].permitted;
        else
            data[0].effective &= ~bits;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QString m_file;
    QString m_folder;
    QFileDevice::Permissions m_fileMode;
    QFileDevice::Permissions m_folderMode;
    bool m_overrideDropped = false;
};

} // namespace tobrin::test
