#include "TakeCommand.h"

#include "CliCommon.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ProgramState.h"
#include "data/QuestionBank.h"
#include "data/ResultsDatabase.h"
#include "exams/TestCatalogue.h"
#include "testing/FileOptions.h"
#include "testing/Taking.h"
#include "testing/TestChoice.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <utility>

namespace tobrin::cli {

namespace {

using namespace tobrin::testing;

// A failure that ends the command with a message and exit code 1.
struct Refusal {
    QString message;
};

// The taking's time ran out before an answer could be recorded.
struct TimeUp {};

struct GivenAnswer {
    qint64 dbq = 0;
    QString value;
};

GivenAnswer parseAnswer(const QString& text) {
    const qsizetype eq = text.indexOf(u'=');
    bool ok = false;
    const qint64 dbq = eq > 0 ? text.left(eq).trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw Refusal{QStringLiteral("Not an answer: \"%1\" (expected DBQ=VALUE).").arg(text)};
    return {dbq, text.mid(eq + 1)};
}

// The letter recorded for a choice answer, or nothing when the value does not
// fit the question.
std::optional<QString> choiceLetter(const TestQuestion& q, const QString& value) {
    if (q.isType("mc")) {
        const QString v = value.trimmed().toUpper();
        if (v.size() == 1 && v.at(0) >= u'A' && v.at(0) <= u'E')
            return v;
    } else if (q.isType("tf")) {
        if (value.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("A");
        if (value.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("B");
    }
    return std::nullopt;
}

class Recorder {
public:
    // With `hideResults` (the file's options hide the score) the printed rows
    // leave out whether each answer was right.
    Recorder(Taking& taking, QTextStream& out, bool hideResults)
        : m_taking(taking), m_out(out), m_hideResults(hideResults) {}

    // Refuses an answer to a question that is not in the set, or whose value
    // does not fit its question. Writes nothing.
    void check(const GivenAnswer& a) { located(a); }

    // Finds the question, checks that the value fits it, records it and prints
    // the committed row. Under a time limit that has run out nothing is
    // recorded: the caller finishes the taking.
    void record(const GivenAnswer& a) {
        if (m_taking.timeIsUp())
            throw TimeUp{};
        const auto [index, letter] = located(a);
        m_taking.show(index);
        const ResponseRow row = letter ? m_taking.answerChoice(*letter)
                                       // Only automatically graded answers are asked about control
                                       // characters; they are graded as typed on one line.
                                       : (m_taking.storeShortAnswer(a.value, [] { return true; }),
                                          m_taking.current().response);
        m_answered.insert(index);
        m_out << "answer DBQ=" << a.dbq << " Response=" << row.response;
        if (!m_hideResults)
            m_out << " IsRight=" << row.isRight;
        m_out << Qt::endl; // flushes
    }

private:
    // The sequence entry the answer goes to, and the letter of a choice answer
    // (nothing for a typed one).
    std::pair<int, std::optional<QString>> located(const GivenAnswer& a) {
        const int index = indexOf(a.dbq);
        const TestQuestion q = m_taking.questionAt(index);
        const std::optional<QString> letter = choiceLetter(q, a.value);
        const bool typed = q.isType("sa");
        if (!letter && !typed)
            throw Refusal{
                QStringLiteral("\"%1\" is not an answer to question %2.").arg(a.value).arg(a.dbq)};
        if (typed && (a.value.isEmpty() || a.value == QLatin1String(" ")))
            throw Refusal{QStringLiteral("The answer to question %1 is empty.").arg(a.dbq)};
        return {index, letter};
    }

    // The first sequence entry with that DBQ not answered yet by this command
    // (under code "e" a question may occur once per test), else the first one.
    int indexOf(qint64 dbq) const {
        int first = 0;
        for (int i = 1; i <= m_taking.setSize(); ++i) {
            if (m_taking.questions().dbqAt(i) != dbq)
                continue;
            if (!m_answered.contains(i))
                return i;
            if (first == 0)
                first = i;
        }
        if (first == 0)
            throw Refusal{QStringLiteral("Question %1 is not in this test.").arg(dbq)};
        return first;
    }

    Taking& m_taking;
    QTextStream& m_out;
    bool m_hideResults = false;
    QSet<int> m_answered;
};

} // namespace

int runTake(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Record one taking of a test."));
    parser.addHelpOption();
    const QCommandLineOption test(QStringLiteral("test"), QStringLiteral("The test to take."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption student(QStringLiteral("student"),
                                     QStringLiteral("The student's identification."),
                                     QStringLiteral("ID"));
    const QCommandLineOption exam(QStringLiteral("exam"),
                                  QStringLiteral("An actual exam (a practice test otherwise)."));
    const QCommandLineOption answer(
        QStringLiteral("answer"),
        QStringLiteral("An answer: a letter A-E, True or False, or the typed text."),
        QStringLiteral("DBQ=VALUE"));
    const QCommandLineOption answersStdin(
        QStringLiteral("answers-stdin"),
        QStringLiteral("Then read further DBQ=VALUE answers, one a line, from standard input."));
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({test, student, exam, answer, answersStdin, dataDir, server});
    parser.addPositionalArgument(QStringLiteral("take"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The question-bank file."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        parser.showHelp(2);

    try {
        ProgramState state;
        state.paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        state.testType = parser.isSet(exam) ? QStringLiteral("e") : QStringLiteral("p");

        const QString entry = chooseTest(state, args.at(1), parser.value(test));
        const QString id = parser.value(student);
        if (id.trimmed().isEmpty())
            throw Refusal{QStringLiteral("No Student ID has been entered")};
        QList<GivenAnswer> given;
        for (const QString& a : parser.values(answer))
            given << parseAnswer(a);

        // The answers given as options are checked against the question set
        // before the history row is written: a refused one leaves nothing.
        const auto checkGiven = [&](Taking& opening) {
            if (!opening.hasSet())
                return; // refused below, as the window shows it
            Recorder checker(opening, out, state.hideScore);
            for (const GivenAnswer& a : given)
                checker.check(a);
        };
        // The file's options may hide the score, as the test window does.
        const auto printScore = [&](const FinishResult& result) {
            if (!state.hideScore)
                out << "Score = " << scoreText(result.score)
                    << "  Total Number of Questions = " << result.nbrQuest
                    << "  Number of Correct Answers = " << result.nbrCorrect << Qt::endl;
        };
        Taking taking(state, entry, id, clockSeededSource(), ResultsStore::kDefaultPatience,
                      checkGiven);
        // Under a time limit an unfinished taking of the test is taken up
        // again; one whose time ran out was finished as it opened, and this
        // command records nothing more.
        if (const auto& over = taking.finishedOnOpening()) {
            printScore(*over);
            throw Refusal{QStringLiteral("Taking %1: %2 None of the answers given here were "
                                         "recorded.")
                              .arg(taking.takingNumber())
                              .arg(QLatin1String(kTimeWasUp))};
        }
        if (!taking.hasSet())
            throw Refusal{taking.setFailure()};
        if (taking.resumed())
            out << "resumed taking " << taking.takingNumber() << ", seconds left "
                << taking.secondsLeft().value_or(0) << Qt::endl;
        // The first question is shown, and so has its response row, whether
        // or not it is answered.
        taking.show(1);
        Recorder recorder(taking, out, state.hideScore);
        try {
            for (const GivenAnswer& a : given)
                recorder.record(a);
            if (parser.isSet(answersStdin)) {
                QFile in;
                if (!in.open(stdin, QIODevice::ReadOnly))
                    throw Refusal{in.errorString()};
                while (!in.atEnd()) {
                    QString line = QString::fromUtf8(in.readLine());
                    if (line.endsWith(u'\n'))
                        line.chop(1);
                    if (!line.trimmed().isEmpty())
                        recorder.record(parseAnswer(line));
                }
            }
        } catch (const TimeUp&) {
            printScore(taking.finishAtTimeUp(std::nullopt));
            throw Refusal{QLatin1String(kTimeIsUp) +
                          QStringLiteral(" The answers after that were not recorded.")};
        }

        printScore(taking.finish());
        return 0;
    } catch (const Refusal& r) {
        err << r.message << Qt::endl;
    } catch (const DbError& e) {
        err << e.message() << Qt::endl;
    }
    return 1;
}

} // namespace tobrin::cli
