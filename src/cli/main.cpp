// tobrin-cli: headless companion of the Tobrin desktop program.
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "exams/TestCatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// tobrin-cli tests FILE.tbd: the tests of a question bank, one a line: the
// name, a TAB and its number of questions. The file is only read.
static int listTests(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 2) {
        err << "usage: tobrin-cli tests FILE.tbd\n";
        return 2;
    }
    try {
        const tobrin::Database db =
            tobrin::Database::open(args.at(1), tobrin::DbKind::QuestionBank, true);
        for (const char* table : {"Question", "Test", "QTest"})
            if (!db.hasTable(QLatin1String(table)))
                throw tobrin::DbError(
                    QStringLiteral("\"%1\" is not a question-bank file: it has no %2 table.")
                        .arg(args.at(1), QLatin1String(table)));
        for (const tobrin::exams::TestSummary& test : tobrin::exams::testSummaries(db))
            out << test.name << '\t' << test.questions << '\n';
        return 0;
    } catch (const tobrin::DbError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tobrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOBRIN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tobrin command-line companion."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Use DIR as the application directory."),
                                     QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init: create the application directory's files."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.value(0) == QLatin1String("tests"))
        return listTests(args, out, err);
    if (args.value(0) != QLatin1String("init")) {
        parser.showHelp(2);
    }
    try {
        const auto paths = tobrin::AppPaths::standard(parser.value(dataDir));
        const QStringList created = tobrin::bootstrapAppDirectory(paths);
        for (const QString& p : created)
            out << "created " << p << '\n';
        out << "application directory: " << paths.dataDir << '\n';
        return 0;
    } catch (const tobrin::DbError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
