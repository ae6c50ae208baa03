#pragma once

#include "api/models/MemoryType.h"
#include "ui/Color.h"

namespace keldra {

struct ContextPackDefinition;

namespace memory_type {

// The built-in context pack of the type; none for a type the catalogue has no pack for.
const ContextPackDefinition* contextPack(MemoryType type);
// The type's icon colour, its deeper text colour and its pale badge background.
Color paletteTint(MemoryType type);
Color tintColor(MemoryType type);
Color backgroundColor(MemoryType type);

} // namespace memory_type
} // namespace keldra
