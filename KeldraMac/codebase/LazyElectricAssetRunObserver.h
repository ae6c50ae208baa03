#pragma once

#include "sync/AssetRunObserving.h"

#include <functional>
#include <memory>

namespace keldra {

class AppDatabase;
class DatabaseSwitchWatch;
class ElectricAssetRunObserver;
class ShapeSyncManager;

// Follows draft runs through the open account's database, made the first time a run is observed
// with a database open: the grounded drafts are set up before any account is. When the account's
// database goes, the observer made on it goes too and the next run is followed on the new one.
// Main thread only.
class LazyElectricAssetRunObserver final : public AssetRunObserving {
public:
    // The program's sync manager, none before the program has started.
    explicit LazyElectricAssetRunObserver(std::function<std::shared_ptr<ShapeSyncManager>()> sync);
    ~LazyElectricAssetRunObserver() override;

    // Where later runs are followed; the runs followed now stay where they are.
    void setSync(std::function<std::shared_ptr<ShapeSyncManager>()> sync) { sync_ = std::move(sync); }

    void observe(const QString& assetId, std::function<void(AssetRunUpdate)> onUpdate) override;
    void stopObserving(const QString& assetId) override;

    // The database the runs are followed on now; none before the first run or after a switch.
    const std::shared_ptr<AppDatabase>& database() const { return database_; }

private:
    bool makeInner();

    std::function<std::shared_ptr<ShapeSyncManager>()> sync_;
    std::shared_ptr<AppDatabase> database_;
    std::unique_ptr<ElectricAssetRunObserver> inner_;
    std::unique_ptr<DatabaseSwitchWatch> watch_;
};

} // namespace keldra
