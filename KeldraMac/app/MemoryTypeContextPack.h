#pragma once

#include "api/models/MemoryType.h"

#include <QString>

namespace keldra::memory_type {

// The id of the built-in context pack a memory of this type is captured with ("meeting-notes").
QString contextPackId(MemoryType type);

} // namespace keldra::memory_type
