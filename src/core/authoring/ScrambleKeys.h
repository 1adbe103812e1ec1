#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace tobrin {

// Draws the scramble keys R1 and R2 of a new question: the integer part of the
// current date and time as a day count since 30 December 1899 (time as the
// fraction) times a uniform number in [0, 1). Before each draw the generator's
// running state is mixed with the clock, never reset by it, so two draws in the
// same clock tick still differ.
class ScrambleKeys {
public:
    ScrambleKeys();
    explicit ScrambleKeys(quint64 seed) : m_state(seed) {}

    qint64 draw(const QDateTime& now = QDateTime::currentDateTime());
    // A draw for the day count of dayCount(), for many draws at one moment.
    qint64 drawForDays(double days);
    double uniform(); // next number in [0, 1), state mixed with the clock

    // Days since 30 December 1899, with the time of day as the fraction.
    static double dayCount(const QDateTime& t);

    // The program's shared generator.
    static ScrambleKeys& shared();

private:
    quint64 m_state;
};

} // namespace tobrin
