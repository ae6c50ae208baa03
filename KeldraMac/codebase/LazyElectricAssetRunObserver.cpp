/*
 * Forwards run observation to an inner observer that is built on first use, once the sync manager
 * has a database open. A switch of database drops the inner observer and the database together, so
 * the next observe call builds both again.
 */
#include "codebase/LazyElectricAssetRunObserver.h"

#include "sync/DatabaseSwitchWatch.h"
#include "sync/ElectricAssetRunObserver.h"
#include "sync/ShapeSyncManager.h"

namespace keldra {

LazyElectricAssetRunObserver::LazyElectricAssetRunObserver(std::function<std::shared_ptr<ShapeSyncManager>()> sync)
    : sync_(std::move(sync))
{
}

// Defined here because the unique pointers need the complete types that the header merely
// declares.
LazyElectricAssetRunObserver::~LazyElectricAssetRunObserver() = default;

// The watch calls back once; the one that called stays until the next observer replaces it.
bool LazyElectricAssetRunObserver::makeInner()
{
    if (inner_)
        return true;
    const std::shared_ptr<ShapeSyncManager> sync = sync_ ? sync_() : nullptr;
    if (!sync || !sync->database())
        return false;
    database_ = sync->database();
    inner_ = std::make_unique<ElectricAssetRunObserver>(database_, sync);
    watch_ = std::make_unique<DatabaseSwitchWatch>(*sync, database_, [this] {
        inner_.reset();
        database_.reset();
    });
    return true;
}

void LazyElectricAssetRunObserver::observe(const QString& assetId, std::function<void(AssetRunUpdate)> onUpdate)
{
    // With no database open the request is dropped, not queued, so the caller has to observe again
    // later.
    if (makeInner())
        inner_->observe(assetId, std::move(onUpdate));
}

void LazyElectricAssetRunObserver::stopObserving(const QString& assetId)
{
    if (inner_)
        inner_->stopObserving(assetId);
}

} // namespace keldra
