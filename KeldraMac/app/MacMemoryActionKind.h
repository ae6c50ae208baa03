#pragma once

namespace keldra {

// An operation queued for a memory that its screen runs when it opens.
enum class MacMemoryActionKind { regenerateSummary, retranscribe };

} // namespace keldra
