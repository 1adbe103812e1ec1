#pragma once

#include <QString>
#include <array>

namespace tobrin {

// The orders a question set can be shown in. Sort clauses are only ever taken
// from this table.
struct SortOption {
    const char* caption;
    const char* clause;
    const char* description;
};

inline constexpr std::array<SortOption, 6> kSortOptions = {{
    {"Correct Answer", " order by Question.Correct", "Sorted by Correct Answer"},
    {"Question Type", " order by Question.Qtype", "Sorted by Q. Type"},
    {"Date Question Added", " order by Question.DateUpd", "Sorted by Date Added"},
    {"References", " order by Question.RefCode", "Sorted by Reference"},
    {"Scramble 1", " order by Question.R1", "Sorted by Scramble 1"},
    {"Scramble 2", " order by Question.R2", "Sorted by Scramble 2"},
}};

// Index of the option whose clause is `clause`, or -1 (also for the empty clause).
int sortOptionIndex(const QString& clause);
// True for the empty clause and for each clause of the table.
bool isKnownSortClause(const QString& clause);

// The base queries of a question set, as kept in the program state.
inline constexpr const char* kWholeFileQuery = "Select * from Question";
QString testBaseQuery(); // the test join; the test name is its one parameter

} // namespace tobrin
