/*
 * Creates a new test from randomly drawn questions. createRandomTest checks the window's input,
 * turns the chosen option into a list of sources and an optional count, and hands both to
 * writeRandomTest, which draws and stores everything in one transaction. Failures below are thrown
 * as DbError or DrawError and become messages in the report, where their order is the order of
 * display.
 */
#include "exams/RandomTest.h"

#include "data/QuestionBank.h"
#include "exams/TestCatalogue.h"

#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <climits>
#include <cmath>

namespace tobrin::exams {

namespace {

QString text(const char* s) {
    return QString::fromLatin1(s);
}

// A number box's text as a whole number, rounded half to even. Throws DbError
// for text that is not a number.
int wholeNumber(const QString& typed) {
    bool ok = false;
    const double d = QLocale::c().toDouble(typed.trimmed(), &ok);
    // Text such as "inf" can parse as a number, so finiteness is checked separately.
    if (!ok || !std::isfinite(d))
        throw DbError(QStringLiteral("Type mismatch: \"%1\" is not a number.").arg(typed));
    // Halves go to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(d);
    // Converting a double outside the range of int is undefined, so large values stop at the
    // limits; 1e12 becomes INT_MAX, which the draw later cuts to the size of the source.
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

} // namespace

DrawResult writeRandomTest(Database& db, const QString& name, const QList<DrawSource>& sources,
                           std::optional<int> count, const UniformRandom& random) {
    DrawResult result;
    db.write([&] {
        result = DrawResult(); // a retried transaction starts afresh
        // picked keeps the order of drawing, which a set alone would lose; seen finds repeats
        // across sources.
        QList<qint64> picked;
        QSet<qint64> seen;
        for (const DrawSource& source : sources) {
            const QList<qint64> list =
                source.wholeFile ? fileQuestions(db) : testQuestions(db, source.testName);
            if (list.isEmpty()) {
                // The whole file has no test name, so an empty file adds an empty string here.
                result.emptySources << source.testName;
                continue;
            }
            const int n = static_cast<int>(list.size());
            // A count of 10 on a source of 6 draws all 6. A negative count would make drawDistinct
            // throw, so callers must rule it out.
            const int k = count ? std::min(*count, n) : n;
            for (int position : drawDistinct(k, n, random)) {
                const qint64 dbq = list.at(position - 1);
                // A repeat is dropped, not replaced: two tests giving 5 questions each with 2 in
                // common yield 8.
                if (!seen.contains(dbq)) {
                    seen.insert(dbq);
                    picked << dbq;
                }
            }
        }
        // Leaves before any insert, with created still false but the empty sources kept for the
        // report.
        if (picked.isEmpty())
            return;
        db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {name});
        // One statement, prepared once, for all the rows.
        QSqlQuery insert(db.connection());
        if (!insert.prepare(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)")))
            throwQueryError(insert);
        // The name stays bound from one exec to the next, so the loop rebinds just the DBQ.
        insert.bindValue(1, name);
        for (qint64 dbq : std::as_const(picked)) {
            insert.bindValue(0, dbq);
            if (!insert.exec())
                throwQueryError(insert);
        }
        result.drawn = static_cast<int>(picked.size());
        result.created = true;
    });
    return result;
}

RandomTestReport createRandomTest(const QString& path, const RandomTestRequest& request,
                                  const UniformRandom& random) {
    RandomTestReport report;
    auto say = [&report](const QString& message, bool failure = false) {
        report.messages.append({message, failure});
    };
    const RandomOption option = request.option;
    const bool counted =
        option == RandomOption::FromSelectedTests || option == RandomOption::FromFile;

    // Number boxes are checked as text first: both must hold something that
    // sorts from "1" on.
    const QString one = QStringLiteral("1");
    // This compares text and looks at both boxes, whichever option is chosen. "abc" sorts after
    // "1" and passes; it fails later in wholeNumber.
    if (counted && request.selectedCount < one && request.fileCount < one) {
        say(text(kEnterNumber));
        return report;
    }
    if (request.name.isEmpty()) {
        say(text(kEnterName));
        return report;
    }
    try {
        Database db = questionbank::open(path);
        // Comes before the option is looked at, so a name already in use is reported even when no
        // option is selected.
        if (testExists(db, request.name)) {
            say(text(kNameExists));
            return report;
        }
        // Left empty, it means all questions of a source.
        std::optional<int> count;
        if (counted) {
            // Text that is no number throws here and ends in the DbError handler below, which adds
            // the hint about the input boxes.
            count = wholeNumber(option == RandomOption::FromSelectedTests ? request.selectedCount
                                                                          : request.fileCount);
            // The chosen box may hold less than 1 while the other box passed the check.
            if (*count < 1) {
                say(text(kEnterNumber));
                return report;
            }
        }
        QList<DrawSource> sources;
        switch (option) {
        case RandomOption::None:
            say(text(kNoOptions));
            return report;
        case RandomOption::FromFile:
            sources << DrawSource::file();
            break;
        case RandomOption::Shuffle:
            if (request.selectedTests.isEmpty()) {
                say(text(kSelectTests));
                return report;
            }
            // Of several selected tests, the last is shuffled. Drawing all n of its questions
            // gives a random permutation.
            sources << DrawSource::test(request.selectedTests.last());
            count.reset(); // all of its questions
            break;
        case RandomOption::FromSelectedTests:
            if (request.selectedTests.isEmpty()) {
                say(text(kSelectTests));
                return report;
            }
            for (const QString& test : request.selectedTests)
                sources << DrawSource::test(test);
            break;
        }
        report.result = writeRandomTest(db, request.name, sources, count, random);
    } catch (const DrawError& e) {
        // DrawError derives from DbError, so its handler must stand first; otherwise a failed draw
        // would also tell the user to check the input boxes.
        say(e.message(), true);
        return report;
    } catch (const DbError& e) {
        say(e.message() + text(kCheckInputBoxes), true);
        return report;
    }
    for (const QString& empty : std::as_const(report.result.emptySources))
        say(text(kNoQuestionsInTest) + empty);
    if (report.result.created)
        say(request.name + text(kHasBeenCreated));
    // Reached even when every source was empty and no test was created; the early returns above
    // leave it false.
    report.finished = true;
    return report;
}

} // namespace tobrin::exams
