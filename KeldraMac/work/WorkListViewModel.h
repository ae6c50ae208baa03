#pragma once

#include "core/Timestamp.h"
#include "work/WorkInput.h"
#include "work/WorkListSnapshot.h"
#include "work/WorkLocalRuntime.h"
#include "work/WorkSeenReporter.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace keldra {

class AppDatabase;
class DatabasePool;

// The work list of the signed-in account, shared by the sidebar, the work list, its menus and the
// plan screens: follows the local database, the notebooks running here and the clock, and
// publishes the list only when it changed. Main thread.
class WorkListViewModel : public QObject {
    Q_OBJECT

public:
    using LocalRuntime = std::function<WorkLocalRuntime()>;
    using Now = std::function<Timestamp()>;

    // How often the list follows the clock (a row goes quiet after two weeks).
    static constexpr std::chrono::seconds clockInterval{60};

    // Starts nothing. Without a runtime reader nothing runs here; without a clock, the system's.
    explicit WorkListViewModel(std::shared_ptr<AppDatabase> database = nullptr, LocalRuntime localRuntime = {},
                               Now now = {}, QObject* parent = nullptr);
    ~WorkListViewModel() override;

    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    // Binds the model to the account's database and starts following it; the same database again
    // changes nothing, another one replaces it. A failed read ends the following until then.
    void start(std::shared_ptr<AppDatabase> database);
    // Ends the following and the clock; the database and the list stay.
    void stop();
    // Builds the list again from the last input, the runtime and the time, reading no database.
    void rebuild();
    // The runtime reader's source changed; changes in one turn of the event loop give one rebuild.
    void localRuntimeChanged();

    // The current work list.
    const WorkListSnapshot& snapshot() const { return snapshot_; }
    // Notifies only when the list changes.
    void setSnapshot(WorkListSnapshot snapshot);
    // True until the first input has been read.
    bool isLoading() const { return isLoading_; }
    const WorkInput& input() const { return input_; }
    WorkSeenReporter& seenReporter() { return seenReporter_; }

    // Records now as the time the user saw the asset and, when asked, reports it to the server.
    // The list follows from the recorded mark, not from here.
    QCoro::Task<void> markSeen(QString assetId, bool report);
    // Whether the asset's local row is missing or marked deleted. False when it exists undeleted,
    // without a database, or when the read fails, so no tab moves on a read error.
    QCoro::Task<bool> assetIsGone(QString assetId) const;

signals:
    void snapshotChanged();
    void isLoadingChanged();

private:
    struct Observation;

    void startObservation();
    // Follows the work input until cancelled, a read fails or the model goes.
    static QCoro::Task<void> followInput(WorkListViewModel* model, std::shared_ptr<DatabasePool> pool,
                                         std::shared_ptr<Observation> observation);
    void receive(const WorkInput& input);

    std::shared_ptr<AppDatabase> database_;
    LocalRuntime localRuntime_;
    Now now_;
    WorkListSnapshot snapshot_;
    bool isLoading_ = true;
    WorkInput input_;
    std::shared_ptr<Observation> observation_;
    QTimer clock_;
    bool rebuildQueued_ = false;
    WorkSeenReporter seenReporter_;
};

} // namespace keldra
