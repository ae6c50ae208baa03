#include "app/AppState.h"

#include <algorithm>

namespace keldra {

AppState::AppState(QObject* parent)
    : QObject(parent)
{
}

void AppState::setSettingsSection(std::optional<MacSettingsSection> section)
{
    const bool changed = section != settingsSection_;
    settingsSection_ = section;
    if (changed)
        emit settingsSectionChanged();
    if (section)
        setLastSettingsSection(section);
}

void AppState::setLastSettingsSection(std::optional<MacSettingsSection> section)
{
    if (section == lastSettingsSection_)
        return;
    lastSettingsSection_ = section;
    emit lastSettingsSectionChanged();
}

void AppState::setAccountSettingsAvailable(bool available)
{
    const bool changed = available != accountSettingsAvailable_;
    accountSettingsAvailable_ = available;
    if (changed)
        emit accountSettingsAvailableChanged();
    if (available)
        return;
    if (!settingsSection_
        || MacSettingsSectionInfo::scope(*settingsSection_) == MacSettingsSectionInfo::Scope::account)
        setSettingsSection(std::nullopt);
}

void AppState::openSettings(std::optional<MacSettingsSection> requested)
{
    const auto visible = MacSettingsSectionInfo::visibleSections(accountSettingsAvailable_);
    if (visible.empty())
        return;
    const auto isVisible = [&](std::optional<MacSettingsSection> section) {
        return section && std::find(visible.begin(), visible.end(), *section) != visible.end();
    };
    const std::optional<MacSettingsSection> wanted = requested ? requested : lastSettingsSection_;
    setSettingsSection(isVisible(wanted) ? *wanted : visible.front());
}

} // namespace keldra
