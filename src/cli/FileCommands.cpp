#include "FileCommands.h"

#include "data/AppPaths.h"
#include "data/DbError.h"
#include "fileutil/Backup.h"
#include "fileutil/CsvImport.h"
#include "fileutil/TestCopy.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace tobrin::cli {

namespace {

struct Usage {
    const char* command;
    int operands;
    const char* text;
};
constexpr Usage kUsages[] = {
    {"import", 2, "usage: tobrin-cli import CSV NAME [--data-dir DIR]"},
    {"backup", 2, "usage: tobrin-cli backup FILE TARGET [--overwrite]"},
    {"compact", 1, "usage: tobrin-cli compact FILE"},
    {"copy-test", 3, "usage: tobrin-cli copy-test SOURCE.tbd TEST DEST.tbd [--data-dir DIR]"},
};

const Usage* usageOf(const QString& command) {
    for (const Usage& u : kUsages)
        if (command == QLatin1String(u.command))
            return &u;
    return nullptr;
}

int run(const QString& command, const QStringList& ops, const AppPaths& paths, bool overwrite,
        QTextStream& out) {
    if (command == QLatin1String("import")) {
        const fileutil::ImportResult r = fileutil::importCsv(paths, ops.at(0), ops.at(1));
        out << "imported " << r.questions << " questions into " << r.path << '\n';
        if (r.lastQuestionShort)
            out << "note: the last question was short; its missing fields are empty\n";
        if (r.droppedValues > 0)
            out << "note: " << r.droppedValues
                << " values too long for their field were left out\n";
        return 0;
    }
    if (command == QLatin1String("backup")) {
        const QString& target = ops.at(1);
        const QFileInfo info(target);
        if (info.exists() || info.isSymLink()) {
            if (!overwrite)
                throw fileutil::Refused(
                    QStringLiteral("\"%1\" already exists; give --overwrite to replace it.")
                        .arg(target));
            fileutil::backupOver(ops.at(0), target);
        } else {
            fileutil::backupToNew(ops.at(0), target);
        }
        out << fileutil::kBackupComplete << '\n';
        return 0;
    }
    if (command == QLatin1String("compact")) {
        const fileutil::CompactResult r = fileutil::compactInPlace(ops.at(0));
        if (!r.keptScratch.isEmpty())
            out << "note: a copy left by an earlier compaction was kept as " << r.keptScratch
                << '\n';
        out << fileutil::kCompactComplete << '\n';
        return 0;
    }
    // copy-test
    const QString& dest = ops.at(2);
    const bool exists = QFileInfo::exists(dest) || QFileInfo(dest).isSymLink();
    const fileutil::CopyResult r =
        exists ? fileutil::copyTest(ops.at(0), ops.at(1), dest)
               : fileutil::copyTestToNewFile(ops.at(0), ops.at(1), paths.templateShell(), dest);
    out << "copied " << r.questions << " questions (DBQ " << r.firstDbq << " to " << r.lastDbq
        << ") into " << dest << '\n';
    return 0;
}

} // namespace

bool isFileCommand(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data-dir"))
            ++i;
        else if (!a.startsWith(u'-'))
            return usageOf(a) != nullptr;
    }
    return false;
}

int runFileCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("File jobs: import, backup, compact, copy-test."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Use DIR as the application directory."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QStringLiteral("backup: replace an existing TARGET."));
    parser.addOptions({dataDir, overwrite});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The job."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const Usage* usage = usageOf(command);
    if (!usage || args.size() != usage->operands + 1) {
        err << (usage ? usage->text : "unknown command") << '\n';
        return 2;
    }
    if (parser.isSet(overwrite) && command != QLatin1String("backup")) {
        err << usage->text << '\n';
        return 2;
    }
    try {
        return run(command, args.mid(1), AppPaths::standard(parser.value(dataDir)),
                   parser.isSet(overwrite), out);
    } catch (const DbError& e) {
        out.flush();
        err << e.message() << '\n';
        return 1;
    }
}

} // namespace tobrin::cli
