#pragma once

#include "data/Database.h"
#include "support/PgCluster.h"
#include "support/ResultsEngine.h"

#include <QAtomicInt>
#include <QString>

namespace tobrin::test {

// A new database without any table on the process's shared cluster, for the
// jobs that make the tables or must refuse a database without them. Returns
// its connection string. Throws as sharedCluster() does.
inline QString emptyServerDatabase() {
    static QAtomicInt made;
    PgCluster& cluster = sharedCluster();
    const QString name = QStringLiteral("empty_%1").arg(made.fetchAndAddOrdered(1) + 1);
    Database::openServer(cluster.connectionString())
        .exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    QString conn = cluster.connectionString();
    conn.replace(QStringLiteral("dbname=") + cluster.databaseName(),
                 QStringLiteral("dbname=") + name);
    return conn;
}

} // namespace tobrin::test
