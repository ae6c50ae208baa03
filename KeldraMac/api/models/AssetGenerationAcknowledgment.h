#pragma once

#include "WorkflowStartAcknowledgment.h"

#include <optional>

namespace keldra {

// The backend took on a generation: the asset being written, the codebase workflow when one was
// started, and whether the stream already reported the asset finished, so there is nothing to follow.
struct AssetGenerationAcknowledgment {
    QString assetID;
    std::optional<WorkflowStartAcknowledgment> workflow;
    bool alreadyFinished = false;

    bool operator==(const AssetGenerationAcknowledgment&) const = default;
};

} // namespace keldra
