#pragma once

namespace keldra {

// The two program-wide shortcuts.
enum class GlobalShortcutSlot { search, create };

} // namespace keldra
