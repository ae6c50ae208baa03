#pragma once

#include "core/HeapOptional.h"
#include "core/Timestamp.h"
#include "work/WorkRecordProgress.h"

#include <QString>

#include <optional>

namespace keldra {

// The newest message of an asset's conversation that the user did not send.
struct WorkMessage {
    std::optional<QString> processingStatus;
    // Held apart, as an asset's is.
    HeapOptional<WorkRecordProgress> progress;
    // The distant past when unreadable.
    Timestamp updatedAt = Timestamp::min();

    bool operator==(const WorkMessage&) const = default;
};

} // namespace keldra
