#pragma once

#include "codebase/RemoteRunWatching.h"

#include <functional>
#include <map>
#include <memory>

namespace SQLite {
class Database;
}

namespace keldra {

class ElectricAssetRunObserver;
class ShapeSyncManager;

// Follows each asset with one row observer and one live sync of its row, on the database open
// when the watch began; with no database open nothing is followed. Main thread only.
class SyncedRemoteRunWatcher final : public RemoteRunWatching {
public:
    // The account's sync manager; none before the program has one.
    explicit SyncedRemoteRunWatcher(std::function<std::shared_ptr<ShapeSyncManager>()> sync);
    ~SyncedRemoteRunWatcher() override;

    void watch(const QString& assetID, std::function<void(AssetRunUpdate)> onUpdate) override;
    void stopWatching(const QString& assetID) override;
    std::optional<QString> activeAssetID(const QString& taskID, const QString& actionID) const override;
    // The same lookup on a read the caller opened; throws the database's errors.
    static std::optional<QString> activeAssetIDIn(SQLite::Database& db, const QString& taskID, const QString& actionID);

    bool isWatching(const QString& assetID) const { return observers_.contains(assetID); }

private:
    std::function<std::shared_ptr<ShapeSyncManager>()> sync_;
    std::map<QString, std::unique_ptr<ElectricAssetRunObserver>> observers_;
};

} // namespace keldra
