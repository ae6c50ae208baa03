#pragma once

#include <QString>

#include <array>
#include <optional>

namespace keldra {

// The tabs of the recording screen, in the order the tab bar lists them.
enum class MacRecordingTab { transcript, summary, notes };

namespace mac_recording_tab {
inline constexpr std::array<MacRecordingTab, 3> allCases{MacRecordingTab::transcript, MacRecordingTab::summary,
                                                         MacRecordingTab::notes};
QString toRaw(MacRecordingTab tab);
// Exact match of a case name; anything else is no tab.
std::optional<MacRecordingTab> fromRaw(const QString& raw);
} // namespace mac_recording_tab

} // namespace keldra
