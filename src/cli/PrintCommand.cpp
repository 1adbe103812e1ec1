/*
 * Prints a question bank without a window. isPrintCommand looks at the raw argv and needs no Qt
 * application object; runPrint makes one, turns the options into a PrintRequest and opens the bank
 * as a QuestionSet, from which a PrintRun makes either the text file or the PDF sets. Output names
 * are checked before anything is written to them. A UsageError returns 2 and a DbError 1, and
 * failures the run reports along the way also make the status 1.
 */
#include "PrintCommand.h"

#include "CliCommon.h"
#include "authoring/QuestionSet.h"
#include "authoring/SortOrders.h"
#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/PrefsRecord.h"
#include "exams/PrintQuestions.h"
#include "exams/PrintRun.h"
#include "exams/PrintRunPdf.h"
#include "exams/TestTextFile.h"

#include <QCommandLineParser>
#include <QDate>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>

namespace tobrin::cli {

namespace {

// Shortens the use of the char constants for option names, help and messages; their bytes are read
// as Latin-1, not UTF-8.
QString latin(const char* s) {
    return QString::fromLatin1(s);
}

struct Order {
    const char* name;
    int option; // index in kSortOptions; -1 for the order of a newly opened file
};

// The names are the exact words --order accepts. The numbers are positions in kSortOptions, so a
// change of order in that table must be followed here.
constexpr Order kOrders[] = {{"current", -1},  {"correct", 0},   {"type", 1},     {"date", 2},
                             {"reference", 3}, {"scramble1", 4}, {"scramble2", 5}};

// A wrong command line: the message and status 2.
struct UsageError {
    QString message;
};

} // namespace

bool isPrintCommand(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // The value is stepped over so that "--data-dir D print" finds "print" and not D. No other
        // option has its value skipped, so one with a separate value belongs after the command
        // word.
        if (std::strcmp(a, "--data-dir") == 0 || std::strcmp(a, "-data-dir") == 0) {
            ++i; // its value
            continue;
        }
        // Passes over the remaining options, "--data-dir=D" among them, since its value is in the
        // same argument.
        if (a[0] == '-')
            continue;
        return std::strcmp(a, "print") == 0;
    }
    return false;
}

int runPrint(int argc, char* argv[]) {
    // Nothing is shown: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin in this constructor, so the variable above must be set first.
    // A QCoreApplication would not do, as fonts need the GUI application.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tobrin"));

    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "tobrin-cli print: print the questions of a question-bank file, or of one test in it, "
        "into PDF files or the test text file."));
    parser.addHelpOption();
    // Makes an option and adds it to the parser in one step, so that none is declared and then
    // left unregistered. Without a value name the option is a plain switch.
    auto option = [&parser](const char* name, const char* help, const char* value = nullptr) {
        QCommandLineOption o(latin(name), latin(help));
        if (value)
            o.setValueName(latin(value));
        parser.addOption(o);
        return o;
    };
    const QCommandLineOption dataDir = dataDirOption();
    parser.addOption(dataDir);
    const auto test = option("test", "Print the test NAME instead of all questions.", "NAME");
    const auto order = option("order",
                              "Order of set 1: current (as a file opens), correct, type, date, "
                              "reference, scramble1 or scramble2.",
                              "ORDER");
    const auto sets = option("sets", "1, 2 or 3 sets; sets 2 and 3 are the scrambled orders.", "N");
    const auto count = option("count", "Print only the first N questions.", "N");
    const auto answers = option("answers", "Print the correct answers.");
    const auto reference = option("reference", "Print the references.");
    const auto noPictures = option("no-pictures", "Leave the pictures out.");
    const auto notes = option("notes", "Print the notes.");
    const auto omitQuestion = option("omit-question", "Leave the questions out (an answer key).");
    const auto omitSpace = option("omit-space", "Leave no space for answers.");
    const auto instructions = option("instructions", "Print the special instructions.");
    const auto title = option("title", "Test title (default: the test name).", "T");
    const auto date = option("date", "Test date (default: today).", "D");
    const auto instructor =
        option("instructor", "Instructor name (default: the preferences).", "NAME");
    const auto font = option("font", "Font name (default: the preferences).", "NAME");
    const auto size = option("size", "Font size in points (default: the preferences).", "PT");
    const auto pdf = option("pdf", "Write PDF: OUT, or OUT-set1.pdf ... with 2 or 3 sets.", "OUT");
    const auto text = option("text", "Write the test text file OUT (one set).", "OUT");
    parser.addPositionalArgument(QStringLiteral("print"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The question-bank file."),
                                 QStringLiteral("FILE.tbd"));

    try {
        // parse() is used and not process(), which would end the program itself on an unknown
        // option; here the error text becomes a UsageError and status 2.
        if (!parser.parse(QCoreApplication::arguments()))
            throw UsageError{parser.errorText()};
        // parse() does not act on --help, so it is done by hand, and before the operand check so
        // that "print --help" works without a file.
        if (parser.isSet(QStringLiteral("help")))
            parser.showHelp(0);
        const QStringList args = parser.positionalArguments();
        // The word "print" is itself an operand, so one file makes 2.
        if (args.size() != 2)
            throw UsageError{
                QStringLiteral("Name one question-bank file: tobrin-cli print FILE.tbd ...")};
        // The two are equal when both or neither were given, so one test refuses both cases.
        if (parser.isSet(pdf) == parser.isSet(text))
            throw UsageError{QStringLiteral("Give one of --pdf OUT.pdf and --text OUT.txt.")};

        // Stays -1 without --order, which therefore means the same as "--order current".
        int sortOption = -1;
        if (parser.isSet(order)) {
            const QString name = parser.value(order);
            const auto* found = std::find_if(std::begin(kOrders), std::end(kOrders),
                                             [&](const Order& o) { return name == latin(o.name); });
            if (found == std::end(kOrders))
                throw UsageError{QStringLiteral("Unknown order \"%1\".").arg(name)};
            sortOption = found->option;
        }

        PrintRequest request;
        request.sets = 1;
        if (parser.isSet(sets)) {
            bool ok = false;
            request.sets = parser.value(sets).toInt(&ok);
            // toInt gives 0 and clears ok for text that is no number, so "two" and "4" are both
            // refused.
            if (!ok || request.sets < 1 || request.sets > 3)
                throw UsageError{QStringLiteral("--sets takes 1, 2 or 3.")};
        }
        if (parser.isSet(count)) {
            bool ok = false;
            const int n = parser.value(count).toInt(&ok);
            if (!ok || n < 0)
                throw UsageError{QStringLiteral("--count takes a whole number.")};
            // Reads request.sets, so --sets has to be handled above; the order of the two options
            // on the command line does not matter.
            if (request.sets > 1)
                throw UsageError{latin(printrun::kSetsNeedFullTest)};
            // The number is written out afresh instead of passing on the typed text: "007" becomes
            // "7".
            request.printSome = true;
            request.countText = QString::number(n);
        }
        PrintOptions& o = request.options;
        o.answers = parser.isSet(answers);
        o.reference = parser.isSet(reference);
        o.pictures = !parser.isSet(noPictures);
        o.notes = parser.isSet(notes);
        o.omitQuestion = parser.isSet(omitQuestion);
        o.omitSpace = parser.isSet(omitSpace);
        o.instructions = parser.isSet(instructions);
        if (o.answers && o.omitSpace)
            throw UsageError{latin(printrun::kOmitSpaceNeedsNoAnswers)};

        const AppPaths paths = AppPaths::standard(parser.value(dataDir));
        const PrefsRecord prefs = PrefsRecord::load(paths.prefsRecord());
        // The preferences fill in the whole font first, then --font and --size each replace their
        // own part, so either can be given alone.
        request.font = printrun::presetFont(prefs);
        if (parser.isSet(font))
            request.font.name = parser.value(font);
        if (parser.isSet(size)) {
            bool ok = false;
            request.font.size = parser.value(size).toDouble(&ok);
            if (!ok || request.font.size <= 0)
                throw UsageError{QStringLiteral("--size takes a number of points.")};
        }

        // The lambda is called at once so that set can be initialised in one expression while a
        // DbError from opening the file gets the added words. Later DbErrors keep their own text.
        QuestionSet set = [&] {
            try {
                return QuestionSet(args.at(1));
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("File may not be a Tobrin file format: ") +
                              e.message());
            }
        }();
        QString testName;
        if (parser.isSet(test)) {
            // The name that comes back from the bank, not the typed one, goes on to setSource and
            // to the default title.
            const auto stored = printquestions::storedTestName(set.database(), parser.value(test));
            if (!stored)
                throw DbError(QStringLiteral("There is no test \"%1\" in %2.")
                                  .arg(parser.value(test), args.at(1)));
            testName = *stored;
        }
        const bool currentOrder = sortOption < 0;
        // An order of -1 must not be used as an index. Entry 2, the one "--order date" selects,
        // then lends its description, but its clause is not used: setSource gets an empty string.
        const auto& sorted = kSortOptions[static_cast<size_t>(currentOrder ? 2 : sortOption)];
        set.setSource(testName, currentOrder ? QString() : latin(sorted.clause));
        // The source and order must be set before this call, and the set is refreshed before the
        // host is built on it.
        set.refresh();
        QuestionSetPrintHost host(set, latin(sorted.description));

        // Title, date and instructor ask isSet and not whether the text is empty, so --title ""
        // gives an empty title instead of the default.
        TestHeading& h = request.heading;
        h.title = parser.isSet(title)
                      ? parser.value(title)
                      : (testName.isEmpty() ? latin(printrun::kAllQuestions) : testName);
        h.date =
            parser.isSet(date) ? parser.value(date) : printrun::printedDate(QDate::currentDate());
        h.instructor = parser.isSet(instructor) ? parser.value(instructor) : prefs.instructorName;
        h.mcInstructions = prefs.mcInstructions;
        h.tfInstructions = prefs.tfInstructions;
        h.saInstructions = prefs.saInstructions;

        // Messages from the run do not throw; they are printed and counted. A run with one message
        // still finishes its output and then returns 1. The callback refers to failures and err,
        // so both must outlive run.
        int failures = 0;
        PrintRun run(host, request, [&](const QString& message) {
            ++failures;
            err << message << Qt::endl;
        });

        // The output never replaces the program's own files or the bank printed.
        const QStringList own = testtext::ownFiles(paths) << args.at(1);
        // This branch returns in all cases, so the code after it is for --pdf alone.
        if (parser.isSet(text)) {
            // Comes before the text is made, so a refused name ends the job with nothing written.
            testtext::checkReplaceable(parser.value(text), own, parser.value(text));
            const std::optional<QByteArray> bytes = run.textFile();
            // With no questions the file is still made, empty, as the window does.
            testtext::write(parser.value(text), bytes.value_or(QByteArray()));
            // No value means there were no questions: the empty file is there, but no "created"
            // line is printed and the status is 1.
            if (!bytes)
                return 1;
            out << testtext::kFileCreated << parser.value(text) << Qt::endl;
            return failures ? 1 : 0;
        }

        const QStringList pdfPaths = printrun::pdfPaths(parser.value(pdf), request.sets);
        // All the paths are checked before the documents are made, so a refusal of the name for
        // set 2 comes before any work on set 1.
        for (const QString& path : pdfPaths)
            testtext::refuseOwnFile(path, own, path);
        PdfDocuments documents(pdfPaths, h.title);
        // Printing comes before commit(), so a DbError thrown here skips the commit and its
        // "created" lines. The paths reported are the ones commit() returns.
        run.printSets(documents);
        for (const QString& path : documents.commit())
            out << testtext::kFileCreated << path << Qt::endl;
        return failures ? 1 : 0;
    } catch (const UsageError& e) {
        err << e.message << Qt::endl;
        return 2;
    } catch (const DbError& e) {
        // No flush of out is needed first, because the lines written to it end with Qt::endl,
        // which flushes.
        err << e.message() << Qt::endl;
        return 1;
    }
}

} // namespace tobrin::cli
