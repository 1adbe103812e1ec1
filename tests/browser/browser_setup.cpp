// What the browser tests need that no command makes: students in the results
// database and a bank's administration options, written as the student list
// and the options window write them.
//
//   tobrin-browser-setup student DATA_DIR ID [LAST FIRST MI]
//   tobrin-browser-setup options DATA_DIR BANK [--seconds N] [--attempts N] [--hints]
//                                              [--hide-score]
#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "support/TestingData.h"
#include "testing/FileOptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace tobrin;

namespace {

int usage() {
    QTextStream(stderr)
        << "usage: tobrin-browser-setup student DATA_DIR ID [LAST FIRST MI]\n"
           "       tobrin-browser-setup options DATA_DIR BANK [--seconds N] [--attempts N] "
           "[--hints] [--hide-score]\n";
    return 2;
}

int student(const AppPaths& paths, const QStringList& args) {
    if (args.size() != 1 && args.size() != 4)
        return usage();
    Database results = openResults(paths);
    test::TestingData::student(results, args.at(0), args.value(1), args.value(2), args.value(3));
    return 0;
}

int options(const AppPaths& paths, const QStringList& args) {
    if (args.isEmpty())
        return usage();
    // The options window keeps a file's row under its full path.
    const QString bank = QFileInfo(args.at(0)).absoluteFilePath();
    Database fopt = openFileOptions(paths);
    if (!testing::findFileOptions(fopt, bank))
        testing::addFileOptions(fopt, bank);
    testing::FileOptsRow row = *testing::findFileOptions(fopt, bank);
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        bool number = true;
        if (a == QLatin1String("--seconds") && i + 1 < args.size()) {
            row.sSeconds = true;
            row.nbrSec = args.at(++i).toInt(&number);
        } else if (a == QLatin1String("--attempts") && i + 1 < args.size()) {
            row.nAttempts = true;
            row.nbrAtt = args.at(++i).toInt(&number);
        } else if (a == QLatin1String("--hints")) {
            row.sHints = true;
        } else if (a == QLatin1String("--hide-score")) {
            row.sScore = true;
        } else {
            return usage();
        }
        if (!number)
            return usage();
    }
    testing::saveFileOptions(fopt, row);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tobrin"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    try {
        AppPaths paths = AppPaths::standard(args.at(1));
        chooseResultsServer(paths);
        const QStringList rest = args.mid(2);
        if (args.at(0) == QLatin1String("student"))
            return student(paths, rest);
        if (args.at(0) == QLatin1String("options"))
            return options(paths, rest);
        return usage();
    } catch (const DbError& e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
}
