#pragma once

#include "sync/AssetRunObserving.h"

#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// Follows the run of a design written on another computer through its synced asset row. Main
// thread only; the handler is called on the main thread.
class RemoteRunWatching {
public:
    virtual ~RemoteRunWatching() = default;
    // A second watch of the same asset replaces the first.
    virtual void watch(const QString& assetID, std::function<void(AssetRunUpdate)> onUpdate) = 0;
    virtual void stopWatching(const QString& assetID) = 0;
    // The newest asset of the plan step still pending or processing in the local database.
    virtual std::optional<QString> activeAssetID(const QString& taskID, const QString& actionID) const = 0;
};

} // namespace keldra
