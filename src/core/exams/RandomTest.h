#pragma once

#include "data/Database.h"
#include "exams/RandomDraw.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tobrin::exams {

// ---- Writing a random test ------------------------------------------------------------

// Where questions are drawn from: one test of the file, or the whole file.
struct DrawSource {
    QString testName; // empty for the whole file
    bool wholeFile = false;

    static DrawSource test(const QString& name) { return {name, false}; }
    static DrawSource file() { return {QString(), true}; }
};

struct DrawResult {
    QStringList emptySources; // names of the sources that held no questions, in order
    int drawn = 0;            // questions put in the new test
    bool created = false;     // the new test was recorded
};

// Draws from each source in turn into the new test `name`: `count` questions
// (all of them when none is given; a source with fewer gives all it has) at
// positions chosen by the random distinct draw, kept in the order drawn. A
// question drawn from two sources is put in the test once.
//
// One transaction: the Test row and all QTest rows of the new test, or
// nothing. Nothing is written when no source gave a question. Throws DrawError
// for a failure of the draw and DbError for one of the file; either way the
// file is unchanged.
DrawResult writeRandomTest(Database& db, const QString& name, const QList<DrawSource>& sources,
                           std::optional<int> count, const UniformRandom& random);

// ---- The random test window's "Create Test" ----------------------------------------------

// The window's randomization options, in the order of its buttons.
enum class RandomOption { Shuffle = 0, FromSelectedTests = 1, FromFile = 2, None = 3 };

struct RandomTestRequest {
    RandomOption option = RandomOption::None;
    QString selectedCount;     // the number box of "from selected tests", as typed
    QString fileCount;         // the number box of "from the entire file", as typed
    QString name;              // name of the new test
    QStringList selectedTests; // selected test names, in list order
};

struct RandomTestReport {
    struct Message {
        QString text;
        bool failure = false; // an engine's or system's failure text
    };
    QList<Message> messages; // to be shown in this order
    bool finished = false;   // the window closes
    DrawResult result;
};

// The checks and the creation, in their order. Opens the file itself and
// closes it again; every outcome, failures included, is in the report.
RandomTestReport createRandomTest(const QString& path, const RandomTestRequest& request,
                                  const UniformRandom& random);

// System texts.
inline constexpr const char* kEnterNumber = "Enter number of Questions";
inline constexpr const char* kEnterName = "Enter Name for the new Test";
inline constexpr const char* kNameExists =
    "The name you have entered for the new test already exists, please select another name";
inline constexpr const char* kNoOptions = "No options Selected";
inline constexpr const char* kSelectTests = "Please Select Test(s)";
inline constexpr const char* kNoQuestionsInTest = "There are no questions in this test ";
inline constexpr const char* kHasBeenCreated = " has been created";
inline constexpr const char* kCheckInputBoxes = " Check all input boxes";

} // namespace tobrin::exams
