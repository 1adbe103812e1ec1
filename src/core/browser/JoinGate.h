#pragma once

#include "testing/PracticeFeedback.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

namespace tobrin::browser {

// Letters and digits that are not easily taken for one another: no 0/O, 1/I/L,
// 2/Z, 5/S, 6/G or 8/B.
inline constexpr const char* kJoinCodeAlphabet = "ACDEFHJKMNPQRTUVWXY3479";
inline constexpr int kJoinCodeLength = 6;

// A new join code of kJoinCodeLength characters of the alphabet, drawn from
// the system's random source.
QString newJoinCode();
// Whether a typed code is `code`: letter case, blanks and hyphens do not matter.
bool sameJoinCode(const QString& typed, const QString& code);

// A new taking token: 32 bytes (256 bits) of the system's random source,
// base64url without padding (43 characters).
QByteArray newToken();
// Whether `token` has the form newToken() gives; anything else is never looked up.
bool isTokenForm(const QByteArray& token);

// Limits failed joins (a wrong join code, an identification that finds no
// student) per network address: after `maxFailures` within `window` the
// address is refused until the oldest of them is older than the window.
class JoinLimiter {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::milliseconds kWindow{60000};

    explicit JoinLimiter(testing::PracticeClock clock, int maxFailures = kMaxFailures,
                         std::chrono::milliseconds window = kWindow);

    bool blocked(const QString& address);
    void failed(const QString& address);

private:
    void forgetOld(const QString& address);

    testing::PracticeClock m_clock;
    int m_maxFailures;
    std::chrono::milliseconds m_window;
    QHash<QString, QList<std::chrono::milliseconds>> m_failures;
};

} // namespace tobrin::browser
