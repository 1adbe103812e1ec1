#include "support/ResultsEngine.h"

#include "data/DbError.h"
#include "data/Schema.h"
#include "support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tobrin::test {

namespace {

Engine g_engine = Engine::Sqlite;

// The cluster lives from its first use to the end of runOnEachEngine(), so that
// it stops while the application object still exists.
std::unique_ptr<PgCluster> g_cluster;
QString g_clusterFailure;
std::mutex g_clusterMutex;
int g_databases = 0;

const QString kTemplate = QStringLiteral("tobrin_results_template");

// The cluster's connection string with another database.
QString withDatabase(const PgCluster& cluster, const QString& name) {
    QString conn = cluster.connectionString();
    conn.replace(QRegularExpression(QStringLiteral("dbname=\\S+")),
                 QStringLiteral("dbname=") + name);
    return conn;
}

// Lets the throw-away cluster skip the disk flushes that only guard against a
// machine that stops, and makes the template that every fresh database copies.
void prepare(PgCluster& cluster) {
    Database admin = Database::openServer(cluster.connectionString());
    admin.exec(QStringLiteral("ALTER SYSTEM SET fsync = off"));
    admin.exec(QStringLiteral("ALTER SYSTEM SET synchronous_commit = off"));
    admin.exec(QStringLiteral("SELECT pg_reload_conf()"));
    // A database name cannot be a bound parameter; these are fixed names.
    admin.exec(QStringLiteral("CREATE DATABASE ") + kTemplate);
    Database schema = Database::openServer(withDatabase(cluster, kTemplate));
    createServerSchema(schema);
}

} // namespace

Engine resultsEngine() {
    return g_engine;
}

QString engineName(Engine engine) {
    return engine == Engine::Postgres ? QStringLiteral("server") : QStringLiteral("files");
}

PgCluster& sharedCluster() {
    const std::lock_guard<std::mutex> lock(g_clusterMutex);
    if (!g_cluster && g_clusterFailure.isEmpty()) {
        QString why;
        std::unique_ptr<PgCluster> started = PgCluster::start(&why);
        if (started) {
            try {
                prepare(*started);
                g_cluster = std::move(started);
            } catch (const DbError& e) {
                why = QStringLiteral("Could not prepare the cluster: ") + e.message();
            }
        }
        if (!g_cluster)
            g_clusterFailure = QStringLiteral("The PostgreSQL test cluster did not start: ") + why;
    }
    if (!g_cluster)
        throw std::runtime_error(g_clusterFailure.toStdString());
    return *g_cluster;
}

QString freshServerDatabase() {
    PgCluster& cluster = sharedCluster();
    QString name;
    {
        const std::lock_guard<std::mutex> lock(g_clusterMutex);
        name = QStringLiteral("tobrin_%1").arg(++g_databases);
    }
    Database admin = Database::openServer(cluster.connectionString());
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, kTemplate));
    return withDatabase(cluster, name);
}

void placeResults(AppPaths& paths) {
    if (g_engine != Engine::Postgres) {
        paths.resultsServer.clear();
        return;
    }
    paths.resultsServer = freshServerDatabase();
    for (const QString& file : {paths.resultsDb(), paths.fileOptionsDb()}) {
        if (QFile::exists(file) && !QFile::remove(file))
            throw std::runtime_error(
                QStringLiteral("Could not remove %1 for the server pass").arg(file).toStdString());
    }
}

AppPaths newResultsPlace(const QString& dataDir) {
    AppPaths paths;
    paths.dataDir = dataDir;
    if (!QDir().mkpath(dataDir))
        throw std::runtime_error(
            QStringLiteral("Could not make the folder %1").arg(dataDir).toStdString());
    if (g_engine == Engine::Postgres) {
        paths.resultsServer = freshServerDatabase();
        return paths;
    }
    createDatabaseFile(paths.resultsDb(), SchemaKind::Results);
    createDatabaseFile(paths.fileOptionsDb(), SchemaKind::FileOptions);
    return paths;
}

int runOnEachEngine(QObject& test, int argc, char** argv) {
    // Takes "-engine NAME" out of the arguments; QTest reads the rest.
    std::vector<char*> args(argv, argv + argc);
    std::vector<Engine> engines{Engine::Sqlite, Engine::Postgres};
    for (size_t i = 1; i < args.size(); ++i) {
        if (std::strcmp(args[i], "-engine") != 0)
            continue;
        const QString wanted =
            i + 1 < args.size() ? QString::fromLocal8Bit(args[i + 1]) : QString();
        if (wanted == engineName(Engine::Sqlite))
            engines = {Engine::Sqlite};
        else if (wanted == engineName(Engine::Postgres))
            engines = {Engine::Postgres};
        else {
            std::fprintf(stderr, "-engine takes \"files\" or \"server\"\n");
            return 1;
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }

    int failedPasses = 0;
    for (Engine engine : engines) {
        g_engine = engine;
        std::printf("********* Results on %s: %s *********\n", qPrintable(engineName(engine)),
                    engine == Engine::Postgres ? "a PostgreSQL server"
                                               : "tbstudnt.sdb and FOpt.sdb");
        std::fflush(stdout);
        int failed = 0;
        if (engine == Engine::Postgres) {
            // Missing server programs or driver fail the pass; they never skip it.
            try {
                sharedCluster();
            } catch (const std::runtime_error& e) {
                std::printf("FAIL!  : %s\n", e.what());
                failed = 1;
            }
        }
        if (failed == 0) {
            // QTest ends the run at an exception a test did not catch and passes it on;
            // the pass fails with the exception's text, and the other pass still runs.
            try {
                failed = QTest::qExec(&test, static_cast<int>(args.size()), args.data());
            } catch (const std::exception& e) {
                std::printf("FAIL!  : the run stopped at this error: %s\n", e.what());
                failed = 1;
            }
        }
        std::printf("********* Results on %s: %s *********\n", qPrintable(engineName(engine)),
                    failed == 0 ? "passed" : "FAILED");
        std::fflush(stdout);
        if (failed != 0)
            ++failedPasses;
    }
    g_engine = Engine::Sqlite;
    g_cluster.reset();
    return failedPasses;
}

} // namespace tobrin::test
