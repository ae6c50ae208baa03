#pragma once

namespace keldra {

// The tabs of the memory screen.
enum class MacMemoryTab { summary, transcript, notes };

} // namespace keldra
