/*
 * Tests the window that creates a new test from randomly drawn questions. Apart from the opening
 * check, each case fills the window's own controls, clicks the create button and then compares the
 * messages, the list of tests and the number of assignment rows in the file. As the draw is
 * random, successful cases check the size and source of the result, not its order; only the last
 * one supplies fixed numbers and compares the order. A refused request must change nothing in the
 * file and leave the window open.
 */
#include "data/QuestionBank.h"
#include "exams/FrmRand.h"
#include "exams/RandomTest.h"
#include "exams/TestCatalogue.h"
#include "support/AppFixture.h"
#include "support/TestBank.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tobrin;
using tobrin::test::text;

namespace {

// Both ends are included: range(20, 22) gives 20, 21, 22. With from above to the list is empty.
QList<qint64> range(qint64 from, qint64 to) {
    QList<qint64> out;
    for (qint64 i = from; i <= to; ++i)
        out << i;
    return out;
}

// A bank of 40 questions with the tests "Twelve" (1..12), "Three" (20, 21, 22),
// "Shared" (12, 13) and "Empty".
struct Fixture : test::AppFixture {
    Fixture() {
        state.currentFile = newBank();
        // "Twelve" and "Shared" overlap in question 12 only, which lets a draw from both meet a
        // duplicate.
        test::fillBank(state.currentFile, 40,
                       {{QStringLiteral("Twelve"), range(1, 12)},
                        {QStringLiteral("Three"), range(20, 22)},
                        {QStringLiteral("Shared"), {12, 13}},
                        {QStringLiteral("Empty"), {}}});
    }

    // Fills the window as the user would and clicks "&Create Test".
    void create(FrmRand& w, int option, const QString& count0, const QString& count1,
                const QStringList& tests, const QString& name) {
        // The window must be visible first, because callers read from isVisible() afterwards
        // whether the request closed it.
        w.show();
        w.Option1[option]->click();
        w.xQuest[0]->setText(count0);
        w.xQuest[1]->setText(count1);
        // Every item is set or cleared, so no earlier selection remains. The selection follows the
        // order of the list, not that of the tests argument.
        for (int i = 0; i < w.List1->count(); ++i)
            w.List1->item(i)->setSelected(tests.contains(w.List1->item(i)->text()));
        w.txtRanTest->setText(name);
        w.cmdSaveOpts->click();
    }

    QList<qint64> written(const QString& name) const {
        return test::writtenOrder(state.currentFile, name);
    }

    // Opens the file anew, so the result shows what was stored and not what the window holds.
    QStringList tests() const { return exams::testNames(questionbank::open(state.currentFile)); }

    // QTest has one row per question in a test, so a new test of 10 questions raises the count by
    // 10.
    int assignments() const {
        return questionbank::open(state.currentFile)
            .scalar(QStringLiteral("SELECT count(*) FROM QTest"))
            .toInt();
    }
};

} // namespace

class TestFrmRand : public QObject {
    Q_OBJECT
private slots:
    void opensWithTestsAndNoOption();
    void createsTheDrawnTest_data();
    void createsTheDrawnTest();
    void refusalsLeaveTheFileAlone_data();
    void refusalsLeaveTheFileAlone();
    void emptyTestRecordsNoTest();
    void fixedGeneratorDecidesTheOrder();
};

void TestFrmRand::opensWithTestsAndNoOption() {
    Fixture f;
    FrmRand w(f.state, f.ui);
    QCOMPARE(w.windowTitle(), QStringLiteral("Create Randomly Generated Test/Survey"));
    QCOMPARE(w.fraOptions->title(), QStringLiteral("Randomization Options:  "));
    // The window starts on the fourth button, which stands for no choice; creating with it is
    // refused, as the "no option" row shows.
    QVERIFY(w.Option1[3]->isChecked());
    QCOMPARE(w.Option1[0]->text(),
             QStringLiteral("Include All Questions in Selected Test, Shuffle Order"));
    QCOMPARE(w.List1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(w.List1->count(), 4);
    QCOMPARE(w.List1->item(0)->text(), QStringLiteral("Twelve"));
    QCOMPARE(w.cmdSaveOpts->text(), QStringLiteral("&Create Test"));
    w.show();
    w.cmdQuit->click();
    QVERIFY(!w.isVisible());
    QVERIFY(f.ui.messages().isEmpty());
}

void TestFrmRand::createsTheDrawnTest_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("count0");
    QTest::addColumn<QString>("count1");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QList<qint64>>("from"); // the questions the draw may take
    // -1 marks a size that depends on the draw. Two questions each from "Twelve" and "Shared" make
    // 3 if "Twelve" yields question 12, otherwise 4.
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("before"); // messages before "... has been created"
    QTest::newRow("shuffle of 12")
        << 0 << ""
        << "" << QStringList{"Twelve"} << range(1, 12) << 12 << QStringList{};
    // Shuffling works on a single test: with two selected, the later one in the list supplies all
    // the questions.
    QTest::newRow("shuffle takes the last selected")
        << 0 << ""
        << "" << QStringList{"Twelve", "Three"} << range(20, 22) << 3 << QStringList{};
    // A count above the size of the test is no error; all 3 questions are taken.
    QTest::newRow("5 from a test of 3")
        << 1 << "5"
        << "" << QStringList{"Three"} << range(20, 22) << 3 << QStringList{};
    // Option 2 draws from the whole file, so the selected "Twelve" does not narrow the range of 1
    // to 40.
    QTest::newRow("10 from the file of 40")
        << 2 << ""
        << "10" << QStringList{"Twelve"} << range(1, 40) << 10 << QStringList{};
    // Option 2 reads the second box and ignores the "0" in the first; 2.6 is rounded to 3.
    QTest::newRow("rounded count from the file")
        << 2 << "0"
        << "2.6" << QStringList{} << range(1, 40) << 3 << QStringList{};
    // Question 12 is in both tests: it is put in the new test once.
    QTest::newRow("several tests, one empty")
        << 1 << "2"
        << "" << QStringList{"Twelve", "Shared", "Empty"} << (range(1, 13)) << -1
        << QStringList{text(exams::kNoQuestionsInTest) + QStringLiteral("Empty")};
}

void TestFrmRand::createsTheDrawnTest() {
    QFETCH(int, option);
    QFETCH(QString, count0);
    QFETCH(QString, count1);
    QFETCH(QStringList, selected);
    QFETCH(QList<qint64>, from);
    QFETCH(int, size);
    QFETCH(QStringList, before);
    Fixture f;
    const int assignmentsBefore = f.assignments();
    FrmRand w(f.state, f.ui);
    f.create(w, option, count0, count1, selected, QStringLiteral("Quiz"));

    QCOMPARE(f.ui.messages(), before + QStringList{QStringLiteral("Quiz has been created")});
    QVERIFY(!w.isVisible());
    // A new test goes to the end of the list.
    QCOMPARE(f.tests().last(), QStringLiteral("Quiz"));
    const QList<qint64> drawn = f.written(QStringLiteral("Quiz"));
    // A set drops duplicates, so equal sizes mean that no question was put in twice.
    const QSet<qint64> distinct(drawn.begin(), drawn.end());
    QCOMPARE(distinct.size(), drawn.size());
    for (qint64 id : drawn)
        QVERIFY2(from.contains(id), qPrintable(QString::number(id)));
    if (size >= 0)
        QCOMPARE(drawn.size(), size);
    else // 2 from "Twelve", then 2 from "Shared" less what was drawn twice
        QVERIFY(drawn.size() >= 3 && drawn.size() <= 4);
    QCOMPARE(f.assignments(), assignmentsBefore + drawn.size());
}

void TestFrmRand::refusalsLeaveTheFileAlone_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("count0");
    QTest::addColumn<QString>("count1");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QStringList one{"Twelve"};
    QTest::newRow("no count") << 1 << ""
                              << "" << one << "Quiz" << text(exams::kEnterNumber);
    // As text, " 7" sorts before "1" because a space precedes the digits, so it is refused
    // although its value is 7. The empty name is not reported, since the count is checked first.
    QTest::newRow("counts below 1 as text") << 2 << "0"
                                            << " 7" << one << "" << text(exams::kEnterNumber);
    QTest::newRow("count checked before the name") << 1 << ""
                                                   << "0" << one << "" << text(exams::kEnterNumber);
    QTest::newRow("empty name") << 0 << ""
                                << "" << one << "" << text(exams::kEnterName);
    // Names are compared without regard to case: "three" collides with "Three".
    QTest::newRow("existing name, other case") << 0 << ""
                                               << "" << one << "three" << text(exams::kNameExists);
    QTest::newRow("no option") << 3 << "5"
                               << "5" << one << "Quiz" << text(exams::kNoOptions);
    QTest::newRow("shuffle, no test") << 0 << ""
                                      << "" << QStringList{} << "Quiz" << text(exams::kSelectTests);
    QTest::newRow("selected tests, none")
        << 1 << "3"
        << "" << QStringList{} << "Quiz" << text(exams::kSelectTests);
    // Only the box of the chosen option counts; the 9 in the other one does not help.
    QTest::newRow("chosen box below 1, other box filled")
        << 1 << "0"
        << "9" << one << "Quiz" << text(exams::kEnterNumber);
    // As text, "ten" sorts after "1", so it passes the lower limit and fails only when converted
    // to a number.
    QTest::newRow("chosen box not a number")
        << 2 << "5"
        << "ten" << one << "Quiz"
        << QStringLiteral("Type mismatch: \"ten\" is not a number.") +
               text(exams::kCheckInputBoxes);
    // An empty message column means the text comes from the database engine, so only its ending is
    // compared.
    QTest::newRow("name too long for the file")
        << 2 << ""
        << "3" << one << QString(101, QLatin1Char('x')) << "";
}

void TestFrmRand::refusalsLeaveTheFileAlone() {
    QFETCH(int, option);
    QFETCH(QString, count0);
    QFETCH(QString, count1);
    QFETCH(QStringList, selected);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Fixture f;
    const QStringList tests = f.tests();
    const int assignments = f.assignments();
    FrmRand w(f.state, f.ui);
    w.txtRanTest->setMaxLength(1000); // so that the file's own limit is met
    f.create(w, option, count0, count1, selected, name);

    // Exactly one message: the first failed check stops the request.
    QCOMPARE(f.ui.messages().size(), 1);
    if (message.isEmpty()) // the engine's text, then the window's hint
        QVERIFY(f.ui.lastMessage().endsWith(text(exams::kCheckInputBoxes)));
    else
        QCOMPARE(f.ui.lastMessage(), message);
    QVERIFY(w.isVisible());
    QCOMPARE(f.tests(), tests);
    QCOMPARE(f.assignments(), assignments);
}

void TestFrmRand::emptyTestRecordsNoTest() {
    Fixture f;
    const int assignments = f.assignments();
    FrmRand w(f.state, f.ui);
    // Unlike a refusal, an empty test closes the window, after a message naming the test and
    // without storing "Quiz".
    f.create(w, 0, QString(), QString(), {QStringLiteral("Empty")}, QStringLiteral("Quiz"));
    QCOMPARE(f.ui.messages(),
             QStringList{QStringLiteral("There are no questions in this test Empty")});
    QVERIFY(!f.tests().contains(QStringLiteral("Quiz")));
    QCOMPARE(f.assignments(), assignments);
    QVERIFY(!w.isVisible());
}

void TestFrmRand::fixedGeneratorDecidesTheOrder() {
    Fixture f;
    int calls = 0;
    // The three values repeat in turn. The counter is captured by reference and lives outside the
    // factory, so it runs on even if several generators are made.
    const QList<double> values{0.99, 0.0, 0.5};
    FrmRand w(f.state, f.ui, nullptr,
              [&] { return exams::UniformRandom([&] { return values.at(calls++ % 3); }); });
    f.create(w, 1, QStringLiteral("3"), QString(), {QStringLiteral("Twelve")},
             QStringLiteral("Quiz"));
    // From 1 to 12, 0.99 picks the last question, 12, then 0.0 the first, 1, and 0.5 lands on 7.
    // The stored order is the order of drawing, not sorted.
    QCOMPARE(f.written(QStringLiteral("Quiz")), (QList<qint64>{12, 1, 7}));
}

QTEST_MAIN(TestFrmRand)
#include "tst_frmrand.moc"
