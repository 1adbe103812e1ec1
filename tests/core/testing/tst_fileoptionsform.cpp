// The rules of the test administration options window without the window:
// getting a file's options and the checks and field rules of saving them.
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "support/ResultsEngine.h"
#include "support/TestDirs.h"
#include "testing/FileOptionsForm.h"

#include <QtTest>

using namespace tobrin;
using namespace tobrin::testing;
using Form = FileOptionsForm;

// Drives getting, saving and reading back a file's options on a database of its own for each test,
// and checks the note shown for the attempts number. A test gets the file first, which adds its
// row, then saves one or more forms and looks at both the outcome and the row. A save ends in one
// of two ways: it returns a verdict, or it throws a DbError, and in the failing cases here the row
// must stay as it was. The metatype declarations let the data tables carry forms and optional
// verdicts.
Q_DECLARE_METATYPE(tobrin::testing::FileOptionsForm)
Q_DECLARE_METATYPE(std::optional<tobrin::testing::SaveVerdict>)

namespace {

// The key under which the options row is stored and found again.
const QString kBank = QStringLiteral("/srv/tests/Biology.tbd");

// A new application directory with the file options opened in it. Members are destroyed in reverse
// order, so the database closes before its directories go.
struct Fixture {
    test::TempAppDirs dirs;
    // Optional because the database can be opened only in the constructor's body, after the
    // directories have been filled.
    std::optional<Database> fopt;

    Fixture() {
        bootstrapAppDirectory(dirs.paths);
        test::placeResults(dirs.paths);
        fopt.emplace(openFileOptions(dirs.paths));
    }

    // The stored fields as "SSeconds|nbrSec|NAttempts|nbrAtt|SHints|SScore|
    // RanOpt|SelNbr|RanFileName|RanEachName"; empty without a row.
    QString stored(const QString& path = kBank) {
        // The time limit is not part of the text, so its own test reads it from the row.
        const auto row = findFileOptions(*fopt, path);
        if (!row)
            return {};
        auto flag = [](bool b) { return QString::number(b ? 1 : 0); };
        // A field without value is empty; the server's driver reads a null number as 0.
        auto value = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
        // A row that was got but not yet saved reads "0||0||0|0||||": four flags at 0 and six
        // fields without a value.
        return QStringList{flag(row->sSeconds),    value(row->nbrSec), flag(row->nAttempts),
                           value(row->nbrAtt),     flag(row->sHints),  flag(row->sScore),
                           value(row->ranOpt),     value(row->selNbr), value(row->ranFileName),
                           value(row->ranEachName)}
            .join(QLatin1Char('|'));
    }
};

// Builds a form for kBank as if typed into the window. The numbers stay text, so a test can also
// give empty or unfit ones. Options without a parameter here, such as hints and the time limit,
// keep the form's defaults.
Form form(int practice, const QString& seconds, const QString& attempts, int random,
          const std::array<QString, 3>& counts = {}) {
    Form f;
    f.file = kBank;
    f.practice = practice;
    f.revealBoxes = {seconds, attempts};
    f.random = random;
    f.countBoxes = counts;
    return f;
}

} // namespace

class TestFileOptionsForm : public QObject {
    Q_OBJECT

private slots:
    void getAddsTheRowOnceAndShowsIt() {
        Fixture f;
        QCOMPARE(f.stored(), QString());
        const Form fresh = getFileOptions(*f.fopt, kBank);
        QCOMPARE(fresh.file, kBank);
        QCOMPARE(fresh.practice, int(Form::NoReveal));
        QCOMPARE(fresh.random, int(Form::NoRandom));
        // The random option is still without a value here although the form shows NoRandom; "n" is
        // written by the first save.
        QCOMPARE(f.stored(), QStringLiteral("0||0||0|0||||")); // only FName

        // Options moved off their starting values, so that one lost on the way to the row or back
        // shows up below.
        Form all = form(Form::Attempts, "12", "99", Form::FromEachTest, {"", "", "7"});
        all.hints = true;
        all.hideScore = true;
        all.ranFileName = "Whole file";
        all.ranEachName = "Each one";
        QCOMPARE(saveFileOptionsForm(*f.fopt, all), SaveVerdict::Saved);
        const Form back = getFileOptions(*f.fopt, kBank);
        QCOMPARE(back.practice, all.practice);
        // Both numbers come back, the 12 seconds too, although Attempts is the rule chosen.
        QCOMPARE(back.revealBoxes, all.revealBoxes);
        QCOMPARE(back.hints, true);
        QCOMPARE(back.hideScore, true);
        QCOMPARE(back.random, all.random);
        QCOMPARE(back.countBoxes, all.countBoxes); // only the chosen option's box
        QCOMPARE(back.ranFileName, all.ranFileName);
        QCOMPARE(back.ranEachName, all.ranEachName);
        // Two gets and a save share one row.
        QCOMPARE(f.fopt->scalar("SELECT count(*) FROM FileOpts").toInt(), 1);
    }

    // Saves run in order on a file that was got (or, without a file, on
    // nothing); the last one's verdict and what is stored afterwards.
    void saveRules_data() {
        // Whether getFileOptions runs before the saves, which decides if there is a row to save
        // into.
        QTest::addColumn<bool>("got");
        // All but the last must end in Saved; they only prepare the row for it.
        QTest::addColumn<QList<Form>>("saves");
        // Of the last save; none when it fails.
        QTest::addColumn<std::optional<SaveVerdict>>("verdict");
        QTest::addColumn<QString>("stored");
        using enum Form::Practice;
        using enum Form::Random;
        // A saved form with nothing chosen differs from a row only got by the "n" of the random
        // option.
        const QString cleared = "0||0||0|0|n|||";
        const std::optional<SaveVerdict> saved = SaveVerdict::Saved;
        const std::optional<SaveVerdict> needsCount = SaveVerdict::NeedsCount;
        const std::optional<SaveVerdict> noFile = SaveVerdict::NoFile;
        // Left empty on purpose: saveRules takes a missing verdict to mean that a DbError must be
        // thrown.
        const std::optional<SaveVerdict> fails;

        QTest::newRow("fresh file saved unchanged")
            << true << QList<Form>{form(NoReveal, "", "", NoRandom)} << saved << cleared;
        // Shuffle needs no count, so its save leaves the 10 of the save before it in place.
        QTest::newRow("t 10, then s keeps SelNbr 10")
            << true
            << QList<Form>{form(NoReveal, "", "", FromTest, {"10", "", ""}),
                           form(NoReveal, "", "", Shuffle, {"10", "", ""})}
            << saved << "0||0||0|0|s|10||";
        // The flag needs a number as well as the choice: without one SSeconds stays 0.
        QTest::newRow("seconds selected, box empty: off")
            << true << QList<Form>{form(Seconds, "", "", NoRandom)} << saved << cleared;
        QTest::newRow("seconds 10") << true << QList<Form>{form(Seconds, "10", "", NoRandom)}
                                    << saved << "1|10|0||0|0|n|||";
        QTest::newRow("attempts 99 (lights), the seconds number kept")
            << true << QList<Form>{form(Attempts, "30", "99", NoRandom)} << saved
            << "0|30|1|99|0|0|n|||";
        // The 5 in the second box is enough to get past the request for a count, but FromTest
        // takes its count from the first box, which is empty. The 10 seconds are not stored
        // either.
        QTest::newRow("a count only in another option's box fails at the write")
            << true << QList<Form>{form(Seconds, "10", "", FromTest, {"", "5", ""})} << fails
            << QStringLiteral("0||0||0|0||||");
        // Here "05" in another option's box does not pass for a count, unlike the "5" of the case
        // above, so the verdict is NeedsCount and no error is thrown.
        QTest::newRow("counts empty or below 1: asks for one")
            << true << QList<Form>{form(Seconds, "10", "", FromFile, {"", "0", "05"})} << needsCount
            << "0||0||0|0||||";
        // The whole save is given up, not just the seconds: the "n" of NoRandom is missing from
        // the row as well.
        QTest::newRow("a number that does not fit fails")
            << true << QList<Form>{form(Seconds, "40000", "", NoRandom)} << fails
            << "0||0||0|0||||";
        // The form does name kBank; what is missing is the row, since nothing was got. The save
        // must not add one.
        QTest::newRow("before any file: nothing stored")
            << false << QList<Form>{form(Seconds, "10", "", NoRandom)} << noFile << "";
    }

    void saveRules() {
        QFETCH(bool, got);
        QFETCH(QList<Form>, saves);
        QFETCH(std::optional<SaveVerdict>, verdict);
        QFETCH(QString, stored);
        Fixture f;
        if (got)
            getFileOptions(*f.fopt, kBank);
        // Taken off the list, so the loop below runs over the earlier saves alone. Each case
        // therefore needs at least one save.
        const Form last = saves.takeLast();
        for (const Form& earlier : saves)
            QCOMPARE(saveFileOptionsForm(*f.fopt, earlier), SaveVerdict::Saved);
        if (verdict)
            QCOMPARE(saveFileOptionsForm(*f.fopt, last), *verdict);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, saveFileOptionsForm(*f.fopt, last));
        // Also reached after a refusal or an exception, which is how the cases show that a failed
        // save changed nothing.
        QCOMPARE(f.stored(), stored);
        QCOMPARE(f.fopt->scalar("SELECT count(*) FROM FileOpts").toInt(), got ? 1 : 0);
    }

    void failureNamesTheBox() {
        Fixture f;
        getFileOptions(*f.fopt, kBank);
        try {
            // The 3 stands in the first box while FromEachTest reads the third, so the save gets
            // as far as the write. The error must then name the box that was empty.
            saveFileOptionsForm(*f.fopt,
                                form(Form::NoReveal, "", "", Form::FromEachTest, {"3", "", ""}));
            QFAIL("saved without a count for the chosen option");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("Questions from Each Test"), qPrintable(e.message()));
        }
    }

    // The time limit: a whole number of minutes from 1, or empty for none; a
    // refusal names the box and stores nothing, so an earlier limit stays.
    void timeLimitStoredOrRefusedByName_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QVariant>("stored"); // null: no limit
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("45 minutes") << "45" << QVariant(45) << QString();
        QTest::newRow("blanks around it") << " 30 " << QVariant(30) << QString();
        QTest::newRow("empty: none") << "" << QVariant() << QString();
        // The 20 in this and the next two cases is the limit saved before the box is tried; a
        // refused save must leave it.
        QTest::newRow("zero") << "0" << QVariant(20) << "give at least 1 minute";
        QTest::newRow("not whole") << "1.5" << QVariant(20) << "Type mismatch";
        QTest::newRow("too large to keep") << "40000" << QVariant(20) << "Type mismatch";
    }
    void timeLimitStoredOrRefusedByName() {
        QFETCH(QString, box);
        QFETCH(QVariant, stored);
        QFETCH(QString, refusal);
        Fixture f;
        getFileOptions(*f.fopt, kBank);
        Form limited = form(Form::NoReveal, "", "", Form::NoRandom);
        // A limit is stored first so that an empty box has something to clear and a refusal
        // something to keep.
        limited.timeLimit = QStringLiteral("20");
        QCOMPARE(saveFileOptionsForm(*f.fopt, limited), SaveVerdict::Saved);

        limited.timeLimit = box;
        if (refusal.isEmpty()) {
            QCOMPARE(saveFileOptionsForm(*f.fopt, limited), SaveVerdict::Saved);
        } else {
            try {
                saveFileOptionsForm(*f.fopt, limited);
                QFAIL("the time limit was not refused");
            } catch (const DbError& e) {
                // The message must give both the reason and the caption of the box, so that the
                // user knows which entry to correct.
                QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
                QVERIFY2(e.message().contains(Form::timeLimitCaption()), qPrintable(e.message()));
            }
        }
        const auto row = findFileOptions(*f.fopt, kBank);
        QVERIFY(row);
        // Compared apart from the number, because a null value also turns into 0 and would hide
        // the difference between no limit and a stored 0.
        QCOMPARE(row->timeLimit.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(row->timeLimit.toInt(), stored.toInt());
        QCOMPARE(getFileOptions(*f.fopt, kBank).timeLimit,
                 stored.isNull() ? QString() : stored.toString());
        // What a taking of the file runs under.
        ProgramState state;
        loadTestingOptions(row, state);
        // For a running test no limit is 0, not null.
        QCOMPARE(state.timeLimit, stored.isNull() ? 0 : stored.toInt());
    }

    // The note beside the Attempts box: the answer comes at the wrong answer
    // after the number typed (the count must be greater than it).
    void attemptsNoteSaysWhichWrongAnswer_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("note");
        const QString at = QStringLiteral("The correct answer shows at the %1 wrong answer.");
        const QString general =
            QStringLiteral("The correct answer shows at one wrong answer more than this number.");
        // The ordinal is the number typed plus one, and its ending follows the last two digits:
        // 11, 12, 13 and 111 take "th", while 21 and 121 take "st" and 22 takes "nd".
        QTest::newRow("1: at the 2nd") << "1" << at.arg("2nd");
        QTest::newRow("2: at the 3rd") << "2" << at.arg("3rd");
        QTest::newRow("3: at the 4th") << "3" << at.arg("4th");
        QTest::newRow("10: at the 11th") << "10" << at.arg("11th");
        QTest::newRow("11: at the 12th") << "11" << at.arg("12th");
        QTest::newRow("12: at the 13th") << "12" << at.arg("13th");
        QTest::newRow("20: at the 21st") << "20" << at.arg("21st");
        QTest::newRow("21: at the 22nd") << "21" << at.arg("22nd");
        QTest::newRow("110: at the 111th") << "110" << at.arg("111th");
        QTest::newRow("120: at the 121st") << "120" << at.arg("121st");
        QTest::newRow("blanks around 2") << " 2 " << at.arg("3rd");
        // The last number that still gets an ordinal, as 99 switches to the lights.
        QTest::newRow("98: at the 99th") << "98" << at.arg("99th");
        QTest::newRow("99: lights") << "99"
                                    << "99: a green or red light after each answer instead.";
        QTest::newRow("0: off") << "0"
                                << "0: the correct answer is not shown.";
        // Without a usable whole number there is no ordinal to give, so the note states the rule
        // in general.
        QTest::newRow("empty") << "" << general;
        QTest::newRow("not a whole number") << "1.5" << general;
    }

    void attemptsNoteSaysWhichWrongAnswer() {
        QFETCH(QString, box);
        QTEST(attemptsNote(box), "note");
    }
};

TOBRIN_GUI_TEST_MAIN_ON_EACH_ENGINE(TestFileOptionsForm)
#include "tst_fileoptionsform.moc"
