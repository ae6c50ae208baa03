#include "app/AppState.h"

#include "app/MacTabSession.h"
#include "email/GmailDraftSyncSetting.h"
#include "email/GmailOnboardingViewModel.h"
#include "home/HomeViewModel.h"
#include "memories/MemoriesViewModel.h"
#include "providers/CalendarSettingsModel.h"
#include "settings/InboxDepthSetting.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadsViewModel.h"
#include "work/WorkListViewModel.h"

#include <algorithm>

namespace keldra {

AppState::AppState(QObject* parent)
    : QObject(parent)
{
    gmailDraftSync_ = new GmailDraftSyncSetting(this);
    inboxDepth_ = new InboxDepthSetting(this);
    calendarSettings_ = new CalendarSettingsModel(this);
    gmailOnboarding_ = new GmailOnboardingViewModel(this);
    workListViewModel_ = std::make_shared<WorkListViewModel>();
    homeListViewModel_ = new HomeViewModel(this);
    memoriesListViewModel_ = new MemoriesViewModel(this);
    threadsListViewModel_ = new ThreadsViewModel(this);
    archivedThreadsModel_ = new ArchivedThreadsModel(this);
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

void AppState::setWorkListViewModel(std::shared_ptr<WorkListViewModel> model)
{
    assign(workListViewModel_, std::move(model), &AppState::workListViewModelChanged);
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
