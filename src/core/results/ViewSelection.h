#pragma once

#include <QString>

namespace tobrin::results {

// Which rows the history and responses windows show.
//   Stud: one student's takings of one test, chosen in the student window;
//   Test: every taking of one test, chosen in the statistics window;
//   OneStudentOfTest: one student's takings of the test of the statistics window.
struct ViewSelection {
    enum class Mode { Stud, Test, OneStudentOfTest };
    Mode mode = Mode::Test;
    QString studentId; // empty under Test
    QString testName;

    // The report mode code of the program state: "stud", "test" or "tstd".
    QString code() const {
        switch (mode) {
        case Mode::Stud:
            return QStringLiteral("stud");
        case Mode::OneStudentOfTest:
            return QStringLiteral("tstd");
        case Mode::Test:
            break;
        }
        return QStringLiteral("test");
    }
};

} // namespace tobrin::results
