#pragma once

#include <QString>
#include <stdexcept>

namespace tobrin {

// A failure of the data layer. `message()` carries the engine's or the system's
// own text, so that the window that caught it can show it unchanged.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& nativeCode = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode) {}

    const QString& message() const noexcept { return m_message; }
    // SQLite result code as text ("5" = busy), empty when the failure did not come from the engine.
    const QString& nativeCode() const noexcept { return m_nativeCode; }
    // True when the engine's result code, without its extended bits, is `primary`
    // (11 damaged, 26 not a database, ...).
    bool hasEngineCode(int primary) const noexcept {
        bool ok = false;
        const int c = m_nativeCode.toInt(&ok);
        return ok && (c & 0xff) == primary;
    }
    // Another connection or station held the file locked (SQLITE_BUSY or
    // SQLITE_LOCKED, with or without extended bits).
    // On a server: the transaction lost to another (serialization failure,
    // deadlock) or a lock was not granted.
    bool isBusy() const noexcept {
        return hasEngineCode(5) || hasEngineCode(6) || m_nativeCode == u"40001" ||
               m_nativeCode == u"40P01" || m_nativeCode == u"55P03";
    }
    // The connection to a server was cut or could not be made again.
    bool isConnectionLost() const noexcept {
        return m_nativeCode.startsWith(u"08") || m_nativeCode.startsWith(u"57P0") ||
               m_nativeCode == QLatin1String(kConnectionLost);
    }
    // The code of a connection found cut without a code from the server.
    static constexpr const char* kConnectionLost = "tobrin-connection-lost";

private:
    QString m_message;
    QString m_nativeCode;
};

} // namespace tobrin
