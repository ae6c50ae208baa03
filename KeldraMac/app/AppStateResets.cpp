// The two resets the application model runs when an account signs in and when it signs out.

#include "app/AppState.h"

#include "app/AccountState.h"
#include "app/MacTabSession.h"
#include "app/Navigation.h"
#include "people/ContactsStore.h"
#include "people/PersonPageCache.h"
#include "providers/CalendarSettingsModel.h"
#include "settings/InboxDepthSetting.h"

#include <utility>

namespace keldra {

void AppState::resetForAccount()
{
    // A copy: observers of a disposed session may already change the tabs.
    const auto oldSessions = tabSessions_;
    for (const auto& entry : oldSessions) {
        if (entry.second->lifecycle() != MacTabSession::Lifecycle::disposed)
            entry.second->dispose();
    }
    // Edits of a tab closed under the previous account must not reach the next one.
    for (const auto& cancel : std::exchange(finishingSaves_, {}))
        cancel();
    setTabs({MacTab::makeDefault()});
    setTabSessions({{MacTab::defaultId, makeDefaultSession()}});
    // The settings read for the previous account; their replies still on the way are dropped.
    account_->calendarSettings().reset();
    account_->inboxDepth().reset();
    setActiveTabId(MacTab::defaultId);
    setEmailTabLinks({});
    setNavHistory({});
    setNavHistoryIndex(-1);
    navigation_->setSelectedSection(MacSection::home);
    // Passing through "unavailable" closes an account page left open by the previous account.
    navigation_->setAccountSettingsAvailable(false);
    navigation_->setAccountSettingsAvailable(true);
    // Another account's people must not show, nor a fetch still running for them land.
    ContactsStore::shared().reset();
    PersonPageCache::shared().reset();
    emit accountReset();
}

void AppState::resetForSignOut()
{
    account_->calendarSettings().reset();
    account_->inboxDepth().reset();
    ContactsStore::shared().reset();
    PersonPageCache::shared().reset();
    emit signedOut();
}

} // namespace keldra
