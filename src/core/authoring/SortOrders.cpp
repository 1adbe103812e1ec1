/*
 * Checks sort clauses against the fixed table and supplies the joined query for the questions of
 * one test.
 */
#include "authoring/SortOrders.h"

namespace tobrin {

int sortOptionIndex(const QString& clause) {
    // The comparison is exact, including case and the leading space of each clause.
    for (size_t i = 0; i < kSortOptions.size(); ++i)
        if (clause == QLatin1String(kSortOptions[i].clause))
            return static_cast<int>(i);
    return -1;
}

bool isKnownSortClause(const QString& clause) {
    return clause.isEmpty() || sortOptionIndex(clause) >= 0;
}

QString testBaseQuery() {
    // DISTINCT returns a question once even when QTest lists it twice under the same name.
    // TestName comes first, so DBQ is column 1 here, not column 0.
    return QStringLiteral(
        "SELECT DISTINCT QTest.TestName, Question.DBQ, Question.Question, Question.A, Question.B, "
        "Question.C, Question.D, Question.E, Question.Correct, Question.Class, Question.RefCode, "
        "Question.Notes, Question.PicName, Question.Action, Question.DateUpd, Question.DateLoad, "
        "Question.QType, Question.SpaceAns, Question.ReqComp, Question.R1, Question.R2, "
        "Question.picheight, Question.picwidth FROM Question INNER JOIN QTest ON Question.DBQ = "
        "QTest.DBQ WHERE QTest.TestName = ?");
}

} // namespace tobrin
