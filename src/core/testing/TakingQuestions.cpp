/*
 * Turns a mode code into a question set: a list of question ids in DBQ order and a sequence of
 * 1-based positions into that list. buildOne() uses a single pool, either the whole file or one
 * test, while buildEach() draws from every test in turn and records where each entry came from.
 * buildTakingQuestions() picks between them and adds the code's suffix to any DbError they throw.
 */
#include "testing/TakingQuestions.h"

#include <QHash>
#include <QSqlQuery>

namespace tobrin::testing {

namespace {

QList<qint64> ids(Database& bank, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = bank.exec(sql, params);
    QList<qint64> out;
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

QList<qint64> wholeFile(Database& bank) {
    return ids(bank, QStringLiteral("SELECT DBQ FROM Question ORDER BY DBQ"));
}

// DISTINCT keeps a question linked twice to the test from taking two positions, and the join
// leaves out links whose question is gone.
QList<qint64> ofTest(Database& bank, const QString& test) {
    return ids(bank,
               QStringLiteral("SELECT DISTINCT Question.DBQ FROM Question INNER JOIN QTest ON "
                              "Question.DBQ = QTest.DBQ WHERE QTest.TestName = ? "
                              "ORDER BY Question.DBQ"),
               {test});
}

TakingQuestions buildEach(Database& bank, int drawCount, const UniformSource& draw) {
    TakingQuestions set;
    set.list = wholeFile(bank);
    QHash<qint64, int> position;
    position.reserve(set.list.size());
    // Inserting replaces an earlier value, so walking backwards leaves the lowest position: for
    // the list 10, 20, 20 the id 20 ends at 2, not 3.
    for (int i = set.listSize() - 1; i >= 0; --i)
        position.insert(set.list.at(i), i + 1); // the first position wins
    QStringList tests;
    // Keyed by rowid rather than name, so two tests with the same name keep separate entries.
    QHash<qint64, int> testIndex; // Test rowid -> index in `tests`
    {
        QSqlQuery q = bank.exec(QStringLiteral("SELECT rowid, Testname FROM Test ORDER BY rowid"));
        while (q.next()) {
            testIndex.insert(q.value(0).toLongLong(), static_cast<int>(tests.size()));
            tests << q.value(1).toString();
        }
    }
    if (tests.isEmpty())
        throw DbError(QStringLiteral("The file has no tests."));

    // Every test's questions in one read, each test's in DBQ order.
    QList<QList<qint64>> members(tests.size());
    QSqlQuery q = bank.exec(QStringLiteral(
        "SELECT DISTINCT Test.rowid, Question.DBQ FROM Test "
        "INNER JOIN QTest ON QTest.TestName = Test.Testname "
        "INNER JOIN Question ON Question.DBQ = QTest.DBQ ORDER BY Test.rowid, Question.DBQ"));
    while (q.next())
        members[testIndex.value(q.value(0).toLongLong())] << q.value(1).toLongLong();

    // The sequence runs test by test, in rowid order. One test without questions fails the whole
    // set, even when the others could be drawn from.
    for (qsizetype t = 0; t < tests.size(); ++t) {
        const QList<qint64>& questions = members.at(t);
        if (questions.isEmpty())
            throw DbError(QStringLiteral("The test \"%1\" has no questions.").arg(tests.at(t)));
        // Drawn numbers are 1-based places within this test. If its questions are 14, 22, 30 and
        // the draw gives 3, 1, the ids 30 and 14 are looked up and stored as their positions in
        // the whole-file list. Both lists grow together, so an index fits either.
        for (int p : drawDistinct(drawCount, static_cast<int>(questions.size()), draw)) {
            set.sequence << position.value(questions.at(p - 1));
            set.originTests << tests.at(t);
        }
    }
    // Each test has questions by this point, so an empty sequence means that the draws returned
    // nothing.
    if (set.sequence.isEmpty())
        throw DbError(QStringLiteral("The number of questions to draw is less than 1."));
    return set;
}

TakingQuestions buildOne(Database& bank, const QString& mode, int drawCount,
                         const QString& selectedTest, const UniformSource& draw) {
    TakingQuestions set;
    const bool fromFile = mode == QLatin1String("f");
    set.list = fromFile ? wholeFile(bank) : ofTest(bank, selectedTest);
    if (set.list.isEmpty())
        throw DbError(fromFile
                          ? QStringLiteral("The file has no questions.")
                          : QStringLiteral("The test \"%1\" has no questions.").arg(selectedTest));
    const int n = set.listSize();
    // Drawing n out of n keeps every question and changes only the order.
    if (mode == QLatin1String("s")) {
        set.sequence = drawDistinct(n, n, draw);
    } else if (mode == QLatin1String("t") || fromFile) {
        if (drawCount < 1)
            throw DbError(QStringLiteral("The number of questions to draw is less than 1."));
        // Asking for more than there are gives them all: 10 from a list of 6 draws 6.
        set.sequence = drawDistinct(std::min(drawCount, n), n, draw);
    } else {
        // "n": the list itself, in list order.
        for (int p = 1; p <= n; ++p)
            set.sequence << p;
    }
    return set;
}

} // namespace

TakingQuestions buildTakingQuestions(Database& bank, const QString& randomMode, int drawCount,
                                     const QString& selectedTest, const UniformSource& draw) {
    const bool each = randomMode == QLatin1String("e");
    try {
        return each ? buildEach(bank, drawCount, draw)
                    : buildOne(bank, randomMode, drawCount, selectedTest, draw);
    } catch (const DbError& e) {
        // The native code is passed on, and Taking's constructor looks for this suffix at the end
        // of the message before adding its own.
        throw DbError(e.message() + QLatin1String(each ? kSetFailureSuffixEach : kSetFailureSuffix),
                      e.nativeCode());
    }
}

} // namespace tobrin::testing
