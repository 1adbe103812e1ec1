/*
 * Lists the distinct typed answers to one question, or regrades one group of them. All work goes
 * through a results::AnswerReview made for the test on the opened results database; the options
 * only choose which of its methods is called. Listing is the default and prints one line per
 * group, while the grading calls each return the number of changed takings, printed at the end.
 * The combinations of options that make no sense are refused before the database is opened.
 */
#include "ReviewCommand.h"

#include "CliCommon.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "results/AnswerReview.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace tobrin::cli {

int runReview(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The typed answers to one question of a test, each distinct answer once: count, TAB, "
        "mark, TAB, answer. --accept or --reject grades a whole group and prints "
        "changed<TAB>N, the number of takings whose score changed."));
    parser.addHelpOption();
    const QCommandLineOption question(QStringLiteral("question"),
                                      QStringLiteral("The question (its DBQ)."),
                                      QStringLiteral("DBQ"));
    const QCommandLineOption accept(QStringLiteral("accept"),
                                    QStringLiteral("Mark every answer read as TEXT right."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption reject(QStringLiteral("reject"),
                                    QStringLiteral("Mark every answer read as TEXT wrong."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption bank(
        QStringLiteral("bank"),
        QStringLiteral("With --accept: also add the answer to the question's acceptable answers "
                       "in FILE, so that later takings grade it right."),
        QStringLiteral("FILE.tbd"));
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({question, accept, reject, bank, dataDir, server});
    parser.addPositionalArgument(QStringLiteral("review"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("TEST"), QStringLiteral("The test's name."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // A missing --question gives an empty text, which fails to convert just as "12x" does, so
    // dbqGiven stands for both "present" and "a number".
    bool dbqGiven = false;
    const qint64 dbq = parser.value(question).toLongLong(&dbqGiven);
    const bool both = parser.isSet(accept) && parser.isSet(reject);
    // Refused here: --accept together with --reject, since a group can take only one mark, and
    // --bank without --accept, since only an accepted answer is added to a bank. Having neither
    // --accept nor --reject is valid and means listing.
    if (args.size() != 2 || !dbqGiven || both || (parser.isSet(bank) && !parser.isSet(accept)))
        parser.showHelp(2);

    return reportingFailures(out, err, [&] {
        const AppPaths paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        const QString test = args.at(1);
        if (test.isEmpty())
            throw DbError(kSelectTest);
        Database results = openResults(paths);
        results::AnswerReview review(results, test);
        int changed = 0;
        // The case with --bank has to be tested before plain --accept. In the other order the
        // plain branch would match first and the bank file would be left untouched without a word.
        if (parser.isSet(accept) && parser.isSet(bank))
            changed = review.acceptAndAdd(dbq, parser.value(accept), parser.value(bank));
        else if (parser.isSet(accept))
            changed = review.accept(dbq, parser.value(accept));
        else if (parser.isSet(reject))
            changed = review.reject(dbq, parser.value(reject));
        else {
            for (const results::ReviewedAnswer& a : review.answers(dbq)) {
                // One line each: a tab or line break inside an answer shows as a blank.
                QString shown = a.answer;
                // Works on a copy and replaces one character by one blank, so "a<TAB>b" prints as
                // "a b" and the line keeps its three fields. The printed text can therefore differ
                // from the answer as recorded.
                for (QChar& c : shown)
                    if (c.unicode() < 32)
                        c = u' ';
                out << a.count << '\t' << results::markText(a.mark) << '\t' << shown << '\n';
            }
            // Listing ends here, so the "changed" line belongs to the grading calls alone.
            return 0;
        }
        // Printed for 0 as well: a regrading that alters no score still exits with 0.
        out << "changed\t" << changed << '\n';
        return 0;
    });
}

} // namespace tobrin::cli
