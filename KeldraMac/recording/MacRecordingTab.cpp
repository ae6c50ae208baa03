/*
 * Converts tabs to their names and back, looking names up through toRaw so that both directions
 * share one spelling.
 */
#include "recording/MacRecordingTab.h"

namespace keldra::mac_recording_tab {

QString toRaw(MacRecordingTab tab)
{
    switch (tab) {
    case MacRecordingTab::transcript:
        return QStringLiteral("transcript");
    case MacRecordingTab::summary:
        return QStringLiteral("summary");
    case MacRecordingTab::notes:
        return QStringLiteral("notes");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<MacRecordingTab> fromRaw(const QString& raw)
{
    for (const MacRecordingTab tab : allCases) {
        if (toRaw(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

} // namespace keldra::mac_recording_tab
