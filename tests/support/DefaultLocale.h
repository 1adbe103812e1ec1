#pragma once

#include <QLocale>

namespace tobrin::test {

// Makes `locale` the default locale (the one boxes and their conversions use)
// while the guard lives; the default before it comes back afterwards.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_previous; // the default when the guard was made
};

} // namespace tobrin::test
