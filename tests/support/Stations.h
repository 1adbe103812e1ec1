#pragma once

#include "data/AppPaths.h"
#include "data/DbError.h"
#include "testing/ResultsStore.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

namespace tobrin::test {

// Stations working on the same results at once: `work(store, station)` runs
// on `stations` threads, each with a ResultsStore (a connection) of its own,
// all starting when every store is open. Returns each station's DbError text,
// empty for a station that finished.
inline QStringList runStations(const AppPaths& paths, int stations,
                               const std::function<void(testing::ResultsStore&, int)>& work) {
    std::atomic<int> ready{0};
    QStringList failures(stations);
    QList<QThread*> threads;
    for (int s = 0; s < stations; ++s) {
        threads << QThread::create([&, s] {
            try {
                testing::ResultsStore store(paths);
                ++ready;
                while (ready < stations)
                    QThread::yieldCurrentThread();
                work(store, s);
            } catch (const DbError& e) {
                failures[s] = e.message();
                ++ready; // the others do not wait for a station that never opened
            }
        });
        threads.last()->start();
    }
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    return failures;
}

} // namespace tobrin::test
