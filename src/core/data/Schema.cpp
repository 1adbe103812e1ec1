#include "data/Schema.h"

#include "data/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace tobrin {

QString schemaScript(SchemaKind kind) {
    const char* name = "questionbank";
    if (kind == SchemaKind::Results)
        name = "results";
    else if (kind == SchemaKind::FileOptions)
        name = "fileoptions";
    QFile f(QStringLiteral(":/data/schema/%1.sql").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The built-in schema \"%1\" is missing.").arg(QLatin1String(name)));
    return QString::fromUtf8(f.readAll());
}

namespace {

// Splits a schema script into statements. The scripts are our own: statements
// end with ";" at the end of a line and "--" starts a comment line.
QStringList statements(const QString& script) {
    QStringList out;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void createDatabaseFile(const QString& path, SchemaKind kind) {
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        throw DbError(QStringLiteral("Cannot create \"%1\": the file already exists.").arg(path));
    const QString script = schemaScript(kind);
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate(), 8,
                                                       16, QLatin1Char('0'));
    QFile empty(temp);
    if (!empty.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(path, empty.errorString()));
    empty.close();
    try {
        {
            Database db = Database::open(temp, kind == SchemaKind::QuestionBank ? DbKind::QuestionBank
                                                                                 : DbKind::Shared);
            db.write([&] {
                for (const QString& stmt : statements(script))
                    db.exec(stmt);
            });
            // A shared database leaves WAL mode here so that the new file is whole
            // before it is renamed; it goes back to WAL when next opened.
            db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        syncFile(temp);
        QFile done(temp);
        if (!done.rename(path))
            throw DbError(QStringLiteral("Cannot create \"%1\": %2").arg(path, done.errorString()));
        syncFile(target.absolutePath());
    } catch (...) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(temp + QLatin1String(suffix));
        throw;
    }
}

} // namespace tobrin
