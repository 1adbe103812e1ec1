// Typed answers reviewed together: the groups as grading tells answers
// apart, Accept and Reject over every taking with the scores recomputed,
// Undo, and an answer added to the question for later takings.
#include "authoring/QuestionSet.h"
#include "data/ResultsDatabase.h"
#include "results/AnswerReview.h"
#include "support/AppFixture.h"
#include "support/TestingData.h"
#include "testing/Taking.h"

#include <QtTest>

using namespace tobrin;
using results::AnswerReview;
using results::ReviewMark;
using test::TestingData;

namespace {

// Thirty exam takings of "Bio": question 1 (multiple choice, right for every
// second student) and question 2, graded by hand, answered "Photosynthesis",
// " photosynthesis " and "fotosynthesis" in turn.
struct Takings : test::AppFixture {
    QString bank = newBank();
    QStringList forms{"Photosynthesis", " photosynthesis ", "fotosynthesis"};

    explicit Takings(const QVariant& reqComp = {}) {
        {
            Database db = questionbank::open(bank);
            TestingData::question(db, 1, "mc", "A", {"Bio"});
            TestingData::question(db, 2, "sa", "s", {"Bio"}, reqComp);
        }
        state.currentFile = bank;
        state.testType = QStringLiteral("e");
        Database results = openResults(state.paths);
        for (int i = 0; i < 30; ++i)
            take(results, id(i), i % 2 == 0 ? "A" : "B", forms.at(i % 3));
    }

    static QString id(int i) { return QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')); }

    // One whole taking on the station's path; false when it is left unfinished.
    std::optional<QString> take(Database& results, const QString& who, const QString& letter,
                                const QString& typed, bool finish = true) {
        TestingData::student(results, who);
        testing::Taking t(state, QStringLiteral("Bio"), who);
        t.show(1);
        t.answerChoice(letter);
        t.show(2);
        const auto grade = t.storeShortAnswer(typed, nullptr);
        if (finish)
            t.finish();
        return grade ? grade->isRight : std::nullopt;
    }

    // Each taking's score and number right, by student.
    QMap<QString, QString> scores() const {
        const Database db = openResults(state.paths);
        QSqlQuery q = db.exec("SELECT id, score, nbrcorrect FROM test ORDER BY id");
        QMap<QString, QString> out;
        while (q.next())
            out.insert(q.value(0).toString(),
                       q.value(1).toString() + QLatin1Char('/') + q.value(2).toString());
        return out;
    }

    QVariant reqComp() const {
        return questionbank::open(bank).scalar("SELECT ReqComp FROM Question WHERE DBQ = 2");
    }
};

// The message of what `command` throws; empty when it throws nothing.
QString refusal(const std::function<void()>& command) {
    try {
        command();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestAnswerReview : public QObject {
    Q_OBJECT
private slots:
    void acceptRescoresExactlyTheTakingsOfItsGroup() {
        Takings f;
        Database results = openResults(f.state.paths);
        AnswerReview review(results, QStringLiteral("bio"));

        const QList<results::ReviewQuestion> questions = review.questions();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.at(0).dbq, 2);
        QCOMPARE(questions.at(0).answers, 30);
        QCOMPARE(questions.at(0).bankPath, f.bank);

        // Letter case and outer blanks make no group of their own.
        QList<results::ReviewedAnswer> groups = review.answers(2);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).count, 20);
        QCOMPARE(groups.at(0).answer, QStringLiteral("Photosynthesis"));
        QCOMPARE(groups.at(0).forms, (QStringList{"Photosynthesis", " photosynthesis "}));
        QCOMPARE(groups.at(0).mark, ReviewMark::Ungraded);
        QCOMPARE(groups.at(1).count, 10);
        QCOMPARE(groups.at(1).answer, QStringLiteral("fotosynthesis"));

        const QMap<QString, QString> before = f.scores();
        QCOMPARE(review.accept(2, QStringLiteral("  PHOTOSYNTHESIS")), 20);
        const QMap<QString, QString> after = f.scores();
        for (int i = 0; i < 30; ++i) {
            const QString id = Takings::id(i);
            // Question 1 right: 50 before; question 2 now right too.
            const bool firstRight = i % 2 == 0;
            const QString was = firstRight ? "50/1" : "0/0";
            QCOMPARE(before.value(id), was);
            const QString now = i % 3 == 2 ? was : (firstRight ? "100/2" : "50/1");
            QCOMPARE(after.value(id), now);
        }
        QCOMPARE(review.answers(2).at(0).mark, ReviewMark::Right);
        QCOMPARE(results::markText(review.answers(2).at(0).mark), QStringLiteral("Y"));

        // Accepted already: nothing changes. Rejected rows that counted as
        // not right leave the scores alone, while their mark changes.
        QCOMPARE(review.accept(2, QStringLiteral("photosynthesis")), 0);
        QCOMPARE(review.reject(2, QStringLiteral("Fotosynthesis")), 0);
        QCOMPARE(review.answers(2).at(1).mark, ReviewMark::Wrong);
        QCOMPARE(f.scores(), after);

        // Undo takes back one step after the other, scores included.
        QCOMPARE(review.undo(), 0);
        QCOMPARE(review.answers(2).at(1).mark, ReviewMark::Ungraded);
        QCOMPARE(review.undo(), 0);
        QCOMPARE(review.undo(), 20);
        QCOMPARE(f.scores(), before);
        QCOMPARE(review.answers(2).at(0).mark, ReviewMark::Ungraded);
        QVERIFY(results
                    .scalar("SELECT count(*) FROM response WHERE IsRight IS NOT NULL AND "
                            "DBQ = 2")
                    .toInt() == 0);
        QVERIFY(!review.canUndo());
        QCOMPARE(refusal([&] { review.undo(); }),
                 QString::fromLatin1(results::reviewtexts::kNothingToUndo));

        // A group mixed by hand grading says so.
        results.exec("UPDATE response SET IsRight = 'N' WHERE Answer = 'Photosynthesis' AND "
                     "ID = 's00'");
        QCOMPARE(review.answers(2).at(0).mark, ReviewMark::Mixed);
        QCOMPARE(refusal([&] { review.accept(2, QStringLiteral("chlorophyll")); }),
                 QStringLiteral("No typed answer to question 2 of \"bio\" reads \"chlorophyll\"."));
    }

    // A taking still open has its response marked, and no score until it is
    // finished.
    void openTakingsAreMarkedNotScored() {
        Takings f;
        Database results = openResults(f.state.paths);
        f.take(results, "open", "A", "photosynthesis", false);
        AnswerReview review(results, QStringLiteral("Bio"));
        QCOMPARE(review.answers(2).at(0).count, 21);
        QCOMPARE(review.accept(2, QStringLiteral("photosynthesis")), 20);
        QCOMPARE(
            results.scalar("SELECT IsRight FROM response WHERE ID = 'open' AND DBQ = 2").toString(),
            QStringLiteral("Y"));
        QVERIFY(results.scalar("SELECT score FROM test WHERE id = 'open'").isNull());
    }

    // "Accept and Add to Question": the next taking grades the answer right
    // by itself; Undo takes the answer out of the question again.
    void addedAnswersGradeLaterTakings_data() {
        QTest::addColumn<QVariant>("reqComp");
        QTest::addColumn<QString>("added");
        QTest::newRow("no acceptable answers yet") << QVariant() << "[Photosynthesis]";
        QTest::newRow("one more item")
            << QVariant("[chlorophyll]") << "[chlorophyll][Photosynthesis]";
    }
    void addedAnswersGradeLaterTakings() {
        QFETCH(QVariant, reqComp);
        QFETCH(QString, added);
        Takings f(reqComp);
        Database results = openResults(f.state.paths);
        AnswerReview review(results, QStringLiteral("Bio"));
        QCOMPARE(review.acceptAndAdd(2, QStringLiteral("photosynthesis"), f.bank), 20);
        QCOMPARE(f.reqComp().toString(), added);
        QCOMPARE(f.take(results, "later", "A", " PHOTOSYNTHESIS "), QStringLiteral("Y"));
        QCOMPARE(f.take(results, "other", "A", "fotosynthesis"), QStringLiteral("N"));

        // Accepted already by the question: nothing more is added.
        QCOMPARE(review.acceptAndAdd(2, QStringLiteral("Photosynthesis"), f.bank), 0);
        QCOMPARE(f.reqComp().toString(), added);

        const QMap<QString, QString> scores = f.scores();
        review.undo();
        QCOMPARE(f.reqComp().toString(), added);
        QCOMPARE(review.undo(), 20);
        if (reqComp.isNull())
            QVERIFY(f.reqComp().isNull());
        else
            QCOMPARE(f.reqComp().toString(), reqComp.toString());
        QCOMPARE(f.scores().value("s00"), QStringLiteral("50/1"));
        QCOMPARE(f.scores().value("later"), scores.value("later")); // graded at its finish
    }

    void answersThatCannotBeAddedChangeNothing() {
        Takings f(QStringLiteral("Name the process"));
        Database results = openResults(f.state.paths);
        AnswerReview review(results, QStringLiteral("Bio"));
        const QMap<QString, QString> before = f.scores();
        QCOMPARE(refusal([&] { review.acceptAndAdd(2, "photosynthesis", f.bank); }),
                 QString::fromLatin1(results::reviewtexts::kEssay).arg(2));
        QCOMPARE(f.reqComp().toString(), QStringLiteral("Name the process"));
        QCOMPARE(f.scores(), before);
        QVERIFY(!review.canUndo());

        // Without acceptable answers, one that holds a closing bracket.
        f.take(results, "bracket", "A", "light]dark");
        questionbank::open(f.bank).exec("UPDATE Question SET ReqComp = NULL WHERE DBQ = 2");
        QCOMPARE(
            refusal([&] { AnswerReview(results, "Bio").acceptAndAdd(2, "light]dark", f.bank); }),
            QString::fromLatin1(results::reviewtexts::kNotAnItem).arg("light]dark"));
    }

    // The acceptable answers would still not take the answer: an opening
    // bracket never closed holds no item.
    void answersTheQuestionWouldStillRefuseChangeNothing() {
        Takings f(QStringLiteral("[light"));
        Database results = openResults(f.state.paths);
        QVERIFY(refusal([&] {
                    AnswerReview(results, "Bio").acceptAndAdd(2, "fotosynthesis", f.bank);
                }).startsWith(QStringLiteral("Question 2 would not accept \"fotosynthesis\"")));
        QCOMPARE(f.reqComp().toString(), QStringLiteral("[light"));
    }
};

TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestAnswerReview)
#include "tst_answerreview.moc"
