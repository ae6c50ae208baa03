#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The pages of the settings panel, in the order they are listed everywhere.
enum class MacSettingsSection {
    profile,
    shortcuts,
    display,
    models,
    email,
    calendars,
    assistants,
    activity,
    setup,
    experimental,
    updates,
    about,
};

namespace MacSettingsSectionInfo {

enum class Scope { account, device };

const std::vector<MacSettingsSection>& allCases();
QString rawValue(MacSettingsSection section);
std::optional<MacSettingsSection> fromRawValue(const QString& rawValue);
QString title(MacSettingsSection section);
QString systemImage(MacSettingsSection section);
Scope scope(MacSettingsSection section);
QString title(Scope scope);

// Device pages always; account pages only while account settings are available.
std::vector<MacSettingsSection> visibleSections(bool accountSettingsAvailable);

} // namespace MacSettingsSectionInfo

} // namespace keldra
