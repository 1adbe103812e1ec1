/*
 * Checks the editing core of a question bank: inserting, deleting, ordering, searching and saving
 * questions, along with date and scramble-key helpers. The QuestionSet tests build their own
 * temporary files through makeFile(), so changes made in one test do not reach another. Edits wait
 * in the set until a save, a move or an insert writes them, and the results are read back through
 * the same set, a second set or plain SQL. Tests of shared use open two sets on one file, and
 * there the order of reads and writes decides the outcome.
 */
#include "authoring/QuestionSet.h"
#include "authoring/ScrambleKeys.h"
#include "authoring/SortOrders.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tobrin;

namespace {
// Null is tested first so that two null variants count as equal whatever type they carry, and a
// null never equals a value.
bool sameValue(const QVariant& a, const QVariant& b) {
    return a.isNull() || b.isNull() ? a.isNull() && b.isNull() : a == b;
}
} // namespace

// Qt Test runs initTestCase() once before the other slots; a slot ending in _data fills the rows
// for the test of the same name. The temporary directory goes, with its files, when the object is
// destroyed.
class TestQuestionSet : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_shell;
    // Raised before use, so the files are named bank1.tbd, bank2.tbd and so on and no two calls
    // share one.
    int m_files = 0;

    // A new file with `n` questions "Question i" (i = 1..n); questions 2, 4, 6...
    // belong to test "Even".
    QString makeFile(int n) {
        const QString file = m_tmp.filePath(QStringLiteral("bank%1.tbd").arg(++m_files));
        questionbank::createFromShell(m_shell, file);
        QuestionSet set(file);
        // Identifiers in a new file start at 1, so question i also gets DBQ i; the tests rely on
        // this.
        for (int i = 1; i <= n; ++i) {
            // Dates run backwards: with n = 40, question 1 gets 08:39 and question 40 gets 08:00.
            // Inserting also writes the pending edits of the question before, which is why one
            // save() after the loop is enough.
            set.insertQuestion(i % 2 == 0 ? QStringLiteral("Even") : QString(),
                               QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(60 * (n - i)));
            set.setValue(QField::Question, QStringLiteral("Question %1").arg(i));
            set.setValue(QField::Correct, QString(QChar(u'A' + i % 5)));
        }
        set.save();
        return file;
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c()); // "." is the decimal point
        m_shell = m_tmp.filePath(QStringLiteral("tmshell.tpl"));
        createDatabaseFile(m_shell, SchemaKind::QuestionBank);
    }

    void newQuestionsGetIdentifierDateAndKeys() {
        QuestionSet set(makeFile(0));
        set.refresh();
        QVERIFY(set.isEmpty() && !set.hasCurrent());
        const QDateTime now(QDate(2026, 3, 14), QTime(21, 5));
        QCOMPARE(set.insertQuestion(QString(), now), qint64(1));
        QCOMPARE(set.count(), 1);
        QCOMPARE(set.position(), 0);
        QCOMPARE(dates::fromStored(set.value(QField::DateUpd)), now);
        QVERIFY(set.value(QField::QType).isNull());
        QVERIFY(set.value(QField::R1).toLongLong() >= 0);
        QVERIFY(set.value(QField::R1).toLongLong() < ScrambleKeys::dayCount(now));
        QVERIFY(set.testsOf(1).isEmpty());
    }

    // Deletes the highest identifier on purpose: adding one to the largest DBQ left would give 5
    // again, while the next number must be 6.
    void insertAfterDeleteNeverReusesAnIdentifier() {
        QuestionSet set(makeFile(5));
        set.refresh();
        set.moveLast();
        QCOMPARE(set.currentDbq(), qint64(5));
        set.deleteCurrent();
        QVERIFY(!set.hasCurrent()); // stays on the deleted question until a move
        set.moveNext();
        QVERIFY(set.eof());
        QCOMPARE(set.insertQuestion(QString(), QDateTime::currentDateTime()), qint64(6));
        QCOMPARE(set.identifiers(), (QList<qint64>{1, 2, 3, 4, 6}));
    }

    void deleteRemovesTestMembershipsToo() {
        QuestionSet set(makeFile(4));
        set.refresh();
        set.moveTo(1); // DBQ 2, in test Even
        QCOMPARE(set.testsOf(2), QStringList{QStringLiteral("Even")});
        set.deleteCurrent();
        QCOMPARE(set.database()
                     .scalar(QStringLiteral("SELECT count(*) FROM QTest WHERE DBQ = 2"))
                     .toInt(),
                 0);
        // DBQ 2 was at position 1 and DBQ 3 follows it; this move must land on 3, not step past it
        // to 4.
        set.moveNext();
        QCOMPARE(set.currentDbq(), qint64(3)); // the question that followed
    }

    void ordersAreStableAndKeepTheTestLimit() {
        QuestionSet set(makeFile(40));
        set.setSource(QString(), QLatin1String(kSortOptions[4].clause));
        set.refresh();
        const QList<qint64> scramble1 = set.identifiers();
        // A second read must give the same sequence, so the order has to come from values kept
        // with the questions and not from a fresh draw.
        set.refresh();
        QCOMPARE(set.identifiers(), scramble1);
        set.setSource(QString(), QLatin1String(kSortOptions[5].clause));
        set.refresh();
        // Two random orders of 40 questions practically never agree by chance, so equal lists
        // would mean that both options sort by the same key.
        QVERIFY(set.identifiers() != scramble1);
        QCOMPARE(set.count(), 40);

        // Date added: question 1 was added last (see makeFile).
        set.setSource(QString(), QLatin1String(kSortOptions[2].clause));
        set.refresh();
        // The order is ascending: question 40 carries 08:00, the earliest time, and question 1
        // carries 08:39.
        QCOMPARE(set.identifiers().first(), qint64(40));

        // Limited to a test, the order applies within the test only.
        set.setSource(QStringLiteral("even"), QLatin1String(kSortOptions[4].clause));
        set.refresh();
        QCOMPARE(set.count(), 20);
        QList<qint64> expected;
        // Dropping the odd identifiers from the full scramble keeps the relative order of the
        // rest, which is what the limited set must show.
        for (qint64 id : scramble1)
            if (id % 2 == 0)
                expected << id;
        QCOMPARE(set.identifiers(), expected);

        // The refusal must come from setSource() itself, before a refresh() could put the text
        // into a query.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 set.setSource(QString(), QStringLiteral("; DROP TABLE Question")));
    }

    void searchIgnoresCaseAndFollowsTheOrder() {
        QuestionSet set(makeFile(12));
        set.refresh();
        set.moveTo(2);
        set.setValue(QField::Question, QStringLiteral("Which abc comes first?"));
        set.moveTo(7);
        set.setValue(QField::Question, QStringLiteral("Abc again"));
        set.moveFirst(); // saves

        auto hit = set.find(QStringLiteral("ABC"));
        QVERIFY(hit);
        QCOMPARE(hit->position, 2);
        // Positions count from 0 but characters from 1: in "Which abc" the a is the seventh
        // character.
        QCOMPARE(hit->charPos, 7);
        hit = set.find(QStringLiteral("ABC"), hit->position + 1);
        QVERIFY(hit);
        QCOMPARE(hit->position, 7);
        QCOMPARE(hit->charPos, 1);
        // Starting past the last hit finds nothing: the search does not wrap round to position 2.
        QVERIFY(!set.find(QStringLiteral("ABC"), 8));
        QVERIFY(!set.find(QStringLiteral("nowhere")));
        QVERIFY(!set.find(QString()));
    }

    // Every character typed stands for itself, and letters match in either
    // case, accented ones too.
    void searchTakesTheTextAsTyped_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("position"); // -1: not found
        QTest::addColumn<int>("charPos");
        // Question texts by position: see searchTakesTheTextAsTyped().
        QTest::newRow("percent sign") << "0%" << 1 << 3;
        // As a wildcard pattern a%c would match "abc" at position 0, so a miss shows that the sign
        // is taken literally.
        QTest::newRow("percent is no wildcard") << "a%c" << -1 << 0;
        QTest::newRow("underscore") << "_b" << 2 << 2;
        QTest::newRow("underscore is no wildcard") << "x_z" << -1 << 0;
        QTest::newRow("accented capitals") << "ÉTÉ" << 3 << 5;
        QTest::newRow("longer than any text") << QString(40, QLatin1Char('q')) << -1 << 0;
        // Position 4 held "Question 5" until the test set its text to null, so a hit here would
        // come from stale text.
        QTest::newRow("question without text") << "question 5" << -1 << 0;
    }
    void searchTakesTheTextAsTyped() {
        QFETCH(QString, needle);
        QFETCH(int, position);
        QFETCH(int, charPos);
        QuestionSet set(makeFile(5));
        // saveFields() writes by identifier and needs no current question, so the texts can be
        // replaced before the first refresh().
        set.saveFields(1, {{QField::Question, QStringLiteral("abc")}});
        set.saveFields(2, {{QField::Question, QStringLiteral("100% xyz")}});
        set.saveFields(3, {{QField::Question, QStringLiteral("a_b")}});
        set.saveFields(4, {{QField::Question, QStringLiteral("Cet été")}});
        set.saveFields(5, {{QField::Question, QVariant()}});
        set.refresh();
        const auto hit = set.find(needle);
        if (position < 0) {
            QVERIFY(!hit);
            return;
        }
        QVERIFY(hit);
        QCOMPARE(hit->position, position);
        QCOMPARE(hit->charPos, charPos);
    }

    void editsAreSavedOnMoveAndNeverHalfSaved() {
        const QString file = makeFile(3);
        {
            QuestionSet set(file);
            set.refresh();
            set.setValue(QField::Notes, QStringLiteral("kept"));
            set.moveNext();
            set.setValue(QField::SpaceAns, QStringLiteral("2.5"));
            set.setValue(QField::RefCode, QStringLiteral("Chapter 2"));
            set.save();
            QCOMPARE(set.value(QField::SpaceAns).toDouble(), 2.5);

            // One bad field must hold back the whole save: "lots" is no number, so the valid
            // "Chapter 3" beside it may not be written either. The reopened file below still shows
            // "Chapter 2".
            set.setValue(QField::SpaceAns, QStringLiteral("lots"));
            set.setValue(QField::RefCode, QStringLiteral("Chapter 3"));
            QVERIFY_THROWS_EXCEPTION(DbError, set.moveNext());
            QCOMPARE(set.position(), 1); // the move did not happen
            // The failed save leaves the edits pending. Without this call the next save would fail
            // on "lots" again and prove nothing about the 256 characters.
            set.discardChanges();
            set.setValue(QField::A, QString(256, QLatin1Char('x')));
            QVERIFY_THROWS_EXCEPTION(DbError, set.save());
            set.discardChanges();
        }
        // A new set on the same file shows what was really written, not values the first set held
        // in memory.
        QuestionSet again(file);
        again.refresh();
        QCOMPARE(again.text(QField::Notes), QStringLiteral("kept"));
        again.moveNext();
        QCOMPARE(again.text(QField::RefCode), QStringLiteral("Chapter 2"));
        QCOMPARE(again.text(QField::SpaceAns), QStringLiteral("2.5"));
        QVERIFY(again.value(QField::A).isNull());
    }

    // Two stations on one file: each set has a connection of its own.
    void questionDeletedElsewhereFailsAndKeepsTheEdit() {
        const QString file = makeFile(4);
        QuestionSet mine(file);
        // Both sets read the file before a question is deleted, so mine still lists 1, 2, 3, 4 and
        // learns of a deletion only when it touches the question.
        mine.refresh();
        QuestionSet other(file);
        other.refresh();

        // The question being edited.
        mine.moveTo(1);
        mine.setValue(QField::Question, QStringLiteral("Question 2, rewritten"));
        mine.setValue(QField::SpaceAns, QStringLiteral("2.5"));
        other.moveTo(1);
        other.deleteCurrent();
        try {
            mine.moveNext();
            QFAIL("the save over a deleted question succeeded");
        } catch (const QuestionGone& gone) {
            QCOMPARE(gone.dbq(), qint64(2));
            QVERIFY(gone.message().startsWith(
                QStringLiteral("Question 2 no longer exists in the file")));
            // The set drops the edits of a question that is gone, so the exception carries them
            // for the user: caption, colon and value, with a blank line between fields.
            QCOMPARE(gone.unsavedText(), QStringLiteral("Question:\nQuestion 2, rewritten\n\n"
                                                        "Space for Answer:\n2.5"));
        }
        QCOMPARE(mine.identifiers(), (QList<qint64>{1, 3, 4}));
        QVERIFY(!mine.hasCurrent() && !mine.isDirty());
        mine.moveNext(); // no longer fails: on to the question that followed
        QCOMPARE(mine.currentDbq(), qint64(3));

        // Another question written by a side window.
        other.moveTo(2); // DBQ 4
        other.deleteCurrent();
        QVERIFY_THROWS_EXCEPTION(QuestionGone,
                                 mine.saveFields(4, {{QField::Notes, QStringLiteral("n")}}));
        QCOMPARE(mine.identifiers(), (QList<qint64>{1, 3}));
        QCOMPARE(mine.currentDbq(), qint64(3));

        // A move onto a deleted question, and a delete of one.
        other.moveFirst();
        other.deleteCurrent();
        QVERIFY_THROWS_EXCEPTION(QuestionGone, mine.moveFirst());
        QVERIFY(!mine.hasCurrent());
        mine.refreshKeepingPlace();
        QCOMPARE(mine.currentDbq(), qint64(3));
        // The question other stood on was just deleted, so it must read again to have a current
        // one; it then removes DBQ 3, the last in the file.
        other.refresh();
        other.deleteCurrent();
        QVERIFY_THROWS_EXCEPTION(QuestionGone, mine.deleteCurrent());
        QVERIFY(mine.isEmpty());
    }

    void changeMadeElsewhereIsNotOverwritten_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<QVariant>("theirs");
        QTest::addColumn<QString>("caption");
        QTest::newRow("text") << index(QField::A) << QVariant(QStringLiteral("cell"))
                              << QVariant(QStringLiteral("nucleus")) << "Answer A";
        QTest::newRow("case only") << index(QField::A) << QVariant(QStringLiteral("cell"))
                                   << QVariant(QStringLiteral("Cell")) << "Answer A";
        // Null against text must count as a change too. A plain SQL comparison with null yields
        // null, neither true nor false, and would not tell the two apart.
        QTest::newRow("empty to text")
            << index(QField::ReqComp) << QVariant() << QVariant(QStringLiteral("mitosis"))
            << "Answer or Required Concepts";
        QTest::newRow("text to empty")
            << index(QField::Notes) << QVariant(QStringLiteral("old")) << QVariant() << "Notes";
        QTest::newRow("number") << index(QField::SpaceAns) << QVariant(1.5) << QVariant(2.0)
                                << "Space for Answer";
    }
    void changeMadeElsewhereIsNotOverwritten() {
        QFETCH(int, field);
        QFETCH(QVariant, read);
        QFETCH(QVariant, theirs);
        QFETCH(QString, caption);
        const auto f = static_cast<QField>(field);
        const QString file = makeFile(2);
        {
            // Puts the starting value in place before mine reads the file; that reading is what
            // the later save is compared with.
            QuestionSet setup(file);
            setup.saveFields(1, {{f, read}});
        }
        QuestionSet mine(file);
        mine.refresh();
        QuestionSet other(file);
        other.refresh();
        other.saveFields(1, {{f, theirs}, {QField::RefCode, QStringLiteral("theirs")}});

        // "7" suits text and number fields alike, so the save is not refused for its type before
        // the conflict shows.
        mine.setValue(f, QStringLiteral("7"));
        mine.setValue(QField::Question, QStringLiteral("mine too"));
        try {
            mine.save();
            QFAIL("a change made elsewhere was overwritten");
        } catch (const SaveConflict& conflict) {
            QCOMPARE(conflict.dbq(), qint64(1));
            // RefCode changed there too, but was not edited here.
            QCOMPARE(conflict.fields(), QList<QField>{f});
            QVERIFY(sameValue(conflict.changedElsewhere().first().second, theirs));
            QVERIFY2(conflict.message().contains(caption), qPrintable(conflict.message()));
            QVERIFY(!conflict.message().contains(QStringLiteral("Question,"))); // not changed there
        }
        // A conflict throws nothing away: the typed values stay pending until the caller settles
        // it.
        QVERIFY(mine.isDirty());
        QCOMPARE(mine.text(f), QStringLiteral("7"));
        QuestionSet check(file);
        check.refresh();
        QVERIFY(sameValue(check.value(f), theirs)); // nothing of mine was written
        QCOMPARE(check.text(QField::Question), QStringLiteral("Question 1"));
    }

    void conflictIsSettledByOverwritingOrTakingTheirs() {
        const QString file = makeFile(1);
        QuestionSet mine(file);
        mine.refresh();
        QuestionSet other(file);
        other.refresh();
        // Gives the conflict that save() raised, or an empty optional when the save went through;
        // other exceptions pass on and fail the test.
        const auto conflictOnSave = [&] {
            try {
                mine.save();
            } catch (const SaveConflict& c) {
                return std::optional<SaveConflict>(c);
            }
            return std::optional<SaveConflict>();
        };

        other.saveFields(1, {{QField::B, QStringLiteral("theirs")}});
        mine.setValue(QField::B, QStringLiteral("mine"));
        mine.setValue(QField::C, QStringLiteral("also mine"));
        auto conflict = conflictOnSave();
        QVERIFY(conflict);
        // Accepts the values named in this conflict as the ones to overwrite, and no newer ones:
        // the next change to B must raise a conflict again.
        mine.keepMyEdits(*conflict);
        other.saveFields(1, {{QField::B, QStringLiteral("theirs again")}});
        QVERIFY(conflictOnSave()); // a further change is still noticed
        // The edits stay pending after a failed save, so saving again raises the same conflict,
        // now about "theirs again".
        conflict = conflictOnSave();
        mine.keepMyEdits(*conflict);
        mine.save();
        QCOMPARE(mine.text(QField::B), QStringLiteral("mine"));
        QCOMPARE(mine.text(QField::C), QStringLiteral("also mine"));

        // Mine has written B since, so other reads it anew before changing it again.
        other.refresh();
        other.saveFields(1, {{QField::B, QStringLiteral("theirs at last")}});
        mine.setValue(QField::B, QStringLiteral("lost"));
        mine.setValue(QField::D, QStringLiteral("kept"));
        conflict = conflictOnSave();
        QVERIFY(conflict);
        // Only B is in conflict, so B goes back to the stored text while D stays pending.
        mine.takeStoredValues(*conflict);
        QCOMPARE(mine.text(QField::B), QStringLiteral("theirs at last"));
        QVERIFY(mine.isDirty()); // D is still to be saved
        mine.save();
        other.refresh();
        QCOMPARE(other.text(QField::B), QStringLiteral("theirs at last"));
        QCOMPARE(other.text(QField::D), QStringLiteral("kept"));
    }

    // What a box holds is checked and cleaned before it reaches the file; a
    // refusal names the box and saves nothing.
    void typedValuesAreCheckedBeforeSaving_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        QTest::addColumn<QString>("caption");
        // An invalid variant also stands for a field saved as null, as in the last row. The test
        // therefore goes by the caption: empty means the save succeeds, otherwise it names the box
        // in the refusal.
        const QVariant refused;
        const int space = index(QField::SpaceAns);
        const QString nul(QChar(u'\0'));
        QTest::newRow("number") << space << QVariant(QStringLiteral(" 2.5 ")) << QVariant(2.5)
                                << QString();
        QTest::newRow("inf") << space << QVariant(QStringLiteral("inf")) << refused
                             << "Space for Answer";
        QTest::newRow("nan") << space << QVariant(QStringLiteral("nan")) << refused
                             << "Space for Answer";
        // 1e999 is well formed but far above the largest double, about 1.8e308, so it has no
        // finite value to store.
        QTest::newRow("beyond range")
            << index(QField::picheight) << QVariant(QStringLiteral("1e999")) << refused
            << "Print Height";
        QTest::newRow("infinite value")
            << index(QField::picwidth) << QVariant(std::numeric_limits<double>::infinity())
            << refused << "Print Width";
        // In the C locale the comma groups digits; a reader that skipped it would store 15.
        QTest::newRow("grouping is no decimal comma")
            << space << QVariant(QStringLiteral("1,5")) << refused << "Space for Answer";
        QTest::newRow("NUL in a text")
            << index(QField::A) << QVariant(QStringLiteral("a") + nul + QStringLiteral("b"))
            << QVariant(QStringLiteral("ab")) << QString();
        QTest::newRow("only NUL") << index(QField::A) << QVariant(nul) << QVariant() << QString();
    }
    void typedValuesAreCheckedBeforeSaving() {
        QFETCH(int, field);
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, caption);
        const auto f = static_cast<QField>(field);
        QuestionSet set(makeFile(1));
        set.refresh();
        // Gives the field a known stored value: after a refusal discardChanges() must bring it
        // back, and the row with only a NUL must clear it.
        set.saveFields(1, {{f, QStringLiteral("7")}});
        const QVariant before = set.value(f);
        set.setValue(f, typed);
        if (caption.isEmpty()) {
            set.save();
            if (stored.isNull())
                QVERIFY(set.value(f).isNull());
            else
                QCOMPARE(set.value(f), stored);
            return;
        }
        try {
            set.save();
            QFAIL("saved");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Type mismatch")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1Char('(') + caption + QLatin1Char(')')),
                     qPrintable(e.message()));
        }
        set.discardChanges();
        QCOMPARE(set.value(f), before);
    }

    // The engine's length() stops at a NUL: without the NUL removed, this
    // overlong answer would pass the file's length check.
    void nulCannotSmuggleAnOverlongText() {
        QuestionSet set(makeFile(1));
        set.refresh();
        // Five letters stand before the NUL, but 305 characters remain once it is removed, and the
        // refusal must go by the 305.
        set.setValue(QField::A,
                     QStringLiteral("short") + QChar(u'\0') + QString(300, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(DbError, set.save());
        set.discardChanges();
        QVERIFY(set.value(QField::A).isNull());
    }

    void overlongTestNameAddsNothing() {
        const QString file = makeFile(1);
        QuestionSet set(file);
        set.refresh();
        const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
        try {
            set.insertQuestion(QString(101, QLatin1Char('T')), now);
            QFAIL("added");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("100 characters")),
                     qPrintable(e.message()));
        }
        QCOMPARE(set.count(), 1);
        Database& db = set.database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM QTest")).toInt(), 0);
        // The counter must not move on either: the successful insert below gets 2, with no gap
        // left by the failed one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Lastdbq FROM FileCtrl")).toLongLong(), qint64(1));

        // A name of the full width fits, and the question joins it.
        const QString hundred(100, QLatin1Char('T'));
        QCOMPARE(set.insertQuestion(hundred, now), qint64(2));
        QCOMPARE(set.testsOf(2), QStringList{hundred});
    }

    void dateDisplayForm_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("morning") << QDateTime(QDate(2026, 3, 4), QTime(9, 5))
                                 << "03/04/2026 09:05 a";
        QTest::newRow("noon") << QDateTime(QDate(2026, 3, 4), QTime(12, 0)) << "03/04/2026 12:00 p";
        // Hour 0 is written as 12 with a, so half past midnight shows as 12:30 a, while noon keeps
        // its 12 and takes p.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 30))
                                  << "12/31/2026 12:30 a";
        QTest::newRow("evening") << QDateTime(QDate(2026, 7, 1), QTime(21, 59))
                                 << "07/01/2026 09:59 p";
    }
    void dateDisplayForm() {
        QFETCH(QDateTime, time);
        QFETCH(QString, shown);
        QCOMPARE(dates::display(time), shown);
        // fromStored() must read the display form as well as the stored form. The display form has
        // no seconds, so the times in the rows have none either.
        QCOMPARE(dates::fromStored(shown), time);
        QCOMPARE(dates::fromStored(dates::toStored(time)), time);
    }

    void scrambleDrawsDifferWithinOneClockTick() {
        ScrambleKeys keys(42);
        const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
        QSet<qint64> seen;
        // All draws use the same time, so keys made from the clock alone would leave a single
        // value in the set; a few chance repeats are allowed.
        for (int i = 0; i < 50; ++i) {
            const qint64 k = keys.draw(now);
            QVERIFY(k >= 0 && k < 46372);
            seen.insert(k);
        }
        QVERIFY(seen.size() > 40);
        // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and noon adds one half.
        QCOMPARE(ScrambleKeys::dayCount(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestQuestionSet)
#include "tst_questionset.moc"
