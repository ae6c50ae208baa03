#pragma once

#include "core/Clock.h"
#include "core/ShapePause.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

class AppDatabase;
class ElectricSyncMonitor;
class RequestBuilder;
class ShapeSyncActor;
class ShapeSyncTask;
class TokenProvider;

// Starts and stops the shape syncs of the signed-in account and hands screens its database: the
// eight list shapes while an account is bound, detail and notebook shapes while screens show
// them. Main thread only.
class ShapeSyncManager : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    // What the actors are given besides the binding; tests replace the clock, pauses and monitor.
    struct Options {
        const Clock* clock = &Clock::system();
        ShapePause pause = pauseOnTimer;
        ElectricSyncMonitor* monitor = nullptr;
    };

    static constexpr char appSchemaVersion[] = "8";

    ShapeSyncManager();
    explicit ShapeSyncManager(Options options);
    ~ShapeSyncManager() override;

    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    const std::map<QString, std::shared_ptr<ShapeSyncTask>>& syncTasks() const { return syncTasks_; }
    const std::map<QString, std::shared_ptr<ShapeSyncTask>>& detailTasks() const { return detailTasks_; }
    std::optional<Timestamp> listShapesLaunchedAt() const { return listShapesLaunchedAt_; }

    // Binds the account and starts its list shapes, stopping everything first if list shapes run.
    void setDatabase(std::shared_ptr<AppDatabase> database, std::shared_ptr<RequestBuilder> requestBuilder,
                     std::shared_ptr<TokenProvider> tokenProvider);
    // Cancels every sync and drops the binding and the detail bookkeeping. Does not wait.
    void stopAll();
    // Runs the event loop until every cancelled sync has returned (bounded), so that the database
    // can be closed under none of them.
    void waitForStoppedSyncs();
    void restartListShapes();
    void relaunchListShapesIfStale(std::chrono::seconds olderThan);

    void startDetailSync(const QString& table, const QString& value, const QString& column = QStringLiteral("id"),
                         Callback onCaughtUp = {}, bool force = false);
    void stopDetailSync(const QString& table, const QString& value, const QString& column = QStringLiteral("id"));
    void forceDetailRefetch(const QString& table, const QString& value, const QString& marker,
                            const QString& column = QStringLiteral("id"));
    void clearForcedDetailRefetch(const QString& table, const QString& value, const QString& column = QStringLiteral("id"));
    // The notebook cells callback is called where the actor runs, once, at its first catch-up.
    void startNotebookSync(const QString& assetId, Callback onCellsCaughtUp = {});
    void stopNotebookSync(const QString& assetId);

    static QString detailShapeKey(const QString& table, const QString& column, const QString& value);
    static QString notebookShapeKey(const QString& table, const QString& assetId);
    // "column" = 'value', with quotes inside doubled.
    static QString whereEquals(const QString& column, const QString& value);

signals:
    void databaseChanged();
    void syncTasksChanged();

private:
    struct ActorSpec;

    std::shared_ptr<ShapeSyncActor> makeActor(ActorSpec spec) const;
    void startListShapes();
    void cancelListShapes();
    void markDetailCaughtUp(const QString& key);
    bool detailNeedsRefetch(const QString& table, const QString& value) const;
    void keepStopping(const std::shared_ptr<ShapeSyncTask>& task);

    Options options_;
    std::map<QString, std::shared_ptr<ShapeSyncTask>> syncTasks_;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<RequestBuilder> requestBuilder_;
    std::shared_ptr<TokenProvider> tokenProvider_;
    std::map<QString, std::shared_ptr<ShapeSyncTask>> detailTasks_;
    std::set<QString> detailCaughtUpKeys_;
    std::map<QString, std::vector<Callback>> detailCaughtUpWaiters_;
    std::map<QString, QString> forcedDetailRefetches_;
    std::optional<Timestamp> listShapesLaunchedAt_;
    std::vector<std::shared_ptr<ShapeSyncTask>> stopping_;
};

} // namespace keldra
