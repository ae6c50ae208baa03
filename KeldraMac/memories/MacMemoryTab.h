#pragma once

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// The tabs of the memory screen. The raw value of each case is its name.
enum class MacMemoryTab { summary, transcript, notes };

namespace mac_memory_tab {
// Every case, in declaration order.
const std::array<MacMemoryTab, 3>& allCases();
QString toRaw(MacMemoryTab tab);
// Exact, case-sensitive match.
std::optional<MacMemoryTab> fromRaw(const QString& raw);
// What the screen's tab control shows: "Summary", "Transcription", "Notes".
QString label(MacMemoryTab tab);
// The symbol shown beside the label.
QString symbol(MacMemoryTab tab);
} // namespace mac_memory_tab

} // namespace keldra
