#pragma once

#include "api/models/WorkflowProgressData.h"

#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// How an asset generation run stands: the asset row's processingStatus and its progress decoded.
struct AssetRunUpdate {
    std::optional<QString> status;
    std::optional<WorkflowProgressData> progress;

    bool operator==(const AssetRunUpdate&) const = default;
};

// Follows asset generation runs for the grounded design side. Main thread only.
class AssetRunObserving {
public:
    virtual ~AssetRunObserving() = default;
    virtual void observe(const QString& assetId, std::function<void(AssetRunUpdate)> onUpdate) = 0;
    virtual void stopObserving(const QString& assetId) = 0;
};

} // namespace keldra
