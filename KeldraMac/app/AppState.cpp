#include "app/AppState.h"

#include "app/Navigation.h"
#include "providers/CalendarSettingsModel.h"
#include "settings/InboxDepthSetting.h"
#include "tabs/MacTabSession.h"


namespace keldra {

AppState::AppState(QObject* parent)
    : QObject(parent)
{
    inboxDepth_ = new InboxDepthSetting(this);
    calendarSettings_ = new CalendarSettingsModel(this);
    navigation_ = new Navigation(this);
    // Without account settings, today's digest is forgotten.
    connect(navigation_, &Navigation::accountSettingsWithdrawn, this, [this] {
        setTodayDigestDate(std::nullopt);
        setTodayDigestChecked(false);
    });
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

} // namespace keldra
