#pragma once

#include "CodebaseReadingPayload.h"

namespace keldra {

// A codebase workflow started for an asset on a worker computer, from a "workflow_started" event.
struct WorkflowStartAcknowledgment {
    QString assetID;
    QString workflowID;
    QString designRevision;
    QString workerID;
    CodebaseReadingPayload reading;

    bool operator==(const WorkflowStartAcknowledgment&) const = default;
};

} // namespace keldra
