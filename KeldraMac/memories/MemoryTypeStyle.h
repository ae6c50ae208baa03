#pragma once

#include "api/models/MemoryType.h"

#include <QColor>
#include <QString>

namespace keldra {

struct ContextPackDefinition;

namespace memory_type {

// The built-in context pack of the type; none for text notes, which have no pack.
const ContextPackDefinition* contextPack(MemoryType type);

// The type's colours, in the current appearance: the deeper text colour of its badge, the fill of
// its icon and the pale badge background (the same in both appearances).
QColor tintColor(MemoryType type);
QColor paletteTint(MemoryType type);
QColor backgroundColor(MemoryType type);

} // namespace memory_type
} // namespace keldra
