#include "sync/ElectricAssetRunObserver.h"

#include "core/JsonCoder.h"
#include "sync/ProcessingStatusObserver.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {

namespace {

const QString assetTable = QStringLiteral("asset");

} // namespace

ElectricAssetRunObserver::ElectricAssetRunObserver(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<ShapeSyncManager> sync)
    : database_(std::move(database)), sync_(std::move(sync))
{
}

ElectricAssetRunObserver::~ElectricAssetRunObserver() = default;

void ElectricAssetRunObserver::observe(const QString& assetId, std::function<void(AssetRunUpdate)> onUpdate)
{
    stopObserving(assetId);
    auto observer = std::make_unique<ProcessingStatusObserver>(database_, assetTable);
    ProcessingStatusObserver& started = *observer;
    observers_[assetId] = std::move(observer);
    sync_->startDetailSync(assetTable, assetId, QStringLiteral("id"), {}, false);
    started.start(assetId, [onUpdate = std::move(onUpdate)](ProcessingStatusChange change) -> QCoro::Task<void> {
        onUpdate(AssetRunUpdate{change.status, workflowProgressFromText(change.progress)});
        co_return;
    });
}

void ElectricAssetRunObserver::stopObserving(const QString& assetId)
{
    const auto found = observers_.find(assetId);
    if (found == observers_.end())
        return;
    const std::unique_ptr<ProcessingStatusObserver> observer = std::move(found->second);
    observers_.erase(found);
    observer->stop();
    sync_->stopDetailSync(assetTable, assetId, QStringLiteral("id"));
}

} // namespace keldra
