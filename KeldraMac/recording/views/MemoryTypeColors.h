#pragma once

#include "api/models/MemoryType.h"

#include <QColor>

namespace keldra {

// A memory type's text colour and its pale badge background.
QColor memoryTypeTint(MemoryType type);
QColor memoryTypeBackground(MemoryType type);

} // namespace keldra
