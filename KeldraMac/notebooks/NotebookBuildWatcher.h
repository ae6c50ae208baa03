#pragma once

#include "core/ShapePause.h"
#include "notebooks/NotebookDependencies.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <stop_token>

namespace SQLite {
class Database;
}

namespace keldra {

class AppDatabase;
class Bound;
class SandcellService;

// Serves, for the life of the program, the notebook builds the backend asks this computer to run:
// it watches the local asset rows for notebooks whose build waits or runs, opens each in the
// Sandcell service with its rows syncing and its machine marked busy, and ends that once the build
// no longer waits or runs. A watch stays on the database it began with and ends as soon as the
// account's database is dropped, before its pool closes; while none is open it looks again every
// two seconds. Main thread only.
class NotebookBuildWatcher : public QObject {
    Q_OBJECT

public:
    using Dependencies = NotebookDependencies;

    // Asset id to title.
    using Builds = std::map<QString, QString>;

    static constexpr std::chrono::seconds lookAgainAfter{2};

    static NotebookBuildWatcher& shared();
    explicit NotebookBuildWatcher(SandcellService& service, ShapePause pause = pauseOnTimer);
    ~NotebookBuildWatcher() override;

    // Starts the watch loop, or restarts it after ending every build served so far.
    void start(Dependencies deps);
    // The builds this computer serves now. Kept over a sign-out: a build ends when a later result
    // lacks it.
    const Builds& serving() const { return serving_; }
    // A watch is observing a database now.
    bool isWatching() const { return watching_; }

    // The notebooks whose build waits or runs, with their titles. Throws the database's error.
    static Builds fetchBuilds(SQLite::Database& db);

private:
    QCoro::Task<void> loop(Bound bound, Dependencies deps, std::shared_ptr<std::stop_source> stop);
    QCoro::Task<void> watch(Dependencies deps, std::shared_ptr<AppDatabase> database,
                            std::shared_ptr<std::stop_source> stop);
    void apply(const Builds& builds, const Dependencies& deps, const std::shared_ptr<AppDatabase>& database);
    void serve(const QString& id, const QString& title, const Dependencies& deps,
               const std::shared_ptr<AppDatabase>& database);
    void endServing(const QString& id, const Dependencies& deps);

    SandcellService& service_;
    ShapePause pause_;
    std::shared_ptr<std::stop_source> task_;
    Builds serving_;
    bool watching_ = false;
};

} // namespace keldra
