#pragma once

#include "api/models/MemoryType.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra::memory_type {

// The id of the built-in context pack a memory of this type is captured with ("meeting-notes").
QString contextPackId(MemoryType type);

// The first type whose context pack id is the capture type, exactly; a meeting otherwise.
MemoryType fromCaptureType(const std::optional<QString>& captureType);

// The types a recording may be captured as, in the order of the built-in context packs.
const std::vector<MemoryType>& captureContextPacks();

} // namespace keldra::memory_type
