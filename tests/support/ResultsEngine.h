#pragma once

#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"

#include <QObject>
#include <QString>

#include <QtTest>

namespace tobrin::test {

class PgCluster;

// The results and testing tests run their whole test object once per engine:
// first with the results and file options in the files of the application
// directory, then on a PostgreSQL server. The fixtures ask here where to put
// them, so one source serves both passes.
//
// Outside runOnEachEngine() (the window tests, say) the engine is always the files.

Engine resultsEngine();
inline bool resultsOnTestServer() {
    return resultsEngine() == Engine::Postgres;
}
// "files" or "server", as printed before each pass and taken by -engine.
QString engineName(Engine engine);

// The one throw-away cluster of this process, started at its first use.
// Throws std::runtime_error with the reason when it cannot start (a missing
// server package or driver is a failure, never a skip).
PgCluster& sharedCluster();

// A new database on the shared cluster holding the results and file-options
// tables and nothing else; returns its connection string. Throws as above.
QString freshServerDatabase();

// Puts the results where the current pass keeps them. On the server pass
// `paths.resultsServer` names a fresh server database, and the files
// tbstudnt.sdb and FOpt.sdb are removed from `paths.dataDir`, so that code that
// still opens the files instead of the server fails instead of passing unseen.
// On the files pass nothing changes.
void placeResults(AppPaths& paths);

// Application paths whose data folder `dataDir` (made here) holds new, empty
// results and file-options files on the files pass; on the server pass they
// name a fresh server database instead. Open with openResults(paths).
AppPaths newResultsPlace(const QString& dataDir);

// Runs `test` with QTest::qExec once per engine, printing which before each
// pass, and returns the number of failed passes (0 when all passed). Besides
// QTest's own options it takes "-engine files" or "-engine server" to run one
// pass only.
int runOnEachEngine(QObject& test, int argc, char** argv);

} // namespace tobrin::test

// In place of QTEST_GUILESS_MAIN and QTEST_MAIN, for a test that runs once per engine.
#define TOBRIN_TEST_MAIN_ON_EACH_ENGINE_WITH(TestObject, ...)                                      \
    int main(int argc, char* argv[]) {                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return tobrin::test::runOnEachEngine(tc, argc, argv);                                      \
    }
#define TOBRIN_TEST_MAIN_ON_EACH_ENGINE(TestObject)                                                \
    TOBRIN_TEST_MAIN_ON_EACH_ENGINE_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
// For the tests that lay out text or pictures (they need the GUI application).
#define TOBRIN_GUI_TEST_MAIN_ON_EACH_ENGINE(TestObject)                                            \
    TOBRIN_TEST_MAIN_ON_EACH_ENGINE_WITH(TestObject, QTEST_MAIN_SETUP())

