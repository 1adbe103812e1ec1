/*
 * Enters one student's answers from a printed test into the results and prints the score. runPaper
 * itself checks only the shape of the command line; the set number, count, student and letters go
 * on to results::PaperSet as given. The printed set is described first, from the bank file, test,
 * set and count, and its record() then takes the student and the whole row of letters. The score
 * line comes from what record() returns, so a row that makes it throw prints no score.
 */
#include "PaperCommand.h"

#include "CliCommon.h"
#include "data/DbError.h"
#include "results/PaperAnswers.h"
#include "testing/Grading.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace tobrin::cli {

int runPaper(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Record one student's answers to a printed set of a test as an exam taking."));
    parser.addHelpOption();
    const QCommandLineOption test(QStringLiteral("test"), QStringLiteral("The test printed."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("The set the student had: 1, 2 or 3."),
                                 QStringLiteral("N"));
    const QCommandLineOption count(
        QStringLiteral("count"),
        QStringLiteral("The number of questions printed, when set 1 printed only the first N."),
        QStringLiteral("N"));
    const QCommandLineOption student(QStringLiteral("student"),
                                     QStringLiteral("The student's identification."),
                                     QStringLiteral("ID"));
    const QCommandLineOption letters(
        QStringLiteral("letters"),
        QStringLiteral("One letter per printed question in printed order: A-E, T or F, or - for "
                       "one left blank or answered in words; blanks between them are optional."),
        QStringLiteral("LETTERS"));
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({test, set, count, student, letters, dataDir, server});
    parser.addPositionalArgument(QStringLiteral("paper"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The question-bank file printed."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // One flag covers two cases: toInt() clears setGiven when --set is missing (an empty text) and
    // when its value is no whole number. The range is not tested here, so --set 7 gets past this
    // check.
    bool setGiven = false;
    const int setNumber = parser.value(set).toInt(&setGiven);
    // showHelp() ends the process with status 2 and does not return, so the code below can count
    // on two positional arguments when it reads args.at(1).
    if (args.size() != 2 || !parser.isSet(test) || !parser.isSet(letters) || !setGiven)
        parser.showHelp(2);

    return reportingFailures(out, err, [&] {
        const AppPaths paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        // The count is handed over as text, not as a number: it is empty when --count was not
        // given.
        const results::PaperSet printed(args.at(1), parser.value(test), setNumber,
                                        parser.value(count));
        const results::PaperResult r =
            printed.record(paths, parser.value(student), parser.value(letters));
        out << "Score = " << testing::scoreText(r.score.score)
            << "  Total Number of Questions = " << r.score.nbrQuest
            << "  Number of Correct Answers = " << r.score.nbrCorrect << Qt::endl;
        return 0;
    });
}

} // namespace tobrin::cli
