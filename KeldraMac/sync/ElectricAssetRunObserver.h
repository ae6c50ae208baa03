#pragma once

#include "sync/AssetRunObserving.h"

#include <map>
#include <memory>

namespace keldra {

class AppDatabase;
class ProcessingStatusObserver;
class ShapeSyncManager;

// Follows an asset's run by keeping its row synced (a detail shape) and watching the row's
// processing status and progress. Main thread only.
class ElectricAssetRunObserver final : public AssetRunObserving {
public:
    ElectricAssetRunObserver(std::shared_ptr<AppDatabase> database, std::shared_ptr<ShapeSyncManager> sync);
    ~ElectricAssetRunObserver() override;

    void observe(const QString& assetId, std::function<void(AssetRunUpdate)> onUpdate) override;
    void stopObserving(const QString& assetId) override;

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ShapeSyncManager> sync_;
    std::map<QString, std::unique_ptr<ProcessingStatusObserver>> observers_;
};

} // namespace keldra
