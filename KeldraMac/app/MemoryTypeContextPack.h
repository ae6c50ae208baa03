#pragma once

#include "api/models/MemoryType.h"

#include <QString>

#include <vector>

namespace keldra::memory_type {

// The id of the built-in context pack a memory of this type is captured with ("meeting-notes").
QString contextPackId(MemoryType type);

// The types a recording may be captured as, in the order of the built-in context packs.
const std::vector<MemoryType>& captureContextPacks();

} // namespace keldra::memory_type
