/*
 * Checks what choosing a question type does to a question's stored fields, and when the user must
 * be asked first. Each test that edits gets a new bank file from makeSet(), copied from a shell
 * that initTestCase() creates once, so no test sees another's changes. The starting question has
 * every answer filled in, which makes emptied and kept fields easy to tell apart.
 */
#include "authoring/QuestionEditing.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;
using namespace tobrin::editing;

class TestEditing : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Set in initTestCase(), which Qt Test runs before the tests; makeSet() depends on it.
    QString m_shell;
    // Counted up for each set, giving e1.tbd, e2.tbd and so on, so no file name is used twice.
    int m_files = 0;

    // A set on a new file holding one multiple-choice question with five answers,
    // SpaceAns 3 and a picture of 2 x 3 inches.
    std::unique_ptr<QuestionSet> makeSet() {
        const QString file = m_tmp.filePath(QStringLiteral("e%1.tbd").arg(++m_files));
        questionbank::createFromShell(m_shell, file);
        auto set = std::make_unique<QuestionSet>(file);
        set->refresh();
        // The inserted question becomes the current one, which is why currentDbq() can name it in
        // the save that follows.
        set->insertQuestion(QString(), QDateTime::currentDateTime());
        // The values differ from anything the functions under test write: Correct is C rather than
        // s, A or B, and SpaceAns is 3 rather than 1.
        set->saveFields(set->currentDbq(), {{QField::QType, QStringLiteral("mc")},
                                            {QField::A, QStringLiteral("one")},
                                            {QField::B, QStringLiteral("two")},
                                            {QField::C, QStringLiteral("three")},
                                            {QField::D, QStringLiteral("four")},
                                            {QField::E, QStringLiteral("five")},
                                            {QField::Correct, QStringLiteral("C")},
                                            {QField::SpaceAns, 3.0},
                                            {QField::PicName, QStringLiteral("/pics/cell.bmp")},
                                            {QField::picheight, 2.0},
                                            {QField::picwidth, 3.0}});
        return set;
    }

private slots:
    void initTestCase() {
        m_shell = m_tmp.filePath(QStringLiteral("tmshell.tpl"));
        createDatabaseFile(m_shell, SchemaKind::QuestionBank);
    }

    void typeChangeConfirmation_data() {
        // A QVariant because a type never set is null, which the first row tells apart from an
        // empty string. Neither asks, as there is nothing to lose.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("ask");
        QTest::newRow("no type yet") << QVariant() << "mc" << false;
        QTest::newRow("empty type") << QVariant(QString()) << "tf" << false;
        QTest::newRow("same type") << QVariant("mc") << "mc" << false;
        QTest::newRow("mc to tf") << QVariant("mc") << "tf" << true;
        QTest::newRow("tf to sa") << QVariant("tf") << "sa" << true;
    }
    void typeChangeConfirmation() {
        QFETCH(QVariant, stored);
        QFETCH(QString, chosen);
        QFETCH(bool, ask);
        QCOMPARE(typeChangeNeedsConfirmation(stored, chosen), ask);
    }

    // The box is compared with "0" as text, not as a number. "." and "-" both sort before the
    // digit 0, so ".5" and "-1" give 1. "0.5" sorts after "0", being longer with the same start,
    // and leaves the 3 that makeSet() stored.
    void shortAnswerEmptiesAnswersAndSetsSpace_data() {
        QTest::addColumn<QString>("spaceBox");
        QTest::addColumn<double>("spaceAns");
        QTest::newRow("empty box") << "" << 1.0;
        QTest::newRow("leading point sorts below 0") << ".5" << 1.0;
        QTest::newRow("negative") << "-1" << 1.0;
        QTest::newRow("zero point five") << "0.5" << 3.0;
        // The result is 3, not 2: the box only decides whether the stored space is replaced and is
        // not itself saved.
        QTest::newRow("two") << "2" << 3.0;
    }
    void shortAnswerEmptiesAnswersAndSetsSpace() {
        QFETCH(QString, spaceBox);
        QFETCH(double, spaceAns);
        auto set = makeSet();
        applyType(*set, QStringLiteral("sa"), spaceBox);
        QCOMPARE(set->text(QField::QType), QStringLiteral("sa"));
        QCOMPARE(set->text(QField::Correct), QStringLiteral("s"));
        // The answers must be null, not merely empty text.
        for (QField f : {QField::A, QField::B, QField::C, QField::D, QField::E})
            QVERIFY(set->value(f).isNull());
        QCOMPARE(set->value(QField::SpaceAns).toDouble(), spaceAns);
    }

    void trueFalseKeepsOldAnswersUntilChosen() {
        auto set = makeSet();
        // Choosing the type alone leaves "one" in place; the answer texts are replaced only when
        // true or false is picked below.
        applyType(*set, QStringLiteral("tf"), QString());
        QCOMPARE(set->text(QField::A), QStringLiteral("one"));
        // False is answer B. The call also writes the two fixed texts and empties the answers a
        // true/false question has no use for.
        setTrueFalse(*set, false);
        QCOMPARE(set->text(QField::Correct), QStringLiteral("B"));
        QCOMPARE(set->text(QField::A), QStringLiteral("True"));
        QCOMPARE(set->text(QField::B), QStringLiteral("False"));
        QVERIFY(set->value(QField::C).isNull() && set->value(QField::E).isNull());
        // Reads the file again, so the check does not pass on values held only in memory.
        set->refresh(); // what the file holds
        QCOMPARE(set->text(QField::Correct), QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
