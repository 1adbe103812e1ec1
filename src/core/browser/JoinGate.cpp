/*
 * Makes the join codes and taking tokens, checks what comes back in their place, and counts failed
 * joins by address. The limiter keeps a list of failure times for each address: failed() adds to
 * it, blocked() prunes and measures it, and neither calls the other, so a caller has to use both.
 */
#include "browser/JoinGate.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace tobrin::browser {

namespace {

QString normalCode(const QString& s) {
    QString out;
    for (const QChar c : s) {
        if (c != u' ' && c != u'-' && c != u'\t')
            out += c.toUpper();
    }
    return out;
}

} // namespace

QString newJoinCode() {
    const auto alphabet = static_cast<quint32>(std::strlen(kJoinCodeAlphabet));
    QString code;
    for (int i = 0; i < kJoinCodeLength; ++i)
        code += QLatin1Char(kJoinCodeAlphabet[QRandomGenerator::system()->bounded(alphabet)]);
    return code;
}

bool sameJoinCode(const QString& typed, const QString& code) {
    // Without the empty check, a typed " - " would match an empty code, as both normalise to
    // nothing.
    return !code.isEmpty() && normalCode(typed) == normalCode(code);
}

QByteArray newToken() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           static_cast<qsizetype>(sizeof(words)));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool isTokenForm(const QByteArray& token) {
    // 256 bits at 6 bits a character fill 42 characters and leave 4 bits for a 43rd.
    if (token.size() != 43)
        return false;
    for (const char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

JoinLimiter::JoinLimiter(testing::PracticeClock clock, int maxFailures,
                         std::chrono::milliseconds window)
    : m_clock(std::move(clock)), m_maxFailures(maxFailures), m_window(window) {}

void JoinLimiter::forgetOld(const QString& address) {
    const auto now = m_clock();
    auto it = m_failures.find(address);
    if (it == m_failures.end())
        return;
    QList<std::chrono::milliseconds>& at = it.value();
    // Times are appended as they occur, so the oldest is first; with a 60000 ms window, a failure
    // at 1000 is dropped from 61000 on.
    while (!at.isEmpty() && now - at.first() >= m_window)
        at.removeFirst();
    if (at.isEmpty())
        m_failures.erase(it);
}

bool JoinLimiter::blocked(const QString& address) {
    forgetOld(address);
    // value() gives an empty list for an unknown address without adding an entry, as operator[]
    // would.
    return m_failures.value(address).size() >= m_maxFailures;
}

void JoinLimiter::failed(const QString& address) {
    // Addresses that stopped failing are dropped now and then, so that the
    // table never grows with every device that once mistyped.
    if (m_failures.size() > 1024) {
        // The keys are copied because forgetOld() erases from the table during the loop.
        const QStringList addresses = m_failures.keys();
        for (const QString& a : addresses)
            forgetOld(a);
    }
    m_failures[address] << m_clock();
}

} // namespace tobrin::browser
