#pragma once

#include "data/Database.h"
#include "testing/DrawSource.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tobrin::testing {

// The question set of one taking. The question list is fixed in DBQ order, so
// a question's list position (its QNbr) is the same every time the list is read.
struct TakingQuestions {
    QList<qint64> list;      // DBQ of every question of the list, in list order
    QList<int> sequence;     // list positions (from 1) in presentation order
    QStringList originTests; // code "e": the test each sequence entry was drawn from

    int listSize() const { return static_cast<int>(list.size()); }
    int setSize() const { return static_cast<int>(sequence.size()); }
    // DBQ of the question at a 1-based index of the sequence.
    qint64 dbqAt(int index) const { return list.at(sequence.at(index - 1) - 1); }
};

inline constexpr const char* kSetFailureSuffix =
    " There are no questions in this test - d -- Select the Finish button";
inline constexpr const char* kSetFailureSuffixEach =
    " There are no questions in this test - e -- select the finish button";

// Builds the set for a random code ("s", "t", "f", "e") or "n" from the open
// question-bank file: the selected test's questions (the whole file under "f"
// and "e"), drawn with `draw`. Throws DbError whose message is the failure's
// text followed by the suffix of the code.
TakingQuestions buildTakingQuestions(Database& bank, const QString& randomMode, int drawCount,
                                     const QString& selectedTest, const UniformSource& draw);

} // namespace tobrin::testing
