#include "codebase/SyncedRemoteRunWatcher.h"

#include "storage/AppDatabase.h"
#include "storage/CachedStatement.h"
#include "storage/DatabasePool.h"
#include "sync/ElectricAssetRunObserver.h"
#include "sync/ShapeSyncManager.h"

#include <QTimer>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

SyncedRemoteRunWatcher::SyncedRemoteRunWatcher(std::function<std::shared_ptr<ShapeSyncManager>()> sync)
    : sync_(std::move(sync))
{
}

SyncedRemoteRunWatcher::~SyncedRemoteRunWatcher() = default;

void SyncedRemoteRunWatcher::watch(const QString& assetID, std::function<void(AssetRunUpdate)> onUpdate)
{
    stopWatching(assetID);
    const std::shared_ptr<ShapeSyncManager> sync = sync_ ? sync_() : nullptr;
    if (!sync || !sync->database())
        return;
    auto observer = std::make_unique<ElectricAssetRunObserver>(sync->database(), sync);
    observer->observe(assetID, std::move(onUpdate));
    observers_[assetID] = std::move(observer);
}

void SyncedRemoteRunWatcher::stopWatching(const QString& assetID)
{
    const auto found = observers_.find(assetID);
    if (found == observers_.end())
        return;
    std::shared_ptr<ElectricAssetRunObserver> observer = std::move(found->second);
    observers_.erase(found);
    observer->stopObserving(assetID);
    // The observer may be the one reporting right now: it goes once its report has returned.
    QTimer::singleShot(0, [observer = std::move(observer)] {});
}

// One short read on the calling thread; a failed read counts as no run.
std::optional<QString> SyncedRemoteRunWatcher::activeAssetIDIn(SQLite::Database& db, const QString& taskID,
                                                               const QString& actionID)
{
    // Asked each time a plan step shows: preparing it cost far more than running it.
    CachedStatement query(db, "SELECT id FROM asset\n"
                              "WHERE taskId = ? AND actionId = ? AND deletedAt IS NULL AND processingStatus IN "
                              "('pending', 'processing')\n"
                              "ORDER BY createdAt DESC LIMIT 1");
    query->bind(1, taskID.toStdString());
    query->bind(2, actionID.toStdString());
    if (!query->executeStep())
        return std::nullopt;
    return QString::fromStdString(query->getColumn(0).getString());
}

std::optional<QString> SyncedRemoteRunWatcher::activeAssetID(const QString& taskID, const QString& actionID) const
{
    const std::shared_ptr<ShapeSyncManager> sync = sync_ ? sync_() : nullptr;
    if (!sync || !sync->database())
        return std::nullopt;
    try {
        return sync->database()->dbQueue()->read(
            [&](SQLite::Database& db) { return activeAssetIDIn(db, taskID, actionID); });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
