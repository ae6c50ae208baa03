#include "app/AppState.h"

#include "providers/CalendarSettingsModel.h"
#include "settings/InboxDepthSetting.h"
#include "tabs/MacTabSession.h"

#include <algorithm>

namespace keldra {

AppState::AppState(QObject* parent)
    : QObject(parent)
{
    inboxDepth_ = new InboxDepthSetting(this);
    calendarSettings_ = new CalendarSettingsModel(this);
    recordingSessionId_ = QUuid::createUuid();
    tabs_ = {MacTab::makeDefault()};
    activeTabId_ = MacTab::defaultId;
    tabSessions_ = {{MacTab::defaultId, makeDefaultSession()}};
}

AppState::~AppState() = default;

std::shared_ptr<MacTabSession> AppState::makeDefaultSession()
{
    return std::make_shared<MacTabSession>(MacTab::defaultId, MacSection::home, std::nullopt, true);
}

void AppState::setAssetsService(AssetsService* service)
{
    assign(assetsService_, service, &AppState::assetsServiceChanged);
}

void AppState::setTasksService(TasksService* service)
{
    assign(tasksService_, service, &AppState::tasksServiceChanged);
}

void AppState::setHomeLoadedAccount(std::optional<QString> account)
{
    assign(homeLoadedAccount_, std::move(account), &AppState::homeLoadedAccountChanged);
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
    setTodayDigestDate(std::nullopt);
    setTodayDigestChecked(false);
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
