/*
 * Creates databases from SQL scripts built into the program as Qt resources, and marks and
 * recognises its own SQLite files. createDatabaseFile() builds a new file under a scratch path and
 * puts it in place once it is complete; createServerSchema() fills an empty server database. Both
 * cut the script into statements first and pass them to exec() one at a time.
 */
#include "data/Schema.h"

#include "data/Database.h"
#include "data/ScratchFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cstring>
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
        throw DbError(
            QStringLiteral("The built-in schema \"%1\" is missing.").arg(QLatin1String(name)));
    return QString::fromUtf8(f.readAll());
}

// Reads the raw header without opening a database. Any failure counts as no: a missing file, a
// symbolic link (O_NOFOLLOW), or fewer than 72 bytes.
bool carriesApplicationId(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    // SQLite keeps the application id as four big-endian bytes at offset 68, so 72 bytes reach
    // just to its end.
    std::array<unsigned char, 72> header{};
    const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    static const char kMagic[] = "SQLite format 3"; // with its closing zero: 16 bytes
    return got == ssize_t(header.size()) &&
           std::memcmp(header.data(), kMagic, sizeof kMagic) == 0 &&
           qFromBigEndian<quint32>(header.data() + 68) == kApplicationId;
}

void markAsOurs(const Database& db) {
    // SQLite treats the id as a signed 32-bit number, so one above 0x7FFFFFFF reads back negative;
    // the cast makes both sides agree. An id already in place is not written again.
    if (db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong() != qint32(kApplicationId))
        db.exec(QStringLiteral("PRAGMA application_id = %1").arg(qint32(kApplicationId)));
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
        // A ";" in mid-line does not split: "a; b;" on one line goes out as a single statement.
        if (trimmed.endsWith(QLatin1Char(';'))) {
            out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

} // namespace

void createDatabaseFile(const QString& path, SchemaKind kind) {
    const QFileInfo target(path);
    // exists() follows links and is false for one whose target is missing, so links are asked for
    // separately.
    if (target.exists() || target.isSymLink())
        throw DbError(QStringLiteral("Cannot create \"%1\": the file already exists.").arg(path));
    // Loaded before the scratch file is made, so a missing script fails with nothing created.
    const QString script = schemaScript(kind);
    ScratchFile scratch(path, ScratchFile::Kind::NewFile);
    {
        // The inner block ends the life of this Database before putInPlace() moves the file it was
        // opened on.
        Database db =
            Database::open(scratch.path(), kind == SchemaKind::QuestionBank ? DbKind::QuestionBank
                                                                            : DbKind::Shared);
        db.write([&] {
            markAsOurs(db);
            for (const QString& stmt : statements(script))
                db.exec(stmt);
        });
        // A shared database leaves WAL mode here so that the new file is whole
        // before it is renamed; it goes back to WAL when next opened.
        db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    scratch.putInPlace();
}

// Lower case, the form to which PostgreSQL folds names that are not quoted.
QStringList serverTables() {
    return {QStringLiteral("student"), QStringLiteral("test"), QStringLiteral("response"),
            QStringLiteral("fileopts")};
}

void createServerSchema(Database& server) {
    QFile f(QStringLiteral(":/data/schema/server.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The built-in schema \"server\" is missing."));
    const QString script = QString::fromUtf8(f.readAll());
    server.write([&] {
        // Looked up inside write() and ahead of the first statement, so nothing of the script runs
        // on a database that already holds a table.
        const QStringList present = server.tables();
        if (!present.isEmpty())
            throw DbError(QStringLiteral("The database of the results server \"%1\" is not "
                                         "empty (it holds %2): Tobrin makes its tables only in "
                                         "an empty database.")
                              .arg(server.path(), present.join(QStringLiteral(", "))));
        for (const QString& stmt : statements(script))
            server.exec(stmt);
    });
}

} // namespace tobrin
